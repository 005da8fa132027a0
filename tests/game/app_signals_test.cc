// korvan-world as a real process: it registers "Korvan World" while its
// window is open, and a session's end (SIGTERM, SIGINT, SIGHUP) closes the
// window as the player would, so the registry then says "No".
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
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

  // Starts korvan-world on this machine's drives, offscreen.
  void StartClient() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      environment.push_back(*entry);
    }
    environment.push_back("VEQ_DRIVES=" + drives_root());
    environment.push_back("VEQ_PROGRAM_DIR=" + drives_root() + "/c/Program");
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = KORVAN_WORLD;
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv,
                            envp.data()),
              0);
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

}  // namespace
}  // namespace game_test
