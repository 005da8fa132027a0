// Two computers play one world on a share: each runs its korvan-turns, as
// each window's start would, and exactly one of them runs the turns of the
// world while the other follows; turns come one at a time, each giving
// every player of the world its moves again; when the leader's computer
// goes away (its korvan-turns killed, so its turn lock stands still), the
// follower takes the turns over with the next turn's number.
#include "playing_together.h"

#include <signal.h>

#include <chrono>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "databank/store.h"
#include "text/text.h"

namespace shared_test {
namespace {

// The numbers of the turns a log tells, in its order.
std::vector<int> TurnsIn(const std::string& log) {
  static const std::regex kTurn("\\| Turn ([0-9]+) began[:,]");
  std::vector<int> turns;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), kTurn);
       it != std::sregex_iterator(); ++it) {
    turns.push_back(std::stoi((*it)[1]));
  }
  return turns;
}

TEST_F(PlayingTogether, OneComputerRunsTheTurnsAndTheOtherTakesThemOver) {
  ShareAndJoin();
  auto ann_turns = ann().StartTurns();
  // Ann's program runs the turns before Bob's starts.
  test_support::AwaitText([&] { return ann().TurnsLog(); },
                          [](const std::string& log) {
                            return text::Contains(log, "| Turn 1 began");
                          });
  auto bob_turns = bob().StartTurns();
  const std::string follows = "| Follows: korvan-turns process " +
                              std::to_string(ann_turns->pid()) +
                              " on computer ANN runs the turns of the world "
                              "in [S:\\Korvan].";
  EXPECT_TRUE(text::Contains(
      test_support::AwaitText(
          [&] { return bob().TurnsLog(); },
          [&](const std::string& log) { return text::Contains(log, follows); }),
      follows))
      << bob().TurnsLog();

  // Both players move; the next turn gives both their moves back.
  for (PlayingComputer* computer : {&ann(), &bob()}) {
    const std::string player = "S:\\Korvan\\" + computer->name() + ".plr";
    std::unique_ptr<platform::HostPlatform> host = computer->Platform();
    databank::Store store(*host);
    std::string moved = "4";
    store.Set(player, "Moved", moved);
  }
  for (const char* player : {"Ann", "Bob"}) {
    const std::string databank = std::string("S:\\Korvan\\") + player + ".plr";
    EXPECT_EQ(test_support::AwaitText(
                  [&] { return ann().Value(databank, "Moved"); },
                  [](const std::string& moved) { return moved == "0"; }),
              "0")
        << player;
  }
  // A few turns more: one program begins them, one after the other.
  const std::vector<int> before = TurnsIn(ann().TurnsLog());
  ASSERT_FALSE(before.empty());
  test_support::AwaitText([&] { return ann().TurnsLog(); },
                          [&](const std::string& log) {
                            return TurnsIn(log).size() >= before.size() + 3;
                          });
  const std::vector<int> leader = TurnsIn(ann().TurnsLog());
  for (std::size_t i = 0; i < leader.size(); ++i) {
    EXPECT_EQ(leader[i], static_cast<int>(i) + 1) << ann().TurnsLog();
  }
  EXPECT_TRUE(TurnsIn(bob().TurnsLog()).empty()) << bob().TurnsLog();

  // Ann's computer goes away.
  const pid_t leader_pid = ann_turns->pid();
  ann_turns->Signal(SIGKILL);
  ann_turns->AwaitExit();
  const int last = TurnsIn(ann().TurnsLog()).back();
  const auto killed = std::chrono::steady_clock::now();
  const std::string taken = test_support::AwaitText(
      [&] { return bob().TurnsLog(); },
      [](const std::string& log) { return !TurnsIn(log).empty(); });
  const auto waited = std::chrono::steady_clock::now() - killed;
  ASSERT_FALSE(TurnsIn(taken).empty()) << taken;
  EXPECT_EQ(TurnsIn(taken).front(), last + 1) << taken;
  EXPECT_TRUE(
      text::Contains(taken,
                     "| Took the turns of the world in [S:\\Korvan] over from "
                     "korvan-turns process " +
                         std::to_string(leader_pid) + " on computer ANN"))
      << taken;
  // The world keeps the turn's number where the next leader finds it.
  EXPECT_GE(std::stoi("0" + ann().Value("S:\\Korvan\\Turns", "Turn")),
            last + 1);
  std::cout
      << "The turns passed to the follower "
      << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
      << " ms after the leader was killed ("
      << (mounted() ? "two FUSE mounts" : "one folder") << ").\n";
}

}  // namespace
}  // namespace shared_test
