// The turns of korvan-turns, driven beat by beat with the times given, over a
// small world: who counts as a player, when a turn begins, when the program
// ends, and what its settings accept.
#include "demo/turns.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "databank/store.h"
#include "demo/people.h"
#include "demo/turn_settings.h"
#include "stopped_holder.h"
#include "turns_machine.h"

namespace demo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Beside Ann and Bob, People names Ann again (in another case), a player
// without a file, a second line for the key I and an empty entry.
class TurnsTest : public TurnsMachine {
 protected:
  TurnsTest() {
    WriteLines("C:\\Korvan\\People",
               {"I=C:\\Korvan\\Ann.plr", "Bob=C:\\Korvan\\Bob.plr",
                "Again=c:\\korvan\\ANN.PLR", "Ghost=C:\\Korvan\\Ghost.plr",
                "I=C:\\Korvan\\Other.plr", "Nobody=", "a line without a key"});
    WriteLines("C:\\Korvan\\Other.plr",
               {"World=C:\\Korvan\\Korvan.wld", "Moved=5"});
  }

  const Turns::Clock::time_point t0_ = Turns::Clock::now();
  veq::Program program_{ProgramOptions()};
  TurnLog log_{program_.files(), std::cerr};
  Turns turns_{program_, log_, HostRealPath(program_)};
};

TEST_F(TurnsTest, TheStartBeginsTurnOneForEachListedPlayerAndRegisters) {
  turns_.Start(t0_, 4242);
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
  EXPECT_EQ(Value(kBob, "Moved"), "0");
  // Only the first line of a key counts, and no player databank is made.
  EXPECT_EQ(Value("C:\\Korvan\\Other.plr", "Moved"), "5");
  EXPECT_FALSE(FileExists("C:\\Korvan\\Ghost.plr"));
  EXPECT_EQ(Value(kStatus, "Korvan running"), "Yes");
  EXPECT_EQ(Value(kStatus, "Korvan path"), "C:\\Program\\demo_tests.EXE");
  EXPECT_EQ(Value(kStatus, "Korvan process id"), "4242");
  EXPECT_TRUE(
      Logged("| Turn 1 began: \"Moved\" back to 0 for "
             "C:\\Korvan\\Ann.plr [3], C:\\Korvan\\Bob.plr []"))
      << Log();
  EXPECT_TRUE(
      Logged("| Problem: C:\\Korvan\\People \"Ghost\" names "
             "C:\\Korvan\\Ghost.plr, but there is no such player "
             "databank.\r\n"))
      << Log();
}

TEST_F(TurnsTest, ATurnBeginsWhenTheTurnLengthHasPassed) {
  Write(databank::kLocator, "Korvan turn seconds", "5");
  turns_.Start(t0_, 1);
  Write(kAnn, "Moved", "2");  // the window counted two moves
  // The beat waits for the turn's end, or a pulse when that comes first.
  EXPECT_EQ(turns_.Beat(t0_ + seconds(2)), milliseconds(1000));
  EXPECT_EQ(turns_.Beat(t0_ + milliseconds(4500)), milliseconds(500));
  EXPECT_EQ(Value(kAnn, "Moved"), "2");
  EXPECT_EQ(turns_.turn(), 1);
  turns_.Beat(t0_ + seconds(5));
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
  EXPECT_EQ(turns_.turn(), 2);
  EXPECT_TRUE(
      Logged("| Turn 2 began: \"Moved\" back to 0 for "
             "C:\\Korvan\\Ann.plr [2]"))
      << Log();

  // A new length counts from the turn's beginning.
  Write(databank::kLocator, "Korvan turn seconds", "1.5");
  Write(kAnn, "Moved", "1");
  turns_.Beat(t0_ + milliseconds(6400));
  EXPECT_EQ(Value(kAnn, "Moved"), "1");
  turns_.Beat(t0_ + milliseconds(6500));
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
  EXPECT_TRUE(Logged("| A turn lasts 1.5 seconds;")) << Log();
}

