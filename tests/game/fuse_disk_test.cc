// The window and korvan-turns on the demo world on a FUSE mount whose
// attributes are not cached (every status call reaches the file system's
// own process, as it reaches the server on a network mount) behave as they
// do on a local disk. The mount needs root and /dev/fuse; without them the
// tests say so and are skipped.
#include <signal.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "child_process.h"
#include "demo/demo_world.h"
#include "fuse_mount.h"
#include "game_fixture.h"
#include "text/text.h"

namespace game_test {
namespace {

// A machine of its own in a host folder: its drives and its program's
// directory (C:\Program, for korvan-turns' log).
std::unique_ptr<platform::HostPlatform> MachineAt(const std::string& folder) {
  platform::HostOptions options;
  options.drives_root = folder + "/drives";
  options.program_dir = "C:\\Program";
  options.environment = std::map<std::string, std::string>{};
  auto machine = std::make_unique<platform::HostPlatform>(std::move(options));
  machine->CreateFolder("C:\\Program");
  return machine;
}

// The demo world, a STATUS databank that says a window runs, and turns of
// a second (the shortest), written in the machine folder `folder`.
void WriteDemoWorld(const std::string& folder) {
  std::filesystem::create_directories(folder);
  auto machine = MachineAt(folder);
  {
    databank::Store store(*machine);
    demo::CreateDemoWorld(store);
  }
  machine->Append(databank::kLocator,
                  "STATUS=C:\\Status\\STATUS\r\nKorvan turn seconds=1\r\n");
  machine->CreateFolder("C:\\Status");
  machine->WriteAll("C:\\Status\\STATUS", "Korvan World running=Yes\r\n");
}

// What the window shows.
struct Shown {
  std::vector<std::string> tags;
  std::vector<std::string> panel;
  bool operator==(const Shown&) const = default;
};

class FuseDiskTest : public GameTest {
 protected:
  void SetUp() override {
    const std::string why_not = test_support::FuseMount::WhyNot();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    WriteDemoWorld(root() + "/local");
    WriteDemoWorld(root() + "/fuse-source");
    mount_.emplace(root() + "/fuse-source", root() + "/fuse");
  }
  void TearDown() override { mount_.reset(); }

  Shown Show(game::Window& window) {
    Shown shown;
    for (int k = 0; k < game::kViewCells; ++k) {
      shown.tags.push_back(window.Tag(k));
    }
    auto text = [&](const char* name) {
      return window.findChild<QLabel*>(QString::fromLatin1(name))
          ->text()
          .toStdString();
    };
    shown.panel = {text("lFood"), text("lMoves"),
                   window.findChild<QLineEdit*>(QStringLiteral("yName"))
                       ->text()
                       .toStdString(),
                   window.findChild<QListWidget*>(QStringLiteral("OnLoc"))
                       ->item(0)
                       ->text()
                       .toStdString()};
    return shown;
  }

  // The window's start, a move right and a refresh on the machine in
  // `folder`: what it showed after each, and the player's databank.
  std::vector<Shown> Play(const std::string& folder, std::string& player) {
    auto machine = MachineAt(folder);
    machine->SetInteraction(&interaction_);
    databank::Store store(*machine);
    game::Window window(*machine, store, hooks_);
    window.Load();
    std::vector<Shown> shown = {Show(window)};
    window.findChild<QPushButton*>(QStringLiteral("MoveRight"))->click();
    shown.push_back(Show(window));
    window.findChild<QPushButton*>(QStringLiteral("Refresh"))->click();
    shown.push_back(Show(window));
    player = machine->ReadAll(demo::kDemoPlayer);
    return shown;
  }

  std::optional<test_support::FuseMount> mount_;
};

TEST_F(FuseDiskTest, TheWindowShowsAndWritesWhatItDoesOnALocalDisk) {
  std::string local_player;
  std::string fuse_player;
  const std::vector<Shown> local = Play(root() + "/local", local_player);
  const std::vector<Shown> fuse = Play(root() + "/fuse", fuse_player);
  EXPECT_TRUE(local == fuse);
  EXPECT_EQ(fuse_player, local_player);
  // The move happened: the player stands one column further right.
  EXPECT_NE(local[1].tags, local[0].tags);
  EXPECT_NE(local_player.find("World Y=7"), std::string::npos) << local_player;
  EXPECT_TRUE(interaction_.messages.empty()) << interaction_.messages.front();
}

TEST_F(FuseDiskTest, KorvanTurnsBeginsTurnsAsOnALocalDisk) {
  for (const char* side : {"local", "fuse"}) {
    SCOPED_TRACE(side);
    auto machine = MachineAt(root() + "/" + side);
    {
      databank::Store store(*machine);
      std::string moved = "4";
      store.Set(demo::kDemoPlayer, "Moved", moved);
    }
    test_support::ChildProcess::Options options;
    options.environment = {
        {"VEQ_DRIVES", root() + "/" + side + "/drives"},
        {"VEQ_PROGRAM_DIR", machine->ToHostPath("C:\\Program")}};
    test_support::ChildProcess turns(KORVAN_TURNS, options);
    // Turns of a second: the count goes back to 0, then, once it
    // is set again, back to 0 again at a later turn.
    auto moved = [&] {
      databank::Store fresh(*machine);
      return fresh.Query(demo::kDemoPlayer, "Moved");
    };
    auto is_zero = [](const std::string& value) { return value == "0"; };
    EXPECT_EQ(test_support::AwaitText(moved, is_zero), "0");
    {
      databank::Store store(*machine);
      std::string again = "2";
      store.Set(demo::kDemoPlayer, "Moved", again);
    }
    EXPECT_EQ(test_support::AwaitText(moved, is_zero), "0");
    turns.Signal(SIGTERM);
    EXPECT_EQ(turns.AwaitExit(), 0);
    const std::string log = machine->ReadAll("C:\\Program\\korvan-turns.log");
    EXPECT_NE(log.find("| Turn 1 began: \"Moved\" back to 0 for "
                       "C:\\Korvan\\Ann.plr [4]"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("back to 0 for C:\\Korvan\\Ann.plr [2]"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Problem"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace game_test
