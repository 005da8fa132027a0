// One reading of the local clock.
#ifndef KORVAN_PLATFORM_CLOCK_H_
#define KORVAN_PLATFORM_CLOCK_H_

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

}  // namespace platform

#endif  // KORVAN_PLATFORM_CLOCK_H_
