// The system clock and the test clock.
#include <gtest/gtest.h>
#include <time.h>

#include <cmath>

#include "fake_clock.h"
#include "platform/posix/host_clock.h"
#include "test_machine.h"

namespace {

using test_support::FakeClock;

// The whole part of seconds_since_midnight must equal the fields; 50607.5 floors to 50607 =
// 14*3600 + 3*60 + 27.
void ExpectConsistent(const platform::ClockReading& r) {
  EXPECT_EQ(static_cast<int>(std::floor(r.seconds_since_midnight)),
            r.hour * 3600 + r.minute * 60 + r.second);
}

TEST(FakeClockTest, StartsAtAFixedMoment) {
  FakeClock clock;
  platform::ClockReading r = clock.Now();
  EXPECT_EQ(r.year, 2026);
  EXPECT_EQ(r.month, 12);
  EXPECT_EQ(r.day, 11);
  EXPECT_EQ(r.hour, 14);
  EXPECT_EQ(r.minute, 3);
  EXPECT_EQ(r.second, 27);
  EXPECT_EQ(r.seconds_since_midnight, 50607.0f);
}

TEST(FakeClockTest, AdvanceKeepsDateTimeAndSecondsTogether) {
  FakeClock clock;
  clock.Advance(std::chrono::milliseconds(500));
  EXPECT_EQ(clock.Now().seconds_since_midnight, 50607.5f);
  EXPECT_EQ(clock.Now().second, 27);
  // With this, 1.1 s have passed in all, carrying the second to 28. No float holds 50608.1
  // exactly, hence EXPECT_NEAR.
  clock.Advance(std::chrono::milliseconds(600));
  platform::ClockReading r = clock.Now();
  EXPECT_EQ(r.second, 28);
  EXPECT_NEAR(r.seconds_since_midnight, 50608.1f, 0.01f);
  ExpectConsistent(r);
}

TEST(FakeClockTest, CarriesOverMidnightMonthAndYear) {
  FakeClock clock;
  // The seventh argument is milliseconds: 23:59:59.900 plus 200 ms crosses midnight, the month and
  // the year at once, giving 00:00:00.100.
  clock.Set(2026, 12, 31, 23, 59, 59, 900);
  clock.Advance(std::chrono::milliseconds(200));
  platform::ClockReading r = clock.Now();
  EXPECT_EQ(r.year, 2027);
  EXPECT_EQ(r.month, 1);
  EXPECT_EQ(r.day, 1);
  EXPECT_EQ(r.hour, 0);
  EXPECT_EQ(r.minute, 0);
  EXPECT_EQ(r.second, 0);
  EXPECT_NEAR(r.seconds_since_midnight, 0.1f, 0.0001f);

  clock.Set(2028, 2, 28, 12, 0, 0);
  // 2028 is a leap year, so one day past February 28 is February 29.
  clock.Advance(std::chrono::hours(24));
  EXPECT_EQ(clock.Now().month, 2);
  EXPECT_EQ(clock.Now().day, 29);  // a leap year
}

TEST(FakeClockTest, SleepAdvancesAndIsCounted) {
  FakeClock clock;
  // Each sleep moves the clock and adds to slept(): 1500 + 500 ms takes second 27 to 29.
  clock.Sleep(std::chrono::milliseconds(1500));
  clock.Sleep(std::chrono::milliseconds(500));
  EXPECT_EQ(clock.Now().second, 29);
  EXPECT_EQ(clock.slept(), std::chrono::milliseconds(2000));
}

TEST(FakeClockTest, SetTakesTheFractionFromSecondsSinceMidnight) {
  FakeClock clock;
  platform::ClockReading wanted;
  wanted.year = 2026;
  wanted.month = 3;
  wanted.day = 4;
  wanted.hour = 1;
  wanted.minute = 2;
  wanted.second = 3;
  // 1*3600 + 2*60 + 3 = 3723, so .25 is the fraction Set keeps.
  wanted.seconds_since_midnight = 3723.25f;
  clock.Set(wanted);
  platform::ClockReading r = clock.Now();
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.day, 4);
  EXPECT_EQ(r.seconds_since_midnight, 3723.25f);
  ExpectConsistent(r);
}

TEST(SystemClockTest, ReadsTheLocalTime) {
  platform::SystemClock clock;
  // Host times read before and after bracket the clock's reading, which must agree with one of
  // them.
  time_t before = ::time(nullptr);
  platform::ClockReading r = clock.Now();
  time_t after = ::time(nullptr);
  ExpectConsistent(r);
  tm local{};
  ::localtime_r(&before, &local);
  tm later{};
  ::localtime_r(&after, &later);
  EXPECT_TRUE(r.year == local.tm_year + 1900 || r.year == later.tm_year + 1900);
  EXPECT_TRUE(r.day == local.tm_mday || r.day == later.tm_mday);
  int seconds = r.hour * 3600 + r.minute * 60 + r.second;
  int low = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  int high = later.tm_hour * 3600 + later.tm_min * 60 + later.tm_sec;
  if (low <= high) {  // not across midnight
    EXPECT_GE(seconds, low);
    EXPECT_LE(seconds, high);
  }
}

}  // namespace

namespace {

class InstalledClockTest : public test_support::TestMachine {};

TEST_F(InstalledClockTest, ThePlatformReadsAndSleepsOnTheTestClock) {
  // The test machine puts the fake clock behind the platform. It starts at 50607, and a 1.5 s
  // sleep through the platform takes it to 50608.5 and is counted by clock().
  EXPECT_EQ(platform().Now().seconds_since_midnight, 50607.0f);
  platform().Sleep(std::chrono::milliseconds(1500));
  EXPECT_EQ(platform().Now().second, 28);
  EXPECT_EQ(platform().Now().seconds_since_midnight, 50608.5f);
  EXPECT_EQ(clock().slept(), std::chrono::milliseconds(1500));
}

}  // namespace
