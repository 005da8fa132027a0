// Registration: the four keys, the read-back and its retries, withdrawal and
// additional information.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_fixture.h"
#include "status/errors.h"
#include "text/text.h"

namespace status {
namespace {

using ::testing::ElementsAre;

class RegistrationTest : public RegistryTest {
 protected:
  // Plays another program that overwrites "Korvan World running" with
  // `value` right after this program wrote "Yes", `times` times.
  void SpoilRunningValue(const std::string& value, int times) {
    spoils_left_ = times;
    scripted().on_write = [this, value](const std::string& path) {
      if (spoils_left_ == 0 || path != kStatus) return;
      std::string content = ReadFile(kStatus);
      const std::string key = "Korvan World running=";
      std::size_t at = content.find(key);
      if (at == std::string::npos) return;
      // When the entry is the last one and has no "\r\n", `end` is npos and both substr and
      // replace clamp to the rest of the file.
      std::size_t end = content.find("\r\n", at);
      std::string current =
          content.substr(at + key.size(), end - at - key.size());
      // The lower-case "yes  " spoil does not start with "Yes", so writing it back does not set
      // off another spoil.
      if (current.rfind("Yes", 0) != 0) return;
      content.replace(at + key.size(), end - at - key.size(), value);
      WriteFile(kStatus, content);
      if (spoils_left_ > 0) --spoils_left_;
    };
  }
  int spoils_left_ = 0;
};

TEST_F(RegistrationTest, RegisterWritesTheFourKeysInOrderAndLogsThePath) {
  registry().StartStatusLog(false);
  registry().RegisterApplication("Korvan World");
  EXPECT_EQ(ReadFile(kStatus),
            "Korvan World running=Yes\r\n"
            "Korvan World last login date=12-11-2026\r\n"
            "Korvan World last login time=14:03:27\r\n"
            "Korvan World path=C:\\Program\\status_tests.EXE\r\n");
  EXPECT_THAT(LogTexts(),
              ElementsAre("Located STATUS databank in [C:\\Status\\STATUS]", "",
                          "Registered application [Korvan World] at "
                          "[C:\\Program\\status_tests.EXE]"));
  // A registration that reads back "Yes" on its first attempt never pauses.
  EXPECT_EQ(clock().slept(), std::chrono::milliseconds(0));
}

TEST_F(RegistrationTest, RegisterRenewsAnEarlierEntry) {
  WriteFile(kStatus,
            "Korvan World running=No\r\n"
            "Korvan World last login date=01-02-2020\r\n"
            "Korvan World last login time=01:02:03\r\n"
            "Korvan World path=C:\\Old\\KorvanWorld.EXE\r\n"
            "Korvan World ID=kept\r\n");
  // With the clock moved, the renewed date reads back as 03-04-2027 and the time as 05:06:07, each
  // field two digits.
  clock().Set(2027, 3, 4, 5, 6, 7);
  registry().RegisterApplication("Korvan World");
  EXPECT_EQ(Value("Korvan World running"), "Yes");
  EXPECT_EQ(Value("Korvan World last login date"), "03-04-2027");
  EXPECT_EQ(Value("Korvan World last login time"), "05:06:07");
  EXPECT_EQ(Value("Korvan World path"), "C:\\Program\\status_tests.EXE");
  // Registration rewrites only its four keys, so an unrelated key of the same program keeps its
  // value.
  EXPECT_EQ(Value("Korvan World ID"), "kept");
}

// A read-back that is YES once trimmed and upper-cased confirms; any other
// value starts another attempt with all four writes, after a short pause.
TEST_F(RegistrationTest, ReadBackDecidesWhetherToTryAgain) {
  struct Case {
    const char* spoiled_to;
    std::vector<std::string> lines;
  } cases[] = {
      {"yes  ",
       {"Registered application [Korvan World] at "
        "[C:\\Program\\status_tests.EXE]"}},
      {" YES",
       {"Registered application [Korvan World] at "
        "[C:\\Program\\status_tests.EXE]"}},
      {"Y",
       {"Registered application [Korvan World] at "
        "[C:\\Program\\status_tests.EXE]",
        "Registration was unsuccesfull [Y]. Retrying...",
        "Registered application [Korvan World] at "
        "[C:\\Program\\status_tests.EXE]"}},
      {"",
       {"Registered application [Korvan World] at "
        "[C:\\Program\\status_tests.EXE]",
        "Registration was unsuccesfull []. Retrying...",
        "Registered application [Korvan World] at "
        "[C:\\Program\\status_tests.EXE]"}},
  };
  registry().LocateStatusDatabank();
  registry().StartStatusLog(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoiled_to);
    registry().StartStatusLog(false);
    WriteFile(kStatus, "Korvan World running=No\r\n");
    const auto slept_before = clock().slept();
    SpoilRunningValue(c.spoiled_to, 1);
    registry().RegisterApplication("Korvan World");
    EXPECT_EQ(LogTexts(), c.lines);
    // One log line means the first attempt held with no pause. Three lines mean exactly one retry,
    // which costs one registration pause.
    EXPECT_EQ(clock().slept() - slept_before,
              c.lines.size() == 1 ? std::chrono::milliseconds(0)
                                  : Bounds().registration_pause);
    // After a retry the last write is not spoiled (spoils_left_ is zero), so the stored value ends
    // trimmed and upper-cased as YES.
    EXPECT_EQ(text::TrimUpper(Value("Korvan World running")), "YES");
    EXPECT_EQ(Value("Korvan World path"), "C:\\Program\\status_tests.EXE");
  }
}

TEST_F(RegistrationTest,
       ARegistrationThatNeverHoldsGivesUpNamingDatabankAndValue) {
  // The count of -1 spoils every "Yes" written, so no attempt can hold and the registry must give
  // up on its time bound.
  SpoilRunningValue("Y", -1);
  try {
    registry().RegisterApplication("Korvan World");
    FAIL() << "no error";
  } catch (const RegistrationFailed& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("[C:\\Status\\STATUS]"), std::string::npos)
        << message;
    EXPECT_NE(message.find("[Y]"), std::string::npos) << message;
    EXPECT_NE(message.find("[Korvan World]"), std::string::npos) << message;
  }
  // It paused between attempts and stopped at its bound.
  EXPECT_GE(clock().slept(),
            Bounds().registration_limit - Bounds().registration_pause);
  EXPECT_LE(clock().slept(),
            Bounds().registration_limit + Bounds().registration_pause);
}

