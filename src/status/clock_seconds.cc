// Clock readings on one continuous scale.
#include "status/clock_seconds.h"

#include <chrono>

namespace status {

// sys_days counts whole days since 1 January 1970 from the civil date, so the date must be a real
// one for the count to mean anything.
double ContinuousSeconds(const platform::ClockReading& reading) {
  using namespace std::chrono;
  const sys_days day = year_month_day{
      year{reading.year}, month{static_cast<unsigned>(reading.month)},
      std::chrono::day{static_cast<unsigned>(reading.day)}};
  // Worked example: day count 1 with 3600 seconds since midnight gives 1 * 86400 + 3600 = 90000.
  return static_cast<double>(day.time_since_epoch().count()) * 86400.0 +
         static_cast<double>(reading.seconds_since_midnight);
}

}  // namespace status
