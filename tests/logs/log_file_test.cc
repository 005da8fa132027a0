// Time stamps, log lines and the rule by which a log starts afresh.
#include "logs/log_file.h"

#include <gtest/gtest.h>

#include "platform/platform_wrapper.h"
#include "test_machine.h"

namespace {

// Fixes the date and time fields at 12-11-2026 14:03:27 and varies only seconds_since_midnight;
// 14*3600 + 3*60 + 27 = 50607 keeps the two in step.
platform::ClockReading Reading(float seconds_since_midnight) {
  platform::ClockReading r;
  r.year = 2026;
  r.month = 12;
  r.day = 11;
  r.hour = 14;
  r.minute = 3;
  r.second = 27;
  r.seconds_since_midnight = seconds_since_midnight;
  return r;
}

// Near 50607 a float moves in steps of 2^-8, so 50607.1f is stored as 50607 + 26/256 and its
// fraction is written as .1015625.
TEST(TimeStampTest, WritesTheFractionWithoutItsLeadingZero) {
  // Whole seconds come from the fields and only the fraction from seconds_since_midnight: 0.000123
  // still stamps 14:03:27. A whole value gets no dot, and trailing zeros are dropped.
  const std::pair<float, const char*> cases[] = {
      {50607.0f, "12-11-2026 14:03:27"},
      {50607.5f, "12-11-2026 14:03:27.5"},
      {50607.25f, "12-11-2026 14:03:27.25"},
      {50607.1f, "12-11-2026 14:03:27.1015625"},  // single precision
      {0.000123f, "12-11-2026 14:03:27.000123"},
  };
  for (const auto& [seconds, stamp] : cases) {
    EXPECT_EQ(logs::TimeStamp(Reading(seconds)), stamp) << seconds;
  }
}

TEST(TimeStampTest, PadsDateAndTime) {
  platform::ClockReading r;
  r.year = 987;
  r.month = 1;
  r.day = 2;
  r.hour = 3;
  r.minute = 4;
  r.second = 5;
  // 3*3600 + 4*60 + 5 = 11045 matches the fields. The year is padded to four digits and each other
  // field to two.
  r.seconds_since_midnight = 11045.0f;
  EXPECT_EQ(logs::TimeStamp(r), "01-02-0987 03:04:05");
}

TEST(LogLineTest, JoinsStampBarTextAndCrLf) {
  EXPECT_EQ(logs::LogLine(Reading(50607.5f), "Query [C:\\A.plr]"),
            "12-11-2026 14:03:27.5| Query [C:\\A.plr]\r\n");
  // An empty text still gets the bar and its space before CR LF.
  EXPECT_EQ(logs::LogLine(Reading(50607.0f), ""), "12-11-2026 14:03:27| \r\n");
}

// Fails every delete and rename, as a file in use would.
class Locked : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  // Records each attempt before throwing, so a test can check which steps were tried, and in what
  // order, though every one fails.
  void Delete(const std::string& path) override {
    attempts.push_back("delete " + path);
    throw platform::Error("cannot delete", path, "in use");
  }
  void Rename(const std::string& from, const std::string& to) override {
    attempts.push_back("rename " + from + " " + to);
    throw platform::Error("cannot rename", from, "in use");
  }
  std::vector<std::string> attempts;
};

class StartLogTest : public test_support::TestMachine {
 protected:
  const std::string log_ = "C:\\Program\\STATUS.log";
  const std::string previous_ = "C:\\Program\\STATUS.log.x";
};

TEST_F(StartLogTest, KeepPreviousMovesTheLogToThePreviousGeneration) {
  for (auto failures :
       {logs::StartFailures::kRaise, logs::StartFailures::kPassOver}) {
    WriteFile(log_, "current");
    WriteFile(previous_, "older");
    // Keeping replaces the old previous generation with the current log.
    logs::StartLog(platform(), log_, true, failures);
    EXPECT_FALSE(FileExists(log_));
    EXPECT_EQ(ReadFile(previous_), "current");

    // Started again before a line was written: no log to keep.
    logs::StartLog(platform(), log_, true, failures);
    EXPECT_FALSE(FileExists(log_));
    // The previous generation is deleted even when there is no log to move into its place.
    EXPECT_FALSE(FileExists(previous_));
  }
}

TEST_F(StartLogTest, WithoutKeepingDeletesTheLogOnly) {
  for (auto failures :
       {logs::StartFailures::kRaise, logs::StartFailures::kPassOver}) {
    WriteFile(log_, "current");
    WriteFile(previous_, "older");
    logs::StartLog(platform(), log_, false, failures);
    EXPECT_FALSE(FileExists(log_));
    // Without keeping, the previous generation is left as it was.
    EXPECT_EQ(ReadFile(previous_), "older");
    logs::StartLog(platform(), log_, false, failures);  // nothing there
  }
}

TEST_F(StartLogTest, FindsTheFilesWithoutRegardToCase) {
  WriteFile("C:\\Program\\status.LOG", "current");
  // The lower-case file on disk is found under the log's name and moved to the previous name.
  logs::StartLog(platform(), log_, true, logs::StartFailures::kRaise);
  EXPECT_FALSE(FileExists("C:\\Program\\status.LOG"));
  EXPECT_EQ(ReadFile(previous_), "current");
}

TEST_F(StartLogTest, RaiseModeTestsFirstAndRaisesForPresentFiles) {
  Locked locked(platform());
  logs::StartLog(locked, log_, true, logs::StartFailures::kRaise);
  // Raise mode checks for each file before acting on it, so with nothing present Locked sees no
  // call.
  EXPECT_TRUE(locked.attempts.empty());  // nothing present, nothing tried

  WriteFile(previous_, "older");
  EXPECT_THROW(logs::StartLog(locked, log_, true, logs::StartFailures::kRaise),
               platform::Error);
  WriteFile(log_, "current");
  EXPECT_THROW(logs::StartLog(locked, log_, false, logs::StartFailures::kRaise),
               platform::Error);
}

TEST_F(StartLogTest, PassOverModeTriesEveryStepAndRaisesNothing) {
  Locked locked(platform());
  // No file exists here, yet pass-over mode tries the delete of the previous generation and then
  // the rename, in that order, and swallows both errors.
  logs::StartLog(locked, log_, true, logs::StartFailures::kPassOver);
  EXPECT_EQ(locked.attempts,
            (std::vector<std::string>{"delete " + previous_,
                                      "rename " + log_ + " " + previous_}));
  locked.attempts.clear();
  logs::StartLog(locked, log_, false, logs::StartFailures::kPassOver);
  EXPECT_EQ(locked.attempts, std::vector<std::string>{"delete " + log_});
}

}  // namespace
