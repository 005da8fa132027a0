// Clock readings as seconds on one continuous scale, for the registry's waits.
#ifndef KORVAN_STATUS_CLOCK_SECONDS_H_
#define KORVAN_STATUS_CLOCK_SECONDS_H_

#include "platform/clock.h"

namespace status {

// Seconds since 1 January 1970 of the reading's local date and time. Unlike
// the seconds since midnight, it does not fall back at midnight, so a wait
// that spans midnight still measures its second.
double ContinuousSeconds(const platform::ClockReading& reading);

}  // namespace status

#endif  // KORVAN_STATUS_CLOCK_SECONDS_H_
