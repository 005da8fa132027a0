// Two computers play one world on a share: each runs its korvan-turns, as
// each window's start would, and exactly one of them runs the turns of the
// world while the other follows; turns come one at a time, each giving
// every player of the world its moves again; when the leader's computer
// goes away (its korvan-turns killed, so its turn lock stands still), the
// follower takes the turns over with the next turn's number. A window on
// each computer plays its own player and shows the other's moves by itself.
#include "playing_together.h"

#include <signal.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "databank/store.h"
#include "files/file_access.h"
#include "game/registry_hooks.h"
#include "game/window.h"
#include "status/registry.h"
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

// One computer's window: its platform and modules over its drives, and the
// registry's hooks, as korvan-world builds them.
class Window {
 public:
  explicit Window(PlayingComputer& computer)
      : platform_(computer.Platform()),
        store_(*platform_),
        files_(*platform_, store_),
        registry_(*platform_, store_, files_),
        hooks_(registry_),
        window_(std::make_unique<game::Window>(*platform_, store_, hooks_)) {
    platform_->SetInteraction(&interaction_);
    window_->Load();
  }
  ~Window() {
    window_->close();
    window_.reset();
    platform_->SetInteraction(nullptr);
  }
  game::Window& window() { return *window_; }
  void Click(const char* button) {
    QTest::mouseClick(
        window_->findChild<QPushButton*>(QString::fromLatin1(button)),
        Qt::LeftButton);
  }
  QString MovesLeft() {
    return window_->findChild<QLabel*>(QStringLiteral("lMoves"))->text();
  }
  const std::vector<std::string>& messages() const {
    return interaction_.messages;
  }

 private:
  struct Recording final : public platform::Interaction {
    void MessageBox(const std::string&, const std::string& text) override {
      messages.push_back(text);
    }
    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
    std::vector<std::string> messages;
  };
  Recording interaction_;
  std::unique_ptr<platform::HostPlatform> platform_;
  databank::Store store_;
  files::FileAccess files_;
  status::Registry registry_;
  game::RegistryHooks hooks_;
  std::unique_ptr<game::Window> window_;
};

// Runs the event loop until `done` holds; false after a time-out that only
// fails a hang.
bool AwaitWindows(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 60000) return false;
    QTest::qWait(10);
  }
  return true;
}

// Cells are numbered row by row, 12 to a row, the view at the world's top
// left: Ann starts at row 5, column 6 (cell 65), Bob at row 4, column 5
// (cell 52), both on Grass.
TEST_F(PlayingTogether, EachWindowPlaysItsPlayerAndSeesTheOtherMove) {
  ShareAndJoin();
  // Each computer's korvan-turns, running before its window starts, as the
  // window's start makes sure.
  auto ann_turns = ann().StartTurns();
  auto bob_turns = bob().StartTurns();
  for (PlayingComputer* computer : {&ann(), &bob()}) {
    ASSERT_EQ(test_support::AwaitText(
                  [&] {
                    return computer->Value("C:\\Temp\\STATUS",
                                           "Korvan running");
                  },
                  [](const std::string& running) { return running == "Yes"; }),
              "Yes");
  }
  Window ann_window(ann());
  Window bob_window(bob());
  const std::string ann_tag = "Ann the human in a/the grass";
  const std::string bob_tag = "Bob the human in a/the grass";
  EXPECT_EQ(ann_window.window().Tag(65), ann_tag);
  EXPECT_EQ(ann_window.window().Tag(52), bob_tag);
  EXPECT_EQ(bob_window.window().Tag(52), bob_tag);
  EXPECT_EQ(bob_window.window().Tag(65), ann_tag);
  EXPECT_NE(ann_window.window().WorldIcon(65)->pixmap().toImage(),
            ann_window.window().WorldIcon(52)->pixmap().toImage())
      << "each player's own picture differs from the others'";

  // Ann moves right; Bob's window shows her at her new cell by itself.
  auto moved = std::chrono::steady_clock::now();
  ann_window.Click("MoveRight");
  EXPECT_TRUE(AwaitWindows([&] {
    return bob_window.window().Tag(66) == ann_tag &&
           bob_window.window().Tag(65) == "Grass";
  }));
  const auto seen_by_bob = std::chrono::steady_clock::now() - moved;
  // Bob moves down, onto row 5; Ann's window shows him.
  moved = std::chrono::steady_clock::now();
  bob_window.Click("MoveDown");
  EXPECT_TRUE(AwaitWindows([&] {
    return ann_window.window().Tag(64) == bob_tag &&
           ann_window.window().Tag(52) == "Grass";
  }));
  const auto seen_by_ann = std::chrono::steady_clock::now() - moved;
  EXPECT_EQ(ann_window.window().Tag(66), ann_tag);
  EXPECT_EQ(bob_window.window().Tag(64), bob_tag);
  std::cout
      << "A move showed in the other window after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(seen_by_bob)
             .count()
      << " and "
      << std::chrono::duration_cast<std::chrono::milliseconds>(seen_by_ann)
             .count()
      << " ms (" << (mounted() ? "two FUSE mounts" : "one folder") << ").\n";

  // The turns of the one program that runs them give both players their
  // moves back (a horse: 6).
  EXPECT_TRUE(AwaitWindows([&] {
    return ann_window.MovesLeft() == "6" && bob_window.MovesLeft() == "6";
  }));
  const bool ann_leads =
      text::Contains(ann().TurnsLog(), "| Runs the turns of the world");
  const bool bob_leads =
      text::Contains(bob().TurnsLog(), "| Runs the turns of the world");
  EXPECT_NE(ann_leads, bob_leads) << ann().TurnsLog() << bob().TurnsLog();
  EXPECT_TRUE(ann_window.messages().empty()) << ann_window.messages().front();
  EXPECT_TRUE(bob_window.messages().empty()) << bob_window.messages().front();
}

}  // namespace
}  // namespace shared_test
