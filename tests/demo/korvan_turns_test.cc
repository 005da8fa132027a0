// korvan-turns as a real process, as the game window's start runs it: it
// registers, begins turns for every player again and again, and ends with
// "No" on each session-end signal and by itself once no window runs. The
// turn length and the client-gone time come from the locator, short.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    turns_ = Start(std::move(arguments));
  }
  std::unique_ptr<test_support::ChildProcess> Start(
      std::vector<std::string> arguments = {},
      const std::string& output_file = "",
      const std::string& program_dir = "") {
    test_support::ChildProcess::Options options;
    options.arguments = std::move(arguments);
    options.environment = {
        {"VEQ_DRIVES", drives_root()},
        {"VEQ_PROGRAM_DIR",
         program_dir.empty() ? HostFile("C:\\Program") : program_dir}};
    options.output_file = output_file;
    return std::make_unique<test_support::ChildProcess>(KORVAN_TURNS, options);
  }
  std::string AwaitLog(const std::string& text) {
    return test_support::AwaitText(
        [&] { return Log(); },
        [&](const std::string& log) { return text::Contains(log, text); });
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

// A People entry in another case than its file makes the platform watch the
// world's folders, and each change there interrupts the wait between two
// beats with a signal: the turns must come all the same, one a second.
TEST_F(KorvanTurnsTest, TurnsComeWhileTheWorldsFolderChangesWithoutPause) {
  WriteLines("C:\\Korvan\\People", {"I=C:\\KORVAN\\ANN.PLR"});
  Write(databank::kLocator, "Korvan turn seconds", "1");
  Write(databank::kLocator, "Korvan client gone seconds", "600");
  StartTurns();
  ASSERT_EQ(AwaitValue(kStatus, "Korvan running", "Yes"), "Yes");
  const std::string touched = HostFile("C:\\Korvan") + "/Touched";
  int changes = 0;
  // A file made and removed at every look, about fifty times a second.
  const std::string log = test_support::AwaitText(
      [&] {
        std::ofstream(touched).put('x');
        std::remove(touched.c_str());
        ++changes;
        return Log();
      },
      [](const std::string& log) {
        return text::Contains(log, "| Turn 4 began");
      });
  EXPECT_TRUE(text::Contains(log, "| Turn 4 began")) << log;
  EXPECT_TRUE(text::Contains(log, "C:\\KORVAN\\ANN.PLR [")) << log;
  EXPECT_GT(changes, 10);
}

TEST_F(KorvanTurnsTest, OfTwoCopiesStartedTogetherOneRunsAndTheOtherEnds) {
  const std::string first_output = root() + "/first.txt";
  const std::string second_output = root() + "/second.txt";
  auto first = Start({}, first_output);
  auto second = Start({}, second_output);
  const std::string first_pid = text::Decimal(first->pid());
  const std::string second_pid = text::Decimal(second->pid());
  const std::string winner = test_support::AwaitText(
      [&] { return Value(kStatus, "Korvan process id"); },
      [&](const std::string& pid) {
        return pid == first_pid || pid == second_pid;
      });
  ASSERT_TRUE(winner == first_pid || winner == second_pid) << winner;
  const bool first_won = winner == first_pid;
  test_support::ChildProcess& runs = first_won ? *first : *second;
  test_support::ChildProcess& ends = first_won ? *second : *first;
  EXPECT_EQ(ends.AwaitExit(), 3);
  const std::string told =
      "korvan-turns process " + winner +
      " runs for the STATUS databank [C:\\Status\\STATUS] (it holds "
      "[C:\\Status\\korvan-turns.lock]); this one ends.";
  std::ifstream output(first_won ? second_output : first_output);
  std::string error((std::istreambuf_iterator<char>(output)),
                    std::istreambuf_iterator<char>());
  EXPECT_TRUE(text::Contains(error, "korvan-turns: " + told)) << error;
  // The log is the running copy's, told of the other, and never rotated.
  const std::string log = AwaitLog("| Turn 3 began");
  EXPECT_TRUE(text::Contains(log, "| Started as process " + winner + "."))
      << log;
  EXPECT_TRUE(text::Contains(log, "| " + told)) << log;
  EXPECT_FALSE(FileExists("C:\\Program\\korvan-turns.log.x"));
  EXPECT_EQ(Value(kStatus, "Korvan running"), "Yes");

  // A copy started while one runs ends too; once that one has ended, the
  // next one runs.
  auto late = Start();
  EXPECT_EQ(late->AwaitExit(), 3);
  runs.Signal(SIGTERM);
  EXPECT_EQ(runs.AwaitExit(), 0);
  StartTurns();
  const std::string pid = text::Decimal(turns_->pid());
  EXPECT_EQ(AwaitValue(kStatus, "Korvan process id", pid), pid);
  EXPECT_TRUE(FileExists("C:\\Program\\korvan-turns.log.x"));
  turns_->Signal(SIGTERM);
  EXPECT_EQ(turns_->AwaitExit(), 0);
}

// Its log lines carry People's keys, which any player chooses as text: a log
// that someone replaced by a link (to the user's .profile) is not written
// through. The program complains once and plays on.
TEST_F(KorvanTurnsTest, ALogReplacedByALinkIsNeverWrittenThrough) {
  const std::string output = root() + "/output.txt";
  turns_ = Start({}, output);
  ASSERT_EQ(AwaitValue(kStatus, "Korvan running", "Yes"), "Yes");
  const std::string profile = root() + "/.profile";
  std::ofstream(profile, std::ios::binary) << "PATH=/usr/bin\n";
  const std::string log = HostFile("C:\\Program\\korvan-turns.log");
  const std::string link = log + ".lnk";
  ASSERT_EQ(::symlink(profile.c_str(), link.c_str()), 0);
  ASSERT_EQ(std::rename(link.c_str(), log.c_str()), 0);
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string complaint = test_support::AwaitText(
      [&] { return read(output); },
      [](const std::string& said) {
        return text::Contains(said, "cannot write its log");
      });
  EXPECT_TRUE(text::Contains(complaint, "symbolic link")) << complaint;
  // Turns go on meanwhile.
  Write(kBob, "Moved", "6");
  EXPECT_EQ(AwaitValue(kBob, "Moved", "0"), "0");
  turns_->Signal(SIGTERM);
  EXPECT_EQ(turns_->AwaitExit(), 0);
  EXPECT_EQ(read(profile), "PATH=/usr/bin\n");
}

// An installed korvan-turns lies in a folder the user may not write: its
// log goes to the user's state folder instead.
TEST_F(KorvanTurnsTest, WhereItsFolderCannotBeWrittenItLogsInTheStateFolder) {
  const std::string state = root() + "/state";
  std::vector<std::string> folders = {root() + "/no such folder"};
  if (::geteuid() != 0) {
    // Root writes into a read-only folder all the same.
    const std::string read_only = root() + "/read-only";
    std::filesystem::create_directories(read_only);
    std::filesystem::permissions(read_only,
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::owner_exec);
    folders.push_back(read_only);
  }
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    std::filesystem::remove_all(state);
    test_support::ChildProcess::Options options;
    options.environment = {{"VEQ_DRIVES", drives_root()},
                           {"VEQ_PROGRAM_DIR", folder},
                           {"XDG_STATE_HOME", state}};
    test_support::ChildProcess turns(KORVAN_TURNS, options);
    const std::string log_file = state + "/korvan-world/korvan-turns.log";
    auto read_log = [&] {
      std::ifstream in(log_file, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(text::Contains(
        test_support::AwaitText(read_log,
                                [](const std::string& log) {
                                  return text::Contains(log, "| Turn 2 began");
                                }),
        "| Turn 2 began"));
    turns.Signal(SIGTERM);
    EXPECT_EQ(turns.AwaitExit(), 0);
    EXPECT_TRUE(text::EndsWith(read_log(), "running state.\r\n")) << read_log();
    EXPECT_FALSE(std::filesystem::exists(folder + "/korvan-turns.log"));
  }
}

}  // namespace
}  // namespace demo
