// korvan-turns as a real process, as the game window's start runs it: it
// registers, begins turns for every player again and again, and ends with
// "No" on each session-end signal and by itself once no window runs. The
// turn length and the client-gone time come from the locator, short.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "databank/store.h"
#include "text/text.h"
#include "turns_machine.h"

namespace demo {
namespace {

class KorvanTurnsTest : public TurnsMachine {
 protected:
  KorvanTurnsTest()
      : TurnsMachine(
            {"Korvan turn seconds=0.2", "Korvan client gone seconds=0.3"}) {
    Write(kBob, "Moved", "6");
  }

  std::string AwaitValue(const std::string& databank, const std::string& key,
                         const std::string& wanted) {
    return test_support::AwaitText(
        [&] { return Value(databank, key); },
        [&](const std::string& value) { return value == wanted; });
  }

  // Starts korvan-turns on this machine: its program's directory (for the
  // log) is C:\Program, its drives ours.
  void StartTurns(std::vector<std::string> arguments = {}) {
    test_support::ChildProcess::Options options;
    options.arguments = std::move(arguments);
    options.environment = {{"VEQ_DRIVES", drives_root()},
                           {"VEQ_PROGRAM_DIR", HostFile("C:\\Program")}};
    turns_ =
        std::make_unique<test_support::ChildProcess>(KORVAN_TURNS, options);
  }

  std::unique_ptr<test_support::ChildProcess> turns_;
};

TEST_F(KorvanTurnsTest, RegistersWhereItLiesAndBeginsTurnsAgainAndAgain) {
  StartTurns();
  ASSERT_EQ(AwaitValue(kStatus, "Korvan running", "Yes"), "Yes");
  // The path is where the executable lies, not VEQ_PROGRAM_DIR: the one the
  // registry can start again.
  const std::string path = platform().ToWindowsPath(KORVAN_TURNS) + ".EXE";
  EXPECT_EQ(AwaitValue(kStatus, "Korvan path", path), path);
  const std::string pid = text::Decimal(turns_->pid());
  EXPECT_EQ(AwaitValue(kStatus, "Korvan process id", pid), pid);
  EXPECT_EQ(AwaitValue(kAnn, "Moved", "0"), "0");
  EXPECT_EQ(AwaitValue(kBob, "Moved", "0"), "0");
  // Moves made meanwhile, as the window writes them, go at the next turn.
  for (int round = 0; round < 2; ++round) {
    Write(kAnn, "Moved", "4");
    EXPECT_EQ(AwaitValue(kAnn, "Moved", "0"), "0") << round;
  }
  // Each turn is logged once its players are done.
  EXPECT_TRUE(text::Contains(
      test_support::AwaitText([&] { return Log(); },
                              [](const std::string& log) {
                                return text::Contains(log, "| Turn 3 began");
                              }),
      "| Turn 3 began"));
  EXPECT_EQ(Value(kAnn, "World X"), "5");
  EXPECT_NE(Log().find("| Registered as [Korvan] in the STATUS databank "
                       "[C:\\Status\\STATUS], to be started from [" +
                       path + "].\r\n"),
            std::string::npos)
      << Log();
}

TEST_F(KorvanTurnsTest, EachSessionEndSignalEndsItWithNo) {
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartTurns();
    ASSERT_EQ(AwaitValue(kStatus, "Korvan running", "Yes"), "Yes");
    turns_->Signal(c.signal);
    EXPECT_EQ(turns_->AwaitExit(), 0);
    EXPECT_EQ(Value(kStatus, "Korvan running"), "No");
    const std::string ending = "| Ending: " + std::string(c.name) +
                               " received; writing \"No\" as the running "
                               "state.\r\n";
    EXPECT_TRUE(text::EndsWith(Log(), ending)) << Log();
  }
}

TEST_F(KorvanTurnsTest, EndsByItselfOnceNoWindowRuns) {
  StartTurns();
  ASSERT_EQ(AwaitValue(kStatus, "Korvan running", "Yes"), "Yes");
  Write(kStatus, "Korvan World running", "No");
  EXPECT_EQ(turns_->AwaitExit(), 0);
  EXPECT_EQ(Value(kStatus, "Korvan running"), "No");
  EXPECT_NE(Log().find("| Ending: no game window has run for 0.3 seconds"),
            std::string::npos)
      << Log();
}

TEST_F(KorvanTurnsTest, ArgumentsAreRefusedAndNothingIsWritten) {
  StartTurns({"--now"});
  EXPECT_EQ(turns_->AwaitExit(), 2);
  EXPECT_EQ(Value(kStatus, "Korvan running"), "");
  EXPECT_EQ(Value(kAnn, "Moved"), "3");
}

}  // namespace
}  // namespace demo