TEST_F(TurnsTest, AValueThatIsNoLengthGivesTheDefaultAndIsToldOnce) {
  Write(databank::kLocator, "Korvan turn seconds", "soon");
  turns_.Start(t0_, 1);
  EXPECT_EQ(turns_.settings().turn, kDefaultTurn);
  turns_.Beat(t0_ + seconds(1));
  turns_.Beat(t0_ + seconds(2));
  const std::string problem =
      "| Problem: C:\\FileLoc \"Korvan turn seconds\" is [soon], not a number "
      "of seconds; 20 seconds it is.\r\n";
  const std::string log = Log();
  ASSERT_NE(log.find(problem), std::string::npos) << log;
  EXPECT_EQ(log.find(problem, log.find(problem) + 1), std::string::npos) << log;
}

TEST_F(TurnsTest, TheEndComesOnceNoWindowHasRunForTheClientGoneTime) {
  Write(databank::kLocator, "Korvan client gone seconds", "3");
  turns_.Start(t0_, 1);
  EXPECT_TRUE(turns_.Beat(t0_));
  Write(kStatus, "Korvan World running", "No");
  EXPECT_TRUE(turns_.Beat(t0_ + seconds(1)));
  // A window that starts again in time keeps the program.
  Write(kStatus, "Korvan World running", "Yes");
  EXPECT_TRUE(turns_.Beat(t0_ + seconds(3)));
  Write(kStatus, "Korvan World running", "No");
  // The wait stops at the end's time, which the next beat confirms.
  EXPECT_EQ(turns_.Beat(t0_ + seconds(5)), milliseconds(1000));
  EXPECT_EQ(turns_.Beat(t0_ + milliseconds(7500)), milliseconds(500));
  EXPECT_FALSE(turns_.Beat(t0_ + seconds(8)));
  EXPECT_TRUE(Logged("| A game window runs again.\r\n")) << Log();
}

TEST_F(TurnsTest, WithNoTimeGivenTheEndStillWaitsForASecondLook) {
  Write(databank::kLocator, "Korvan client gone seconds", "0");
  Write(kStatus, "Korvan World running", "No");
  turns_.Start(t0_, 1);
  EXPECT_EQ(turns_.Beat(t0_), milliseconds(1));
  EXPECT_FALSE(turns_.Beat(t0_ + milliseconds(1)));
}

TEST_F(TurnsTest, ARunningStateThatNoLongerReadsYesIsRegisteredAgain) {
  turns_.Start(t0_, 1);
  Write(kStatus, "Korvan running", "No");
  turns_.Beat(t0_ + milliseconds(100));
  EXPECT_EQ(Value(kStatus, "Korvan running"), "No");  // once may be a blip
  turns_.Beat(t0_ + milliseconds(200));
  EXPECT_EQ(Value(kStatus, "Korvan running"), "Yes");
  turns_.Stop("the test is over");
  EXPECT_EQ(Value(kStatus, "Korvan running"), "No");
  EXPECT_TRUE(
      Logged("| Ending: the test is over; writing \"No\" as the "
             "running state.\r\n"))
      << Log();
}

TEST_F(TurnsTest, APulseFromTheStatusDatabankSetsTheBeat) {
  Write(kStatus, "Pulse", "250");
  turns_.Start(t0_, 1);
  EXPECT_EQ(turns_.Beat(t0_), milliseconds(250));
  Write(kStatus, "Pulse", "1");  // never a busy loop
  EXPECT_EQ(turns_.Beat(t0_), kShortestBeat);
  // Never longer than the turn lock's refresh, whatever the pulse.
  Write(kStatus, "Pulse", "5000");
  EXPECT_EQ(turns_.Beat(t0_), TurnLock::kRefreshEvery);
}

// Two programs of one world, as on two computers that play it: the first
// runs the turns and keeps their number in the world, the other follows;
// when the first one's computer goes away (its program beats no more), the
// other takes the turns over once the lock stood still, with the next
// turn's number; the first, waking, follows.
TEST_F(TurnsTest, OneProgramOfAWorldRunsItsTurnsAndAnotherGoesOnWithTheNext) {
  Write(databank::kLocator, "Korvan turn seconds", "2");
  veq::Program bobs_program{ProgramOptions()};
  TurnLog bobs_log(bobs_program.files(), "C:\\Program\\bob.log",
                   LogStart::kAfresh, std::cerr);
  Turns bob(bobs_program, bobs_log, HostRealPath(bobs_program));
  const auto at = [&](int ms) { return t0_ + milliseconds(ms); };
  turns_.Start(at(0), 1);
  bob.Start(at(0), 2);
  EXPECT_TRUE(turns_.leading());
  EXPECT_FALSE(bob.leading());
  EXPECT_EQ(bob.turn(), 0);
  for (int second = 1; second <= 6; ++second) {
    turns_.Beat(at(1000 * second));
    Write(kBob, "Moved", "1");  // Bob moves; only a turn gives it back
    bob.Beat(at(1000 * second));
    EXPECT_EQ(Value(kBob, "Moved"), "1") << second;
  }
  EXPECT_EQ(turns_.turn(), 4);  // turns at 0, 2, 4 and 6 seconds
  EXPECT_EQ(Value("C:\\Korvan\\Turns", "Turn"), "4");
  EXPECT_EQ(bob.turn(), 0);

  Write(kAnn, "Moved", "2");
  for (int ms = 7000; ms < 11000; ms += 1000) {
    bob.Beat(at(ms));
    EXPECT_FALSE(bob.leading()) << ms;
  }
  EXPECT_EQ(Value(kAnn, "Moved"), "2");
  bob.Beat(at(11000));
  ASSERT_TRUE(bob.leading());
  EXPECT_EQ(bob.turn(), 5);
  EXPECT_EQ(Value("C:\\Korvan\\Turns", "Turn"), "5");
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
  const std::string bobs = ReadFile("C:\\Program\\bob.log");
  EXPECT_NE(bobs.find("| Took the turns of the world in [C:\\Korvan] over "
                      "from korvan-turns process 1 on computer "),
            std::string::npos)
      << bobs;
  EXPECT_NE(bobs.find("| Turn 5 began"), std::string::npos) << bobs;

  // Ann's program wakes: it runs the turns no more.
  Write(kAnn, "Moved", "3");
  turns_.Beat(at(12000));
  EXPECT_FALSE(turns_.leading());
  EXPECT_TRUE(
      Logged("| Lost the turns of the world in [C:\\Korvan] to "
             "korvan-turns process 2 on computer "))
      << Log();
  turns_.Beat(at(13000));
  EXPECT_EQ(Value(kAnn, "Moved"), "3");
  bob.Beat(at(13000));
  EXPECT_EQ(bob.turn(), 6);
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
  EXPECT_EQ(turns_.turn(), 4);
}

TEST_F(TurnsTest, WithoutAWorldThereIsNoPlayerAndTheTurnsGoOn) {
  WriteLines(databank::kLocator, {"STATUS=C:\\Status\\STATUS"});
  turns_.Start(t0_, 1);
  EXPECT_EQ(ListPeople(program_, HostRealPath(program_)).players.size(), 0u);
  EXPECT_TRUE(Logged("| Turn 1 began, with no player to begin it for."))
      << Log();
  EXPECT_TRUE(Logged("| Problem: C:\\FileLoc names no world")) << Log();
  EXPECT_TRUE(turns_.Beat(t0_ + seconds(20)));
  EXPECT_EQ(turns_.turn(), 2);
}

// A player swaps his databank for a link to a file of the user who runs the
// turns (his .profile, say) and back, again and again: whenever the swap
// falls between the turns' check that the databank lies in the world and
// their write, the write meets the link. It must never reach the file.
TEST_F(TurnsTest, APlayerWhoSwapsHisDatabankForALinkNeverLeadsTheTurnsOut) {
  Write(databank::kLocator, "Korvan turn seconds", "1");
  const std::string home = root() + "/home";
  std::filesystem::create_directories(home);
  const std::string profile = home + "/.profile";
  std::ofstream(profile, std::ios::binary) << "PATH=/usr/bin\n";
  const std::string ann = HostFile(kAnn);
  const std::string folder = HostFile("C:\\Korvan");
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread player([&] {
    for (int n = 0; !done; ++n) {
      const std::string link = folder + "/swap.lnk";
      const std::string file = folder + "/swap.plr";
      ::symlink(profile.c_str(), link.c_str());
      std::rename(link.c_str(), ann.c_str());
      std::ofstream(file, std::ios::binary)
          << "World=C:\\Korvan\\Korvan.wld\r\nMoved=" << n % 7 << "\r\n";
      std::rename(file.c_str(), ann.c_str());
      ++swaps;
    }
  });
  turns_.Start(t0_, 1);
  // Turns go on until the player swapped often enough, as fast as both go.
  constexpr int kTurns = 200;
  constexpr int kSwaps = 250;
  int turn = 1;
  for (; turn <= kTurns || (swaps < kSwaps && turn <= 50 * kTurns); ++turn) {
    turns_.Beat(t0_ + seconds(turn));
  }
  done = true;
  player.join();
  EXPECT_EQ(turns_.turn(), turn);
  EXPECT_GE(swaps, kSwaps);
  std::ifstream read_back(profile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read_back), {}),
            "PATH=/usr/bin\n");
  std::vector<std::string> in_home;
  for (const auto& entry : std::filesystem::directory_iterator(home)) {
    in_home.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(in_home, std::vector<std::string>{".profile"});
}

// A player's databank that a stopped program holds locked when a turn
// begins: the beat comes back after the platform's bound, logs the busy
// databank once, begins the turn for the others, and begins it for that
// player at the first beat after the holder has gone on.
TEST_F(TurnsTest, ABusyPlayerDatabankIsLoggedAndItsTurnBeginsAtALaterBeat) {
  // The program reads the bound from the process's environment.
  ::setenv("VEQ_LOCK_WAIT", "0.2", 1);
  struct Unset {
    ~Unset() { ::unsetenv("VEQ_LOCK_WAIT"); }
  } unset;
  Write(databank::kLocator, "Korvan turn seconds", "5");
  turns_.Start(t0_, 1);
  Write(kAnn, "Moved", "3");
  Write(kBob, "Moved", "4");
  test_support::StoppedHolder holder(drives_root(), kAnn);
  ASSERT_TRUE(turns_.Beat(t0_ + seconds(5)));
  EXPECT_EQ(turns_.turn(), 2);
  EXPECT_EQ(Value(kBob, "Moved"), "0");
  const std::string busy =
      "cannot lock C:\\Korvan\\Ann.plr: still locked by "
      "process " +
      std::to_string(holder.pid());
  EXPECT_TRUE(Logged(busy)) << Log();
  // Tried again at each beat, and told once while it stays busy.
  ASSERT_TRUE(turns_.Beat(t0_ + seconds(6)));
  const std::string told = Log();
  ASSERT_TRUE(turns_.Beat(t0_ + milliseconds(6500)));
  EXPECT_EQ(Log(), told);
  EXPECT_FALSE(Logged("began late")) << Log();

  ASSERT_TRUE(holder.Resume());
  ASSERT_TRUE(turns_.Beat(t0_ + seconds(7)));
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
  EXPECT_EQ(Value(kAnn, "Holder"), "kept");
  EXPECT_TRUE(Logged("| Turn 2 began late for C:\\Korvan\\Ann.plr [3]"))
      << Log();
}

TEST(TurnSettingsTest, SecondsAreAPlainDecimalNumber) {
  const std::string huge(400, '9');
  const struct {
    const char* text;
    std::optional<milliseconds> parsed;
  } cases[] = {
      {"20", milliseconds(20000)},
      {" 0.25 ", milliseconds(250)},
      {".5", milliseconds(500)},
      {"5.", milliseconds(5000)},
      {"0", milliseconds(0)},
      {"0.0001", milliseconds(0)},
      {"0.0005", milliseconds(1)},
      {"007", milliseconds(7000)},
      {"86400.5", milliseconds(86400500)},
      {"999999999999", milliseconds(999999999999000)},
      {"1000000000000", milliseconds::max()},
      {huge.c_str(), milliseconds::max()},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"5s", std::nullopt},
      {"1e3", std::nullopt},
      {"1.2.3", std::nullopt},
      {"&H10", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSeconds(c.text), c.parsed) << "[" << c.text << "]";
  }
  EXPECT_EQ(SecondsText(milliseconds(20000)), "20");
  EXPECT_EQ(SecondsText(milliseconds(250)), "0.25");
  EXPECT_EQ(SecondsText(milliseconds(1005)), "1.005");
}

