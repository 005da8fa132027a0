// Starting programs and making sure they run: the program is played by the
// test, at the moments the registry starts it or sleeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "registry_fixture.h"
#include "status/errors.h"

namespace status {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;

constexpr char kKorvanInstalled[] =
    "Korvan path=C:\\Games\\Korvan.EXE\r\nKorvan running=No\r\n";

// The constructor locates the STATUS databank and only then starts the status log, so each test's
// log holds only the lines that EnsureRunning or RunApplication write, with no "Located" line
// before them.
class EnsureRunningTest : public RegistryTest {
 protected:
  EnsureRunningTest() {
    registry().LocateStatusDatabank();
    registry().StartStatusLog(false);
  }

  // Korvan registers `after` its start (at once when zero).
  void PlayKorvan(milliseconds after) {
    // The start callback stamps the fake clock's total sleep at the moment of starting; with a
    // zero delay it registers within the start itself, so the check right after starting already
    // finds "Yes" and no waiting follows.
    scripted().on_start = [this, after](const std::string&) {
      started_at_ = clock().slept();
      if (after == milliseconds(0)) Write("Korvan running", "Yes");
    };
    // Each sleep of the registry compares the total slept since the start with `after`: with 2500
    // ms and a start at 0, the first sleep whose total reaches 2500 ms writes "Yes", and
    // registered_ keeps it from writing again.
    scripted().on_sleep = [this, after](milliseconds slept) {
      if (started_at_ && !registered_ && slept - *started_at_ >= after) {
        Write("Korvan running", "Yes");
        registered_ = true;
      }
    };
  }

  // Empty until the start callback runs, so sleeps before the start never register the program.
  std::optional<milliseconds> started_at_;
  bool registered_ = false;
};

// The STATUS databank holds no Korvan path here, so the program counts as not installed and the
// running check is skipped entirely.
TEST_F(EnsureRunningTest, AProgramThatIsNotInstalledIsNotStarted) {
  PlayKorvan(milliseconds(0));
  registry().EnsureRunning("Korvan", 4);
  EXPECT_TRUE(scripted().started().empty());
  EXPECT_THAT(LogTexts(),
              ElementsAre("Supposed to make sure [Korvan] is running...",
                          "Determined if [Korvan] is installed as [False]",
                          " App not installed"));
}

TEST_F(EnsureRunningTest, ARunningProgramIsNotStarted) {
  WriteFile(kStatus,
            "Korvan path=C:\\Games\\Korvan.EXE\r\n"
            "Korvan running=Yes\r\n");
  PlayKorvan(milliseconds(0));
  registry().EnsureRunning("Korvan", 4);
  EXPECT_TRUE(scripted().started().empty());
  EXPECT_THAT(LogTexts(),
              ElementsAre("Supposed to make sure [Korvan] is running...",
                          "Determined if [Korvan] is installed as [True]",
                          "Determined if [Korvan] is running as [True]",
                          " App now running!"));
}

// Zero processed events shows that no waiting loop ran: the second check found "Yes" at once.
TEST_F(EnsureRunningTest, AProgramThatRegistersAtOnceIsFoundWithoutWaiting) {
  WriteFile(kStatus, kKorvanInstalled);
  PlayKorvan(milliseconds(0));
  registry().EnsureRunning("Korvan", 4);
  ASSERT_EQ(scripted().started().size(), 1u);
  EXPECT_EQ(scripted().started()[0].path, "C:\\Games\\Korvan.EXE");
  EXPECT_EQ(scripted().started()[0].show_code, 4);
  EXPECT_EQ(scripted().events_processed(), 0);
  EXPECT_THAT(LogTexts(),
              ElementsAre("Supposed to make sure [Korvan] is running...",
                          "Determined if [Korvan] is installed as [True]",
                          "Determined if [Korvan] is running as [False]",
                          " App found not to be running",
                          "Running application [Korvan] (path is "
                          "[C:\\Games\\Korvan.EXE]) in state [4]",
                          "Determined if [Korvan] is running as [True]",
                          " App now running!"));
}

// Entries 0 to 5 match the previous test except that the second check finds False; entry 6 is the
// first wait line, and the registry keeps processing events while it sleeps in steps until the
// 2500 ms registration.
TEST_F(EnsureRunningTest, AStartingProgramIsWaitedForWhileEventsAreProcessed) {
  WriteFile(kStatus, kKorvanInstalled);
  PlayKorvan(milliseconds(2500));
  registry().EnsureRunning("Korvan", 4);
  EXPECT_EQ(scripted().started().size(), 1u);
  EXPECT_GT(scripted().events_processed(), 10);
  EXPECT_GE(clock().slept(), milliseconds(2500));
  EXPECT_LT(clock().slept(), seconds(5));
  const std::vector<std::string> log = LogTexts();
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(log[6], " App not yet running, waiting...");
  EXPECT_EQ(log[log.size() - 2], "Determined if [Korvan] is running as [True]");
  EXPECT_EQ(log.back(), " App now running!");
}

// An hour's delay is far beyond Bounds().start_limit, so the registry gives up after that limit
// (within two seconds of slack) and throws ProgramDidNotRegister, having started the program once
// only.
TEST_F(EnsureRunningTest, AProgramThatNeverRegistersIsGivenUpNamingItsPath) {
  WriteFile(kStatus, kKorvanInstalled);
  PlayKorvan(std::chrono::hours(1));
  try {
    registry().EnsureRunning("Korvan", 4);
    FAIL() << "no error";
  } catch (const ProgramDidNotRegister& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("[Korvan]"), std::string::npos) << message;
    EXPECT_NE(message.find("[C:\\Games\\Korvan.EXE]"), std::string::npos)
        << message;
  }
  EXPECT_GE(clock().slept(), Bounds().start_limit);
  EXPECT_LT(clock().slept(), Bounds().start_limit + seconds(2));
  EXPECT_EQ(scripted().started().size(), 1u);
}

