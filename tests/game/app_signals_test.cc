// korvan-world as a real process: it registers "Korvan World" while its
// window is open, and a session's end (SIGTERM, SIGINT, SIGHUP) closes the
// window as the player would, so the registry then says "No". Arguments it
// does not know are named and ignored.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "game_fixture.h"
#include "stopped_holder.h"
#include "text/text.h"

extern char** environ;

namespace game_test {
namespace {

constexpr char kStatus[] = "C:\\Status\\STATUS";

class AppSignalsTest : public GameTest {
 protected:
  AppSignalsTest() {
    WriteFixture();
    WriteDatabank("C:\\FileLoc", {"Korvan databanks at=C:\\Korvan",
                                  "STATUS=C:\\Status\\STATUS"});
    MakeFolder("C:\\Status");
  }
  ~AppSignalsTest() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts korvan-world on this machine's drives with `arguments`, offscreen
  // unless `qt_platform` is false (no platform asked for by the environment,
  // no display). Its standard error goes to the file `stderr_path` if given.
  void StartClient(const std::vector<std::string>& arguments = {},
                   bool qt_platform = true, const std::string& stderr_path = "",
                   const std::vector<std::string>& variables = {}) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string variable = *entry;
      if (variable.starts_with("QT_QPA_PLATFORM=") ||
          variable.starts_with("DISPLAY=") ||
          variable.starts_with("WAYLAND_DISPLAY=")) {
        continue;
      }
      environment.push_back(variable);
    }
    environment.push_back("VEQ_DRIVES=" + drives_root());
    environment.push_back("VEQ_PROGRAM_DIR=" + drives_root() + "/c/Program");
    if (qt_platform) environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = KORVAN_WORLD;
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!stderr_path.empty()) {
      ::posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                                argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
  }

  // A key of the client's registration, polled on the real clock (a real
  // process is what is waited for) until `done` holds or 30 s have passed.
  // The registration writes its keys one after the other, and a rewrite
  // leaves the databank missing for a moment, so one reading proves nothing.
  template <typename Done>
  std::string AwaitValue(const std::string& key, Done done) {
    std::string value;
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      databank::Store fresh(platform());
      value = fresh.Query(kStatus, key);
      if (done(value)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return value;
  }

  std::string AwaitRunning(const std::string& wanted) {
    return AwaitValue("Korvan World running", [&](const std::string& value) {
      return value == wanted;
    });
  }

  // Waits for the client to end and gives its exit status (-1: killed).
  int AwaitExit() {
    int status = 0;
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "korvan-world did not end";
    return -1;
  }

  // Whether the client has the file at `windows_path` open: it does while
  // it waits for the file's lock.
  bool HasOpen(const std::string& windows_path) {
    struct stat wanted;
    if (::stat(HostFile(windows_path).c_str(), &wanted) != 0) return false;
    const std::string folder = "/proc/" + std::to_string(pid_) + "/fd";
    for (int fd = 0; fd < 1024; ++fd) {
      struct stat st;
      if (::stat((folder + "/" + std::to_string(fd)).c_str(), &st) == 0 &&
          st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino) {
        return true;
      }
    }
    return false;
  }

  std::string ReadHostFile(const std::string& host_path) {
    std::ifstream in(host_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  pid_t pid_ = -1;
};

TEST_F(AppSignalsTest, EachSessionEndSignalClosesTheWindowAndWritesNo) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    StartClient();
    ASSERT_EQ(AwaitRunning("Yes"), "Yes");
    auto is_client_path = [](const std::string& value) {
      return text::EndsWith(value, "\\korvan-world.EXE");
    };
    EXPECT_TRUE(
        is_client_path(AwaitValue("Korvan World path", is_client_path)));
    ASSERT_EQ(::kill(pid_, signal), 0);
    EXPECT_EQ(AwaitExit(), 0);
    EXPECT_EQ(AwaitRunning("No"), "No");
  }
}

TEST_F(AppSignalsTest, UnknownArgumentsAreNamedAndIgnored) {
  // As a launcher may start it: arguments of its own, Qt's "-platform"
  // instead of the environment, and the screenshot option among them.
  std::string png = root() + "/window.png";
  std::string errors = root() + "/stderr.txt";
  StartClient({"--fullscreen-please", "-platform", "offscreen", "%U",
               "--screenshot", png, "file:///tmp/x"},
              /*qt_platform=*/false, errors);
  EXPECT_EQ(AwaitExit(), 0);
  QImage image(QString::fromStdString(png));
  EXPECT_EQ(image.size(), QSize(553, 345));
  std::ifstream in(errors);
  std::stringstream told;
  told << in.rdbuf();
  EXPECT_NE(told.str().find("ignored the arguments \"--fullscreen-please\" "
                            "\"%U\" \"file:///tmp/x\""),
            std::string::npos)
      << told.str();
  EXPECT_EQ(told.str().find("offscreen"), std::string::npos) << told.str();
  EXPECT_EQ(AwaitRunning("No"), "No");  // it ran and closed as usual
}

// A program that holds the player's databank locked and is stopped: the
// window tells it after the bound, as it tells other databank errors, and
// stays a window that a session's end closes; nothing of the holder's is
// lost once it goes on.
TEST_F(AppSignalsTest, AStalledDatabankIsToldAfterTheBoundAndTheWindowStays) {
  const std::string before = ReadFile(kPlayer);
  test_support::StoppedHolder holder(drives_root(), kPlayer);
  const std::string errors = root() + "/stderr.txt";
  StartClient({}, true, errors, {"VEQ_LOCK_WAIT=1"});
  const std::string holder_text =
      "still locked by process " + std::to_string(holder.pid());
  const std::string told = test_support::AwaitText(
      [&] { return ReadHostFile(errors); },
      [&](const std::string& text) {
        return text.find(holder_text) != std::string::npos;
      });
  EXPECT_NE(told.find("Korvan could not finish loading the world."),
            std::string::npos)
      << told;
  EXPECT_NE(told.find(std::string("cannot lock ") + kPlayer), std::string::npos)
      << told;
  EXPECT_EQ(AwaitRunning("Yes"), "Yes");
  EXPECT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0) << "the window ended";
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(AwaitExit(), 0);
  EXPECT_EQ(AwaitRunning("No"), "No");
  ASSERT_TRUE(holder.Resume());
  EXPECT_EQ(ReadFile(kPlayer), before + test_support::StoppedHolder::kLine);
}

// While the window waits for a databank (far longer a bound than the test
// waits), a session's end ends it at once.
TEST_F(AppSignalsTest, WhileItWaitsForADatabankASessionEndEndsIt) {
  test_support::StoppedHolder holder(drives_root(), kPlayer);
  StartClient({}, true, "", {"VEQ_LOCK_WAIT=3600"});
  const std::string waiting = test_support::AwaitText(
      [&] { return HasOpen(kPlayer) ? std::string("waiting") : ""; },
      [](const std::string& text) { return !text.empty(); });
  ASSERT_EQ(waiting, "waiting") << "it never opened the player's databank";
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(AwaitExit(), 0);
  EXPECT_EQ(AwaitRunning("No"), "No");
  EXPECT_TRUE(holder.Resume());
}

}  // namespace
}  // namespace game_test