// Each setting as the locator holds it: what the program takes, and the
// problem it logs (none when the value is taken as it stands).
class TurnSettingsTableTest : public TurnsMachine {};

TEST_F(TurnSettingsTableTest,
       ShortTurnsTakeTheFloorAndOthersTheirNearestSense) {
  const std::string huge(400, '9');
  const struct {
    const char* key;
    std::string value;
    milliseconds turn;
    milliseconds client_gone;
    const char* problem;
  } cases[] = {
      {kTurnSecondsKey, "5", seconds(5), kDefaultClientGone, ""},
      {kTurnSecondsKey, "1", kShortestTurn, kDefaultClientGone, ""},
      {kTurnSecondsKey, "0.0001", kShortestTurn, kDefaultClientGone,
       "is [0.0001], below the shortest of 1 second, which it is."},
      {kTurnSecondsKey, "0.999", kShortestTurn, kDefaultClientGone,
       "below the shortest"},
      {kTurnSecondsKey, "0", kShortestTurn, kDefaultClientGone,
       "below the shortest"},
      {kTurnSecondsKey, "-5", kDefaultTurn, kDefaultClientGone,
       "is [-5], not a number of seconds; 20 seconds it is."},
      {kTurnSecondsKey, "ten", kDefaultTurn, kDefaultClientGone,
       "not a number of seconds"},
      {kTurnSecondsKey, "1e-9", kDefaultTurn, kDefaultClientGone,
       "not a number of seconds"},
      {kTurnSecondsKey, "86401", kLongestSetting, kDefaultClientGone,
       "is [86401], above the longest of 86400 seconds, which it is."},
      {kTurnSecondsKey, huge, kLongestSetting, kDefaultClientGone,
       "above the longest"},
      {kClientGoneSecondsKey, "0", kDefaultTurn, milliseconds(0), ""},
      {kClientGoneSecondsKey, "0.3", kDefaultTurn, milliseconds(300), ""},
      {kClientGoneSecondsKey, "later", kDefaultTurn, kDefaultClientGone,
       "not a number of seconds; 10 seconds it is."},
      {kClientGoneSecondsKey, huge, kDefaultTurn, kLongestSetting,
       "above the longest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.substr(0, 20));
    veq::Program program(ProgramOptions());
    veq::Store store = program.store();
    store.Set(veq::kLocator, c.key, c.value);
    TurnSettings settings = ReadTurnSettings(store);
    EXPECT_EQ(settings.turn, c.turn);
    EXPECT_EQ(settings.client_gone, c.client_gone);
    if (*c.problem == '\0') {
      EXPECT_TRUE(settings.problems.empty()) << settings.problems.front();
    } else {
      ASSERT_EQ(settings.problems.size(), 1u);
      EXPECT_NE(settings.problems[0].find(c.problem), std::string::npos)
          << settings.problems[0];
    }
    store.Set(veq::kLocator, c.key, "");
  }
}

TEST_F(TurnsTest, ATurnTooShortIsLoggedOnceAndTheFloorHolds) {
  Write(databank::kLocator, "Korvan turn seconds", "0.0001");
  turns_.Start(t0_, 1);
  EXPECT_EQ(turns_.settings().turn, kShortestTurn);
  for (int beat = 1; beat <= 30; ++beat) {
    turns_.Beat(t0_ + milliseconds(100 * beat));
  }
  // Three seconds of beats: turns 1 to 4, not thirty thousand.
  EXPECT_EQ(turns_.turn(), 4);
  const std::string problem = "\"Korvan turn seconds\" is [0.0001], below";
  const std::string log = Log();
  ASSERT_NE(log.find(problem), std::string::npos) << log;
  EXPECT_EQ(log.find(problem, log.find(problem) + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace demo
