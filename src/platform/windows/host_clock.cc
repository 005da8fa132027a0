/*
 * Reads the local wall clock into a ClockReading, with seconds since midnight to the millisecond,
 * and sleeps the calling thread.
 */
#include "platform/windows/host_clock.h"

#include <thread>

#include "platform/windows/windows_api.h"

namespace platform {

ClockReading SystemClock::Now() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  ClockReading reading;
  reading.year = local.wYear;
  reading.month = local.wMonth;
  reading.day = local.wDay;
  reading.hour = local.wHour;
  reading.minute = local.wMinute;
  // A leap second's 60 is held at 59, keeping second within 0..59.
  reading.second = local.wSecond > 59 ? 59 : local.wSecond;
  const double seconds = reading.hour * 3600.0 + reading.minute * 60.0 +
                         reading.second + local.wMilliseconds / 1e3;
  reading.seconds_since_midnight = static_cast<float>(seconds);
  return reading;
}

void SystemClock::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform
