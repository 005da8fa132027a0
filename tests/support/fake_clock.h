// A clock for tests: it answers what it was set to and moves only when told.
#ifndef KORVAN_TEST_SUPPORT_FAKE_CLOCK_H_
#define KORVAN_TEST_SUPPORT_FAKE_CLOCK_H_

#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace test_support {

// Date, time and seconds since midnight always agree: Advance() and Sleep()
// carry over midnight into the next day, month and year.
class FakeClock final : public platform::Clock {
 public:
  // 12-11-2026 14:03:27 (December 11th), no fraction.
  FakeClock();

  // Date and time from the reading's fields; the fraction of the second from
  // its seconds_since_midnight.
  void Set(const platform::ClockReading& reading);
  void Set(int year, int month, int day, int hour, int minute, int second,
           int millisecond = 0);
  void Advance(std::chrono::milliseconds duration);

  platform::ClockReading Now() override;
  // Advances the clock instead of blocking; the time slept is added up.
  void Sleep(std::chrono::milliseconds duration) override;

  // The total of all Sleep() calls so far.
  std::chrono::milliseconds slept() const { return slept_; }

 private:
  std::chrono::sys_days date_;
  std::int64_t microseconds_ = 0;  // since midnight
  std::chrono::milliseconds slept_{0};
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_FAKE_CLOCK_H_
