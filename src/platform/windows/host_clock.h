// The system's local clock on Windows.
#ifndef KORVAN_PLATFORM_WINDOWS_HOST_CLOCK_H_
#define KORVAN_PLATFORM_WINDOWS_HOST_CLOCK_H_

#include "platform/clock.h"

namespace platform {

// Local date and time from the system's clock; Sleep blocks.
class SystemClock final : public Clock {
 public:
  ClockReading Now() override;
  void Sleep(std::chrono::milliseconds duration) override;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_HOST_CLOCK_H_
