// The system's local clock.
#ifndef KORVAN_PLATFORM_POSIX_HOST_CLOCK_H_
#define KORVAN_PLATFORM_POSIX_HOST_CLOCK_H_

#include "platform/clock.h"

namespace platform {

// Local date and time from the system's real-time clock; Sleep blocks.
class SystemClock final : public Clock {
 public:
  ClockReading Now() override;
  void Sleep(std::chrono::milliseconds duration) override;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HOST_CLOCK_H_
