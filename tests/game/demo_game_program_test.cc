// The demo at work as a newcomer sees it, with real processes: the window's
// start runs korvan-turns from the demo world's STATUS databank and goes on
// once it has registered; korvan-turns ends by itself after the window; and
// scripts/run-demo without a display works with drives outside the project
// and leaves no process running.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "child_process.h"
#include "demo/demo_world.h"
#include "demo/game_program.h"
#include "game/captions.h"
#include "game_fixture.h"
#include "text/text.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

constexpr char kStatus[] = "C:\\Temp\\STATUS";

std::string HostText(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads the databanks of a drives folder as another program would.
class Drives {
 public:
  explicit Drives(const std::string& root) {
    platform::HostOptions options;
    options.drives_root = root;
    options.environment = std::map<std::string, std::string>();
    platform_ = std::make_unique<platform::HostPlatform>(std::move(options));
  }
  std::string Value(const std::string& databank, const std::string& key) {
    databank::Store store(*platform_);
    return store.Query(databank, key);
  }
  std::string AwaitValue(const std::string& databank, const std::string& key,
                         const std::string& wanted) {
    return test_support::AwaitText(
        [&] { return Value(databank, key); },
        [&](const std::string& value) { return value == wanted; });
  }
  // Ends a korvan-turns that a failing test may have left running.
  void EndTurns() {
    const std::string pid = Value(kStatus, "Korvan process id");
    if (!pid.empty()) {
      test_support::EndStrayProcess(
          static_cast<pid_t>(text::LeadingNumber(pid)), KORVAN_TURNS);
    }
  }

 private:
  std::unique_ptr<platform::HostPlatform> platform_;
};

class DemoGameProgramTest : public GameTest {
 protected:
  ~DemoGameProgramTest() override {
    for (Drives* drives : {&drives_, &elsewhere_}) drives->EndTurns();
  }

  Drives drives_{drives_root()};
  Drives elsewhere_{root() + "/elsewhere/drives"};
};

TEST_F(DemoGameProgramTest, TheWindowsStartRunsKorvanTurnsAndGoesOnAfterIt) {
  {
    databank::Store store(platform());
    ASSERT_EQ(demo::CreateDemoWorld(store), demo::Outcome::kCreated);
    ASSERT_TRUE(demo::RegisterGameProgram(
        store, platform().ToWindowsPath(KORVAN_TURNS) + ".EXE"));
    std::string moved = "4";  // left over from an earlier game
    store.Set(demo::kDemoPlayer, "Moved", moved);
    std::string seconds = "0.2";
    store.Set(databank::kLocator, "Korvan client gone seconds", seconds);
  }
  test_support::ChildProcess::Options options;
  const std::string picture = root() + "/start.png";
  options.arguments = {"--screenshot", picture};
  options.environment = {{"VEQ_DRIVES", drives_root()},
                         {"VEQ_PROGRAM_DIR", HostFile("C:\\Program")},
                         {"QT_QPA_PLATFORM", "offscreen"}};
  options.output_file = root() + "/window.txt";
  test_support::ChildProcess window(KORVAN_WORLD, options);
  ASSERT_EQ(window.AwaitExit(), 0) << HostText(options.output_file);
  // Nothing to tell (offscreen, the window tells on standard error, under
  // its caption): korvan-turns registered in time. It began a turn before
  // it registered, so the window went on to a fresh turn.
  const std::string output = HostText(options.output_file);
  EXPECT_NE(output.find(picture + "\n"), std::string::npos) << output;
  EXPECT_EQ(output.find(game::kWindowCaption), std::string::npos) << output;
  EXPECT_TRUE(fs::is_regular_file(picture));
  EXPECT_EQ(drives_.Value(demo::kDemoPlayer, "Moved"), "0");
  EXPECT_EQ(drives_.Value(kStatus, "Korvan World running"), "No");
  const std::string path = platform().ToWindowsPath(KORVAN_TURNS) + ".EXE";
  EXPECT_EQ(drives_.Value(kStatus, "Korvan path"), path);
  // The window gone, korvan-turns ends by itself.
  EXPECT_EQ(drives_.AwaitValue(kStatus, "Korvan running", "No"), "No");
  const std::string log = ReadFile("C:\\Program\\korvan-turns.log");
  EXPECT_NE(log.find("| Registered as [Korvan]"), std::string::npos) << log;
  EXPECT_NE(log.find("| Ending: no game window has run for 0.2 seconds"),
            std::string::npos)
      << log;
}

TEST_F(DemoGameProgramTest, RunDemoWithoutADisplayWorksWithDrivesElsewhere) {
  // A copy of the project's script, so that its out/ folder is the test's.
  const std::string project = root() + "/project";
  fs::create_directories(project + "/scripts");
  fs::copy_file(RUN_DEMO, project + "/scripts/run-demo");
  test_support::ChildProcess::Options options;
  options.arguments = {project + "/scripts/run-demo", KORVAN_BUILD_DIR};
  options.environment = {{"VEQ_DRIVES", root() + "/elsewhere/drives"},
                         {"VEQ_PROGRAM_DIR", root()},
                         {"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt}};
  options.output_file = root() + "/run-demo.txt";
  test_support::ChildProcess run_demo("/bin/bash", options);
  ASSERT_EQ(run_demo.AwaitExit(), 0) << HostText(options.output_file);
  const std::string picture = project + "/out/korvan-world.png";
  EXPECT_TRUE(fs::is_regular_file(picture)) << HostText(options.output_file);
  EXPECT_NE(
      HostText(options.output_file)
          .find("run-demo: no display; the window's start is in " + picture),
      std::string::npos);
  // korvan-turns ran, and run-demo ended it before it returned.
  EXPECT_EQ(elsewhere_.Value(kStatus, "Korvan World running"), "No");
  EXPECT_EQ(elsewhere_.Value(kStatus, "Korvan running"), "No");
  const std::string pid = elsewhere_.Value(kStatus, "Korvan process id");
  ASSERT_FALSE(pid.empty());
  EXPECT_FALSE(test_support::RunsProgram(
      static_cast<pid_t>(text::LeadingNumber(pid)), KORVAN_TURNS));
  EXPECT_NE(HostText(root() + "/korvan-turns.log").find("| Ending: SIGTERM"),
            std::string::npos);
}

}  // namespace
}  // namespace game_test
