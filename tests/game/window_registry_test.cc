// The window's start and close in the status registry: "Korvan World" runs
// from Load to the close, and the game program "Korvan" is made to run.
#include <sys/stat.h>

#include <QPushButton>
#include <memory>
#include <string>

#include "files/file_access.h"
#include "game/registry_hooks.h"
#include "game_fixture.h"
#include "status/registry.h"

namespace game_test {
namespace {

// This is the status databank that the FileLoc entry STATUS names.
constexpr char kStatus[] = "C:\\Status\\STATUS";

class WindowRegistryTest : public GameTest {
 protected:
  // Each object holds references to those built before it: store, then FileAccess, then Registry,
  // then RegistryHooks, then Window. The construction order therefore cannot change. The silent
  // script exits without ever writing "Korvan running".
  WindowRegistryTest() {
    WriteFixture();
    WriteDatabank("C:\\FileLoc", {"Korvan databanks at=C:\\Korvan",
                                  "STATUS=C:\\Status\\STATUS"});
    MakeFolder("C:\\Status");
    // A program that starts and ends without registering.
    WriteFile("C:\\Bin\\silent", "#!/bin/sh\nexit 0\n");
    // The script needs the execute bit so that it can be started as the Korvan program.
    EXPECT_EQ(::chmod(HostFile("C:\\Bin\\silent").c_str(), 0755), 0);
    store_ = std::make_unique<databank::Store>(platform());
    files_ = std::make_unique<files::FileAccess>(platform(), *store_);
    registry_ =
        std::make_unique<status::Registry>(platform(), *store_, *files_);
    registry_hooks_ = std::make_unique<game::RegistryHooks>(*registry_);
    window_ =
        std::make_unique<game::Window>(platform(), *store_, *registry_hooks_);
  }
  // window_ belongs to the base fixture and would outlive this class's members. Resetting it first
  // destroys the window while the hooks and registry it refers to still exist.
  ~WindowRegistryTest() override { window_.reset(); }

  // A STATUS value as another program reads it.
  std::string Status(const std::string& key) {
    // A new store reads the file from disk rather than relying on this fixture's caches.
    databank::Store fresh(platform());
    return fresh.Query(kStatus, key);
  }

  std::unique_ptr<files::FileAccess> files_;
  std::unique_ptr<status::Registry> registry_;
  std::unique_ptr<game::RegistryHooks> registry_hooks_;
};

TEST_F(WindowRegistryTest, KorvanWorldRunsFromLoadUntilTheWindowCloses) {
  std::string running_while_loading;
  // Only the first value seen while Load processes pending events is kept.
  interaction_.on_pending_events = [&] {
    if (running_while_loading.empty()) {
      running_while_loading = Status("Korvan World running");
    }
  };
  window_->Load();
  EXPECT_EQ(running_while_loading, "Yes");  // before the world was read
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(interaction_.messages.empty());
  EXPECT_EQ(Status("Korvan World running"), "Yes");
  EXPECT_EQ(Status("Korvan World path"), "C:\\Program\\game_tests.EXE");
  EXPECT_EQ(Status("Korvan World Author"), game::kAuthorCredit);
  EXPECT_EQ(Status("Korvan World ID"),
            "VEQ game Korvan -- World traveler v100");

  window_->close();
  // Closing writes "No" but leaves the recorded path unchanged.
  EXPECT_EQ(Status("Korvan World running"), "No");
  EXPECT_EQ(Status("Korvan World path"), "C:\\Program\\game_tests.EXE");
}

TEST_F(WindowRegistryTest, KorvanIsStartedAndWaitedForWhileTheWindowIsHidden) {
  WriteDatabank(kStatus, {"Korvan path=C:\\Bin\\silent", "Korvan running=No"});
  int calls = 0;
  bool hidden_while_waiting = true;
  interaction_.on_pending_events = [&] {
    // For the first 30 pending-event calls the window must stay hidden. At call 30 another store
    // writes "Yes", which lets Load finish and show the world.
    if (++calls <= 30 && window_->isVisible()) hidden_while_waiting = false;
    // Korvan registers a little after its start.
    if (calls == 30) {
      databank::Store other(platform());
      std::string yes = "Yes";
      other.Set(kStatus, "Korvan running", yes);
    }
  };
  window_->Load();
  EXPECT_GE(calls, 30);
  EXPECT_TRUE(hidden_while_waiting);
  EXPECT_TRUE(interaction_.messages.empty());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->Tag(0), "Grass");
}

// Korvan stays at "No", so Load reports one message naming the program and its path. It waits at
// least 30 seconds on the test clock and then loads the world anyway.
TEST_F(WindowRegistryTest, AKorvanThatNeverRegistersIsShownAndLoadingGoesOn) {
  WriteDatabank(kStatus, {"Korvan path=C:\\Bin\\silent", "Korvan running=No"});
  window_->Load();
  ASSERT_EQ(interaction_.messages.size(), 1u);
  EXPECT_NE(interaction_.messages[0].find("[Korvan]"), std::string::npos)
      << interaction_.messages[0];
  EXPECT_NE(interaction_.messages[0].find("[C:\\Bin\\silent]"),
            std::string::npos)
      << interaction_.messages[0];
  EXPECT_GE(clock().slept(), std::chrono::seconds(30));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->Tag(0), "Grass");
  EXPECT_EQ(Status("Korvan World running"), "Yes");
}

TEST_F(WindowRegistryTest, ClosingWhileKorvanStartsWritesNo) {
  WriteDatabank(kStatus, {"Korvan path=C:\\Bin\\silent", "Korvan running=No"});
  int calls = 0;
  interaction_.on_pending_events = [&] {
    ++calls;
    // The window is closed at call 5, before Korvan registers at call 10. Load must then end
    // unloaded and write "No".
    if (calls == 5) window_->close();
    if (calls == 10) {
      databank::Store other(platform());
      std::string yes = "Yes";
      other.Set(kStatus, "Korvan running", yes);
    }
  };
  window_->Load();
  EXPECT_TRUE(window_->unloaded());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(Status("Korvan World running"), "No");
}

}  // namespace
}  // namespace game_test
