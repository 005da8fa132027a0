// Run data queries: installed, running, the registered facts and the pulse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "registry_fixture.h"

namespace status {
namespace {

using ::testing::ElementsAre;

class RunDataTest : public RegistryTest {
 protected:
  // Locating and starting the log here means each test's log holds only the lines of its own
  // queries.
  RunDataTest() {
    registry().LocateStatusDatabank();
    registry().StartStatusLog(false);
  }
};

// A path of spaces only, another program's path or an empty databank all count as not installed.
TEST_F(RunDataTest, InstalledMeansAPathOfMoreThanSpaces) {
  struct Case {
    const char* databank;
    bool installed;
  } cases[] = {
      {"Rarari path=C:\\Bin\\Rarari.EXE\r\n", true},
      {"Rarari path=     \r\n", false},
      {"Other path=C:\\x\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    WriteFile(kStatus, c.databank);
    EXPECT_EQ(registry().IsInstalled("Rarari"), c.installed) << c.databank;
  }
  // Every query logs one line, with the answer as True or False.
  EXPECT_THAT(LogTexts(),
              ElementsAre("Determined if [Rarari] is installed as [True]",
                          "Determined if [Rarari] is installed as [False]",
                          "Determined if [Rarari] is installed as [False]",
                          "Determined if [Rarari] is installed as [False]"));
}

// The value is trimmed and compared with YES without regard to case, and key names match without
// regard to case too. "Y" and "Yes!" are not running.
TEST_F(RunDataTest, RunningMeansYesInAnyCase) {
  struct Case {
    const char* databank;
    bool running;
  } cases[] = {
      {"Rarari running=Yes\r\n", true},
      {"Rarari running= yes \r\n", true},
      {"RARARI RUNNING=YES\r\n", true},
      {"Rarari running=No\r\n", false},
      {"Rarari running=Y\r\n", false},
      {"Rarari running=Yes!\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    WriteFile(kStatus, c.databank);
    EXPECT_EQ(registry().IsRunning("Rarari"), c.running) << c.databank;
  }
  // Entry 0 is the "Yes" case and entry 3 the "No" case, one line per query in case order.
  EXPECT_EQ(LogTexts()[0], "Determined if [Rarari] is running as [True]");
  EXPECT_EQ(LogTexts()[3], "Determined if [Rarari] is running as [False]");
}

TEST_F(RunDataTest, RegisteredFactsAreReadAsTheyStand) {
  WriteFile(kStatus,
            "Korvan last login date=12-11-2026\r\n"
            "Korvan last login time=14:03:27\r\n"
            "Korvan path=C:\\Games\\Korvan.EXE\r\n"
            "Local ID=Mill 7\r\n");
  EXPECT_EQ(registry().GetRunPath("Korvan"), "C:\\Games\\Korvan.EXE");
  EXPECT_EQ(registry().GetRunDate("Korvan"), "12-11-2026");
  EXPECT_EQ(registry().GetRunTime("Korvan"), "14:03:27");
  EXPECT_EQ(registry().GetLocalID(), "Mill 7");
  // An unknown program gives an empty path and still logs the query.
  EXPECT_EQ(registry().GetRunPath("Nobody"), "");
  EXPECT_THAT(
      LogTexts(),
      ElementsAre(
          "Application [Korvan]'s run path determined to be "
          "[C:\\Games\\Korvan.EXE]",
          "Application [Korvan]'s run date determined to be [12-11-2026]",
          "Application [Korvan]'s run time determined to be [14:03:27]",
          "Retrieved local ID as [Mill 7]",
          "Application [Nobody]'s run path determined to be []"));
}

// The pulse is rounded half to even; an absent, zero or non-numeric pulse is
// replaced by 1000 in the databank itself.
TEST_F(RunDataTest, PulseIsRoundedAndDefaultsTo1000) {
  // The leading number is taken, as with "12 beats" giving 12. Halves go to the even neighbour:
  // 2.5 gives 2 and 3.5 gives 4. Negatives are kept. Only a missing, zero or non-numeric pulse is
  // logged as 1000 and written back, replacing the whole content with "Pulse=1000\r\n".
  struct Case {
    const char* databank;
    int pulse;
    const char* logged;
    const char* stored;
  } cases[] = {
      {"Pulse=250\r\n", 250, "250", "Pulse=250\r\n"},
      {"Pulse=2.5\r\n", 2, "2.5", "Pulse=2.5\r\n"},
      {"Pulse=3.5\r\n", 4, "3.5", "Pulse=3.5\r\n"},
      {"Pulse=-7\r\n", -7, "-7", "Pulse=-7\r\n"},
      {"Pulse=12 beats\r\n", 12, "12", "Pulse=12 beats\r\n"},
      {"", 1000, "1000", "Pulse=1000\r\n"},
      {"Pulse=0\r\n", 1000, "1000", "Pulse=1000\r\n"},
      {"Pulse=fast\r\n", 1000, "1000", "Pulse=1000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.databank);
    WriteFile(kStatus, c.databank);
    // Rewritten within the second at the same length, the file keeps its
    // FileStamp: the cached pulse is dropped as another program would have
    // to.
    std::string key = "Pulse";
    store().InvalidateCaches(key);
    // Restarting the log for each case leaves exactly one line to compare.
    registry().StartStatusLog(false);
    EXPECT_EQ(registry().GetPulse(), c.pulse);
    // A usable pulse leaves the file exactly as written, even when it is not a whole number.
    EXPECT_EQ(ReadFile(kStatus), c.stored);
    EXPECT_THAT(
        LogTexts(),
        ElementsAre(std::string("Retrieved VEQ Pulse as [") + c.logged + "]"));
  }
}

}  // namespace
}  // namespace status
