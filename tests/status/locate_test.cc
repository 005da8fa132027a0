// Finding the STATUS databank and the upkeep that waits for "Rarari" while
// the databank is too big.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "registry_fixture.h"

namespace status {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;

// Compared whole against the text of the single message shown when the databank is over 30720
// bytes.
constexpr char kTooBigText[] =
    "The STATUS databank size has been determined to be too big (over 30k), "
    "which would otherwise cause this application to stop responding. "
    "\r\n\r\nThis application will now wait until the error is repaired and "
    "then resume loading.\r\n\r\nPress OK to begin.";

// The size check runs only when this path line is present, as WithoutRarariTheSizeIsNotChecked
// shows.
constexpr char kRarariInstalled[] = "Rarari path=C:\\Bin\\Rarari.EXE\r\n";

// With no STATUS key in the locator, the path becomes the temporary path plus "\STATUS", and that
// key is appended to the locator.
TEST_F(RegistryTest,
       AMissingStatusKeyPlacesTheDatabankInTheTemporaryDirectory) {
  WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
  registry().LocateStatusDatabank();
  EXPECT_EQ(registry().StatusDatabank(), "C:\\Temp\\STATUS");
  EXPECT_EQ(ReadFile(databank::kLocator),
            "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
}

// The first IsRunning locates the databank; rewriting the locator afterwards changes nothing,
// since the location is kept, and the log started after it holds only the running check.
TEST_F(RegistryTest, TheFirstOperationLocatesTheDatabankOnce) {
  EXPECT_EQ(registry().StatusDatabank(), "");
  registry().IsRunning("Korvan");
  EXPECT_EQ(registry().StatusDatabank(), "C:\\Status\\STATUS");
  WriteFile(databank::kLocator, "STATUS=C:\\Elsewhere\\STATUS\r\n");
  registry().StartStatusLog(false);
  registry().IsRunning("Korvan");
  EXPECT_EQ(registry().StatusDatabank(), "C:\\Status\\STATUS");
  EXPECT_THAT(LogTexts(),
              ElementsAre("Determined if [Korvan] is running as [False]"));
}

// At 60000 bytes the databank is far over the limit, yet without a Rarari path neither the size
// line nor a message appears.
TEST_F(RegistryTest, WithoutRarariTheSizeIsNotChecked) {
  WriteFile(kStatus, Sized("", 60000));
  registry().StartStatusLog(false);
  registry().LocateStatusDatabank();
  EXPECT_THAT(
      LogTexts(),
      ElementsAre("Located STATUS databank in [C:\\Status\\STATUS]", ""));
  EXPECT_TRUE(scripted().shown().empty());
}

// 30720 bytes is the largest size that passes; one byte more, as in the next test, starts Rarari.
TEST_F(RegistryTest, ADatabankOfUpTo30720BytesPassesWithoutAMessage) {
  WriteFile(kStatus, Sized(kRarariInstalled, 30720));
  registry().StartStatusLog(false);
  registry().LocateStatusDatabank();
  EXPECT_THAT(LogTexts(),
              ElementsAre("Located STATUS databank in [C:\\Status\\STATUS]",
                          "Databank size [30720]", ""));
  EXPECT_TRUE(scripted().shown().empty());
  EXPECT_TRUE(scripted().started().empty());
}

// Rarari, played by the test: it registers when started, and at the times
// given after its start leaves the databank at the size and running state
// given.
class UpkeepTest : public RegistryTest {
 protected:
  // One change by Rarari: `at` is measured from its start, and at that moment the databank is
  // rewritten to `size` bytes with the given running state.
  struct Step {
    milliseconds at;
    std::size_t size;
    bool running;
  };

  // StatusSize checks in the tests show that the content, Rarari's lines included, comes to
  // exactly `size` bytes.
  static std::string Databank(bool rarari_running, std::size_t size) {
    return Sized(std::string(kRarariInstalled) + "Rarari running=" +
                     (rarari_running ? "Yes" : "No") + "\r\n",
                 size);
  }

  // Starting writes "Rarari running=Yes" and stamps the time; each later sleep applies at most the
  // next due step, in order. After two minutes of fake sleep it throws, so a wait that never ends
  // fails the test instead of hanging it.
  void PlayRarari(std::vector<Step> steps) {
    scripted().on_start = [this](const std::string&) {
      Write("Rarari running", "Yes");
      started_at_ = clock().slept();
    };
    scripted().on_sleep = [this, steps](milliseconds slept) {
      if (slept > std::chrono::minutes(2)) {
        throw std::runtime_error("the upkeep wait did not end");
      }
      if (!started_at_ || next_ >= steps.size()) return;
      if (slept - *started_at_ < steps[next_].at) return;
      WriteFile(kStatus, Databank(steps[next_].running, steps[next_].size));
      ++next_;
    };
  }

  // One "Waiting..." line is logged per check in the upkeep wait.
  std::size_t Waits() {
    const std::vector<std::string> log = LogTexts();
    return std::count(log.begin(), log.end(), "Waiting...");
  }

  std::optional<milliseconds> started_at_;
  std::size_t next_ = 0;
};

// At 30721 bytes the message is shown, Rarari is started with show code 6 and waited for; at 3 s
// it leaves 20000 bytes and stops, which ends the wait.
TEST_F(UpkeepTest, A30721ByteDatabankStartsRarariAndWaitsForIt) {
  WriteFile(kStatus, Databank(false, 30721));
  PlayRarari({{seconds(3), 20000, false}});
  registry().StartStatusLog(false);
  registry().LocateStatusDatabank();

  ASSERT_EQ(scripted().shown().size(), 1u);
  EXPECT_EQ(scripted().shown()[0].title, "VEQ STATUS subsystem");
  EXPECT_EQ(scripted().shown()[0].text, kTooBigText);
  ASSERT_EQ(scripted().started().size(), 1u);
  EXPECT_EQ(scripted().started()[0].path, "C:\\Bin\\Rarari.EXE");
  EXPECT_EQ(scripted().started()[0].show_code, 6);
  EXPECT_EQ(StatusSize(), 20000u);

  const std::vector<std::string> log = LogTexts();
  ASSERT_GE(log.size(), 7u);
  EXPECT_THAT(
      std::vector<std::string>(log.begin(), log.begin() + 4),
      ElementsAre("Located STATUS databank in [C:\\Status\\STATUS]",
                  "Databank size [30721]", "Problem. Starting Rarari program.",
                  "Supposed to make sure [Rarari] is running..."));
  EXPECT_THAT(log, ::testing::Contains(" App now running!"));
  EXPECT_THAT(log, ::testing::Contains("Waiting..."));
  EXPECT_EQ(log[log.size() - 2], "Rarari program finnished.");
  EXPECT_EQ(log.back(), "");
}

// The wait ends only once the databank is under 51200 bytes and Rarari no
// longer runs, checking about once a second.
TEST_F(UpkeepTest, TheWaitGoesOnWhileTheDatabankHas51200Bytes) {
  // Rarari already runs, so it is not started again; on_start never runs, hence the test sets
  // started_at_ itself. At 2 s the size is exactly 51200, which is not under the limit, so only
  // the 51199 bytes at 6 s end the wait.
  WriteFile(kStatus, Databank(true, 40000));
  PlayRarari({{seconds(2), 51200, false}, {seconds(6), 51199, false}});
  started_at_ = milliseconds(0);  // Rarari runs already
  registry().LocateStatusDatabank();

  EXPECT_TRUE(scripted().started().empty());
  EXPECT_EQ(StatusSize(), 51199u);
  EXPECT_GE(clock().slept(), seconds(6));
}

// A six-second wait at about one check per second gives five to seven "Waiting..." lines.
TEST_F(UpkeepTest, TheWaitChecksAboutOnceASecond) {
  WriteFile(kStatus, Databank(true, 40000));
  PlayRarari({{seconds(6), 51199, false}});
  started_at_ = milliseconds(0);
  registry().StartStatusLog(false);
  registry().LocateStatusDatabank();
  EXPECT_GE(Waits(), 5u);
  EXPECT_LE(Waits(), 7u);
  EXPECT_LT(clock().slept(), seconds(8));
}

// Rarari's "No" can land in the same second and at the same length as its
// last write; the wait still sees it.
TEST_F(UpkeepTest, TheWaitGoesOnWhileRarariRunsOnASmallDatabank) {
  // At 2 s the databank is small but Rarari still runs, so the wait goes on; at 5 s the size is
  // unchanged and only the running state turns to "No".
  WriteFile(kStatus, Databank(true, 40000));
  PlayRarari({{seconds(2), 10000, true}, {seconds(5), 10000, false}});
  started_at_ = milliseconds(0);
  registry().LocateStatusDatabank();
  EXPECT_GE(clock().slept(), seconds(5));
  EXPECT_EQ(Value("Rarari running"), "No");
}

}  // namespace
}  // namespace status
