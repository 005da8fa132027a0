// Swap paths, the wait for a present swap file, its time-out, and what
// becomes of a swap file left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "store_fixture.h"

namespace databank_test {
namespace {

using ::testing::ElementsAre;

constexpr char kAnna[] = "C:\\Game\\People\\Anna";
constexpr char kAnnaSwap[] = "C:\\Temp\\DSP.People.Anna.TMP";
// Where a time-out at the fixture's clock keeps it.
constexpr char kAnnaKept[] =
    "C:\\Temp\\DSP.People.Anna.KEPT-20261211-140334.TMP";

class SwapTest : public StoreTest {
 protected:
  int Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
};

TEST_F(SwapTest, SwapPathsComeFromTheFolderAndTheListedFileName) {
  WriteFile(kAnna, "A=1\r\n");
  WriteFile("D:\\Top", "A=1\r\n");
  Initialise();
  const std::pair<std::string, std::string> cases[] = {
      {kAnna, kAnnaSwap},
      {"c:\\game\\people\\ANNA", "C:\\Temp\\DSP.people.Anna.TMP"},
      {databank::kLocator, "C:\\Temp\\DSP.Root.FileLoc.TMP"},
      {"D:\\Top", "C:\\Temp\\DSP.Root.Top.TMP"},
      {"C:\\Game\\People\\Bob", "C:\\Temp\\DSP.People..TMP"},
      {"Relative", "C:\\Temp\\DSP.Root..TMP"},
  };
  for (const auto& [databank, swap] : cases) {
    EXPECT_EQ(store().AllocateSwap(databank), swap) << databank;
  }
}

TEST_F(SwapTest, NoConflictLogsOnlyTheAllocation) {
  WriteFile(kAnna, "A=1\r\n");
  StartLog();
  EXPECT_EQ(store().AllocateSwap(kAnna), kAnnaSwap);
  EXPECT_THAT(LogTexts(),
              ElementsAre("Database [C:\\Game\\People\\Anna] ==>> allocated "
                          "swap [C:\\Temp\\DSP.People.Anna.TMP]"));
  EXPECT_EQ(clock().slept().count(), 0);
}

TEST_F(SwapTest, WaitsForTheOwnerToDeleteItsSwapFile) {
  WriteFile(kAnna, "A=1\r\n");
  WriteFile(kAnnaSwap, "other program's old content\r\n");
  StartLog();
  probe().after_sleep = [&] {
    if (clock().slept() >= std::chrono::seconds(3)) {
      std::remove(HostFile(kAnnaSwap).c_str());
    }
  };
  EXPECT_EQ(store().AllocateSwap(kAnna), kAnnaSwap);
  std::vector<std::string> log = LogTexts();
  EXPECT_EQ(Count(log,
                  "!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] "
                  "Waiting..."),
            3);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(ReadFile(kAnna), "A=1\r\n");
  EXPECT_LT(clock().slept(), std::chrono::milliseconds(3100));
}

// A swap file may be the only copy of some databank of the same folder and
// file name: after the time-out it is kept aside, and the log says where,
// with logging off too.
TEST_F(SwapTest, ATimeOutKeepsTheLeftSwapFileAsideAndLogsItEvenWithLoggingOff) {
  WriteFile(kAnna, "A=1\r\n");
  WriteFile(kAnnaSwap, "left behind\r\n");
  Initialise();
  EXPECT_EQ(store().AllocateSwap(kAnna), kAnnaSwap);
  EXPECT_FALSE(FileExists(kAnnaSwap));
  EXPECT_EQ(ReadFile(kAnna), "A=1\r\n");
  EXPECT_EQ(ReadFile(kAnnaKept), "left behind\r\n");
  EXPECT_THAT(LogTexts(),
              ElementsAre("!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] "
                          "TIMEOUT. File removed.",
                          "!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] "
                          "File kept as [C:\\Temp\\DSP.People.Anna.KEPT-"
                          "20261211-140334.TMP]"));
  EXPECT_GT(clock().slept(), std::chrono::seconds(7));
  EXPECT_LT(clock().slept(), std::chrono::milliseconds(7100));
}

TEST_F(SwapTest, ATimeOutDeletesASwapFileThatHoldsNothingTheDatabankLacks) {
  for (const char* left : {"", "A=1\r\n"}) {
    SCOPED_TRACE(left);
    WriteFile(kAnna, "A=1\r\n");
    WriteFile(kAnnaSwap, left);
    Initialise();
    EXPECT_EQ(SetValue(kAnna, "A", "22"), "22");
    EXPECT_EQ(ReadFile(kAnna), "A=22\r\n");
    EXPECT_TRUE(platform().ListFolder(kTemp).empty());
  }
}

TEST_F(SwapTest, WithLoggingOnATimeOutShowsAWaitingLineEverySecond) {
  WriteFile(kAnna, "A=1\r\n");
  WriteFile(kAnnaSwap, "left behind\r\n");
  StartLog();
  store().AllocateSwap(kAnna);
  std::vector<std::string> log = LogTexts();
  EXPECT_EQ(Count(log,
                  "!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] "
                  "Waiting..."),
            8);
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(log[8],
            "!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] TIMEOUT. File "
            "removed.");
}

// A rewrite of ours holds its swap file locked; another waits for it as
// long as it lasts, and only then counts its seven seconds.
TEST_F(SwapTest, ASwapFileHeldByALiveWriterIsWaitedForBeyondSevenSeconds) {
  WriteFile(kAnna, "A=1\r\n");
  WriteFile(kAnnaSwap, "a live rewrite's old content\r\n");
  Initialise();
  std::unique_ptr<platform::OpenFile> live =
      platform().OpenLocked(kAnnaSwap, platform::LockMode::kExclusive, false);
  probe().after_sleep = [&] {
    if (clock().slept() >= std::chrono::seconds(20)) {
      std::remove(HostFile(kAnnaSwap).c_str());
      live.reset();
    }
  };
  EXPECT_EQ(store().AllocateSwap(kAnna), kAnnaSwap);
  EXPECT_GE(clock().slept(), std::chrono::seconds(20));
  EXPECT_TRUE(platform().ListFolder(kTemp).empty());
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(SwapTest, EachAllocationWaitsItsOwnSevenSeconds) {
  WriteFile(kAnna, "A=1\r\n");
  Initialise();
  WriteFile(kAnnaSwap, "left behind\r\n");
  store().AllocateSwap(kAnna);
  auto first = clock().slept();
  WriteFile(kAnnaSwap, "left behind again\r\n");
  store().AllocateSwap(kAnna);
  EXPECT_GT(clock().slept() - first, std::chrono::seconds(7));
}

TEST_F(SwapTest, AWaitAcrossMidnightTimesOutAtOnce) {
  WriteFile(kAnna, "A=1\r\n");
  Initialise();
  clock().Set(2026, 12, 11, 23, 59, 59, 900);
  WriteFile(kAnnaSwap, "left behind\r\n");
  store().AllocateSwap(kAnna);
  EXPECT_FALSE(FileExists(kAnnaSwap));
  EXPECT_LT(clock().slept(), std::chrono::milliseconds(200));
}

// A rewrite by a program that takes no lock moved the databank to its swap
// file and died before it wrote the new file: the swap file is the only copy
// left. It is never deleted, and the rewrite works from it.
TEST_F(SwapTest, ATimeOutKeepsWhatMayBeTheOnlyCopyAside) {
  WriteFile(kAnna, "Name=Anna\r\nFood=5\r\n");
  StartLog();
  bool moved = false;
  probe().after_listed_name = [&](const std::string&) {
    if (moved) return;
    moved = true;
    std::rename(HostFile(kAnna).c_str(), HostFile(kAnnaSwap).c_str());
  };
  store().RemoveEntry(kAnna, "Food");
  EXPECT_EQ(ReadFile(kAnna), "Name=Anna\r\n");
  EXPECT_FALSE(FileExists(kAnnaSwap));
  EXPECT_EQ(ReadFile(kAnnaKept), "Name=Anna\r\nFood=5\r\n");
  EXPECT_EQ(Count(LogTexts(),
                  "!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] "
                  "TIMEOUT. File removed."),
            1);
}

// A swap file left by a rewrite of another databank of the same swap name
// never lands in the databank that finds it, not even in a missing one.
TEST_F(SwapTest, ALeftSwapFileNeverLandsInAnotherDatabank) {
  WriteFile("C:\\Temp\\DSP.Root..TMP", "Score1=125\r\nScore2=7\r\n");
  Initialise();
  store().RemoveEntry("C:\\Nothing", "Foo");
  EXPECT_FALSE(FileExists("C:\\Nothing"));
  EXPECT_EQ(ReadFile("C:\\Temp\\DSP.Root..KEPT-20261211-140334.TMP"),
            "Score1=125\r\nScore2=7\r\n");
}

// A rewrite killed after it put the new version in place left its swap file,
// a second name of the version before; the name it kept beside the databank
// tells so, and the next rewrite removes both at once: no wait, nothing kept.
TEST_F(SwapTest, ASwapFileOfTheVersionBeforeGoesAtOnce) {
  const char* old_name = "C:\\Game\\People\\DSP.Anna.OLD";
  for (bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "a hard link" : "a copy");
    WriteFile(kAnna, "Name=Anna\r\nFood=6\r\n");
    WriteFile(old_name, "Name=Anna\r\nFood=5\r\n");
    if (linked) {
      ASSERT_EQ(::link(HostFile(old_name).c_str(), HostFile(kAnnaSwap).c_str()),
                0);
    } else {
      WriteFile(kAnnaSwap, "Name=Anna\r\nFood=5\r\n");
    }
    const auto slept = clock().slept();
    store().RemoveEntry(kAnna, "Food");
    EXPECT_EQ(clock().slept(), slept);
    EXPECT_EQ(ReadFile(kAnna), "Name=Anna\r\n");
    EXPECT_THAT(platform().ListFolder("C:\\Game\\People"), ElementsAre("Anna"));
    EXPECT_TRUE(platform().ListFolder(kTemp).empty());
  }
}

TEST_F(SwapTest, AFailedRebuildLeavesTheDatabankAsItWas) {
  WriteFile(kAnna, "Name=Anna\r\nFood=5\r\n");
  Initialise();
  probe().before_append = [&](const std::string& path, const std::string&) {
    if (path != kAnna) throw platform::Error("cannot write", path, "disk full");
  };
  std::string value = "123";
  EXPECT_THROW(store().Set(kAnna, "Food", value), platform::Error);
  probe().before_append = nullptr;
  EXPECT_EQ(ReadFile(kAnna), "Name=Anna\r\nFood=5\r\n");
  EXPECT_TRUE(platform().ListFolder(kTemp).empty());
  EXPECT_THAT(platform().ListFolder("C:\\Game\\People"), ElementsAre("Anna"));
  EXPECT_EQ(store().Query(kAnna, "Food"), "5");
}

TEST_F(SwapTest, AMissingTemporaryDirectoryIsAClearError) {
  WriteFile(kAnna, "Food=5\r\n");
  Initialise();
  std::remove(HostFile(kTemp).c_str());
  std::string value = "123";
  try {
    store().Set(kAnna, "Food", value);
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_NE(std::string(error.what()).find("C:\\Temp\\DSP.People.Anna.TMP"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(ReadFile(kAnna), "Food=5\r\n");
}

}  // namespace
}  // namespace databank_test
