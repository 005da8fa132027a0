// One reading of the local clock, and the clock interface a test can replace.
#ifndef KORVAN_PLATFORM_CLOCK_H_
#define KORVAN_PLATFORM_CLOCK_H_

#include <chrono>

namespace platform {

// Date and time of day from one reading, and the seconds since midnight in
// single precision as the time stamps' fraction needs it.
struct ClockReading {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  float seconds_since_midnight = 0.0f;
};

// Where the host platform takes its time from. The host uses the system's
// local time; a test installs a clock of its own whose Sleep() advances it
// instead of blocking.
class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;
  virtual ClockReading Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_CLOCK_H_
