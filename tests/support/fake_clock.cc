// A clock for tests.
#include "fake_clock.h"

#include <cmath>

namespace test_support {

namespace {

// The number of microseconds in a day; Advance keeps microseconds_ within [0, kDay).
constexpr std::int64_t kDay = 86'400'000'000;  // microseconds

}  // namespace

// A fixed starting reading, so runs see the same times.
FakeClock::FakeClock() { Set(2026, 12, 11, 14, 3, 27); }

// The whole fields come from the reading, and the sub-second part of seconds_since_midnight is
// added back; for example, 3725.25 adds 250000 µs.
void FakeClock::Set(const platform::ClockReading& reading) {
  double fraction = reading.seconds_since_midnight -
                    std::floor(reading.seconds_since_midnight);
  Set(reading.year, reading.month, reading.day, reading.hour, reading.minute,
      reading.second, 0);
  microseconds_ += std::llround(fraction * 1e6);
}

void FakeClock::Set(int year, int month, int day, int hour, int minute,
                    int second, int millisecond) {
  using namespace std::chrono;
  date_ = sys_days(year_month_day(std::chrono::year(year),
                                  std::chrono::month(month),
                                  std::chrono::day(day)));
  // For example, 1:02:03 and 4 ms give (3723*1000+4)*1000 = 3723004000 µs since midnight.
  microseconds_ =
      ((hour * 3600LL + minute * 60LL + second) * 1000LL + millisecond) * 1000;
}

void FakeClock::Advance(std::chrono::milliseconds duration) {
  microseconds_ += duration.count() * 1000;
  std::int64_t days = microseconds_ / kDay;
  // Division truncates toward zero, so a negative remainder needs one more day back. For example,
  // -1000 µs gives days = -1 and microseconds_ = kDay - 1000 on the previous date.
  if (microseconds_ % kDay < 0) --days;
  microseconds_ -= days * kDay;
  date_ += std::chrono::days(days);
}

platform::ClockReading FakeClock::Now() {
  std::chrono::year_month_day date(date_);
  platform::ClockReading reading;
  reading.year = static_cast<int>(date.year());
  reading.month = static_cast<int>(static_cast<unsigned>(date.month()));
  reading.day = static_cast<int>(static_cast<unsigned>(date.day()));
  std::int64_t seconds = microseconds_ / 1'000'000;
  reading.hour = static_cast<int>(seconds / 3600);
  reading.minute = static_cast<int>(seconds / 60 % 60);
  reading.second = static_cast<int>(seconds % 60);
  reading.seconds_since_midnight =
      static_cast<float>(static_cast<double>(microseconds_) / 1e6);
  return reading;
}

// Nothing blocks: the total asked for is recorded in slept_, and the clock moves on by it.
void FakeClock::Sleep(std::chrono::milliseconds duration) {
  slept_ += duration;
  Advance(duration);
}

}  // namespace test_support