TEST_F(RegistrationTest, UnregisterWritesNoAndLeavesTheProgramInstalled) {
  // Registering before the log starts keeps the registration lines out of LogTexts, leaving only
  // the withdrawal.
  registry().RegisterApplication("Korvan World");
  registry().StartStatusLog(false);
  registry().UnregisterApplication("Korvan World");
  EXPECT_EQ(Value("Korvan World running"), "No");
  EXPECT_EQ(Value("Korvan World path"), "C:\\Program\\status_tests.EXE");
  EXPECT_EQ(Value("Korvan World last login date"), "12-11-2026");
  EXPECT_THAT(LogTexts(),
              ElementsAre("Unregistered application [Korvan World]"));
  // The path is still present, so the program counts as installed, while "No" makes it not
  // running.
  EXPECT_TRUE(registry().IsInstalled("Korvan World"));
  EXPECT_FALSE(registry().IsRunning("Korvan World"));
}

TEST_F(RegistrationTest, AdditionalInformationLivesUnderProgramAndItem) {
  registry().StartStatusLog(false);
  registry().SetAdditionalInformation("Korvan World", "ID",
                                      "VEQ game Korvan -- World traveler v100");
  EXPECT_EQ(Value("Korvan World ID"), "VEQ game Korvan -- World traveler v100");
  // The lookup matches program and item regardless of case, and the log keeps the caller's
  // spelling.
  EXPECT_EQ(registry().GetAdditionalInformation("korvan world", "id"),
            "VEQ game Korvan -- World traveler v100");
  // An item that was never set reads back as an empty string and is still logged.
  EXPECT_EQ(registry().GetAdditionalInformation("Korvan World", "Author"), "");
  EXPECT_THAT(
      LogTexts(),
      ElementsAre("Located STATUS databank in [C:\\Status\\STATUS]", "",
                  "Registered additional information (ID) for [Korvan World]: "
                  "[VEQ game Korvan -- World traveler v100]",
                  "Retrieved additional information (id) for [korvan world]: "
                  "[VEQ game Korvan -- World traveler v100]",
                  "Retrieved additional information (Author) for [Korvan "
                  "World]: []"));
}

}  // namespace
}  // namespace status