// A path of nothing but spaces counts as no path, so no start is attempted.
TEST_F(EnsureRunningTest, RunApplicationWithoutARegisteredPathIsAnError) {
  WriteFile(kStatus, "Korvan path=   \r\n");
  EXPECT_THROW(registry().RunApplication("Korvan", 4), platform::Error);
  EXPECT_TRUE(scripted().started().empty());
}

// The path comes from a databank that any program may write: it is started
// as the one file it names, or not at all.
TEST_F(EnsureRunningTest, RunApplicationStartsOnlyTheFileThePathNames) {
  // prog is an executable shell script that creates "ran" in its own directory, so any run of it
  // leaves C:\Bin\ran behind.
  WriteFile("C:\\Bin\\prog", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
  ASSERT_EQ(::chmod(HostFile("C:\\Bin\\prog").c_str(), 0755), 0);
  WriteFile("C:\\Bin\\plain", "not a program\n");
  // A missing file, a file that is not executable, a directory, the program with an argument, and
  // the program followed by shell syntax: each must fail with an error naming C:\Bin.
  const char* paths[] = {
      "C:\\Bin\\missing.EXE",
      "C:\\Bin\\plain",
      "C:\\Bin",
      "C:\\Bin\\prog --help",
      "C:\\Bin\\prog; touch C:\\Bin\\ran",
      "C:\\Bin\\prog$(touch ran)",
  };
  for (const char* path : paths) {
    WriteFile(kStatus, std::string("Korvan path=") + path + "\r\n");
    try {
      registry().RunApplication("Korvan", 4);
      ADD_FAILURE() << "started " << path;
    } catch (const platform::Error& error) {
      EXPECT_NE(std::string(error.what()).find("C:\\Bin"), std::string::npos)
          << error.what();
    }
  }
  // The absence of "ran" shows that neither prog nor any shell text in the paths was run.
  EXPECT_FALSE(FileExists("C:\\Bin\\ran"));
}

}  // namespace
}  // namespace status
