// The system's local clock.
#include "platform/posix/host_clock.h"

#include <time.h>

#include <thread>

namespace platform {

ClockReading SystemClock::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  ClockReading reading;
  reading.year = local.tm_year + 1900;
  reading.month = local.tm_mon + 1;
  reading.day = local.tm_mday;
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  // A leap second reads as the last second of its minute.
  reading.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  double seconds = reading.hour * 3600.0 + reading.minute * 60.0 +
                   reading.second + now.tv_nsec / 1e9;
  reading.seconds_since_midnight = static_cast<float>(seconds);
  return reading;
}

void SystemClock::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform
