// Swap paths, the wait for a present swap file, its time-out, and the mend
// that brings a databank back from its swap file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "store_fixture.h"

namespace databank_test {
namespace {

using ::testing::ElementsAre;

constexpr char kAnna[] = "C:\\Game\\People\\Anna";
constexpr char kAnnaSwap[] = "C:\\Temp\\DSP.People.Anna.TMP";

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

TEST_F(SwapTest, TimesOutAfterSevenSecondsAndLogsItEvenWithLoggingOff) {
  WriteFile(kAnna, "A=1\r\n");
  WriteFile(kAnnaSwap, "left behind\r\n");
  Initialise();
  EXPECT_EQ(store().AllocateSwap(kAnna), kAnnaSwap);
  EXPECT_FALSE(FileExists(kAnnaSwap));
  EXPECT_EQ(ReadFile(kAnna), "A=1\r\n");
  EXPECT_THAT(LogTexts(),
              ElementsAre("!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] "
                          "TIMEOUT. File removed."));
  EXPECT_GT(clock().slept(), std::chrono::seconds(7));
  EXPECT_LT(clock().slept(), std::chrono::milliseconds(7100));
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
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[8],
            "!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] TIMEOUT. File "
            "removed.");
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

// A rewrite by another program moved the databank to its swap file and died
// before it wrote the new file: the swap file is the only copy left.
TEST_F(SwapTest, ATimeOutBringsTheOnlyCopyBack) {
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
  EXPECT_EQ(Count(LogTexts(),
                  "!!! Swap conflict [C:\\Temp\\DSP.People.Anna.TMP] "
                  "TIMEOUT. File removed."),
            1);
}

TEST_F(SwapTest, AFailedRebuildPutsTheDatabankBack) {
  WriteFile(kAnna, "Name=Anna\r\nFood=5\r\n");
  Initialise();
  probe().before_append = [&](const std::string& path, const std::string&) {
    if (path == kAnna)
      throw platform::Error("cannot write", kAnna, "disk full");
  };
  std::string value = "123";
  EXPECT_THROW(store().Set(kAnna, "Food", value), platform::Error);
  probe().before_append = nullptr;
  EXPECT_EQ(ReadFile(kAnna), "Name=Anna\r\nFood=5\r\n");
  EXPECT_TRUE(platform().ListFolder(kTemp).empty());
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
