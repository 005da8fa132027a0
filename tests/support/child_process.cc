// Child processes of the tests.
#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

// The step between reads of every poll below.
constexpr std::chrono::milliseconds kPollStep{20};

// Resolving links lets the path be compared with /proc/<pid>/exe. When resolution fails, the path
// is used unchanged.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) == nullptr ? path : buffer;
}

}  // namespace

// The child gets the test's environment minus every variable named in options; names with a value
// are then added back with that value. A nullopt entry thus removes the variable.
ChildProcess::ChildProcess(const std::string& program, const Options& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (options.environment.count(text.substr(0, text.find('='))) == 0) {
      environment.push_back(text);
    }
  }
  for (const auto& [name, value] : options.environment) {
    if (value) environment.push_back(name + "=" + *value);
  }
  // envp and argv point into the `environment` and `arguments` strings, which must outlive the
  // posix_spawn call below.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), options.arguments.begin(),
                   options.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output =
      options.output_file.empty() ? "/dev/null" : options.output_file;
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawn does not search PATH, so `program` must be a path. It returns its error code
  // rather than setting errno.
  int error = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                            argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // A pid of -1 makes the destructor, Signal and AwaitExit skip the process.
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << program << ": " << error;
  }
}

// Only an unreaped process is killed. AwaitExit sets pid_ to -1 once it has reaped, so an exited
// child is never signalled here.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void ChildProcess::Signal(int signal) {
  ASSERT_GT(pid_, 0);
  ASSERT_EQ(::kill(pid_, signal), 0);
}

// WNOHANG lets the loop check for an exit every step instead of blocking past the patience.
std::optional<int> ChildProcess::AwaitExit() {
  if (pid_ <= 0) return std::nullopt;
  const auto give_up = std::chrono::steady_clock::now() + kProcessPatience;
  while (std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  // On timeout pid_ is kept, so the destructor still kills and reaps the process.
  return std::nullopt;
}

// `read` runs at least once per step. When `done` never holds, the last value is returned anyway,
// so the caller must check it.
std::string AwaitText(const std::function<std::string()>& read,
                      const std::function<bool(const std::string&)>& done) {
  std::string value;
  const auto give_up = std::chrono::steady_clock::now() + kProcessPatience;
  while (std::chrono::steady_clock::now() < give_up) {
    value = read();
    if (done(value)) break;
    std::this_thread::sleep_for(kPollStep);
  }
  return value;
}

// readlink writes no terminating NUL, so the length builds the string. A process that has ended
// gives -1 and counts as running nothing.
bool RunsProgram(pid_t pid, const std::string& host_program) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return length > 0 && std::string(buffer, static_cast<std::size_t>(length)) ==
                           RealPath(host_program);
}

void EndStrayProcess(pid_t pid, const std::string& host_program) {
  // Checking the program first keeps a reused pid from being killed when it now runs something
  // else.
  if (pid <= 0 || !RunsProgram(pid, host_program)) return;
  ::kill(pid, SIGKILL);
  // An ended process runs no program, even before its parent reaps it.
  AwaitText([&] { return RunsProgram(pid, host_program) ? "runs" : ""; },
            [](const std::string& value) { return value.empty(); });
}

}  // namespace test_support
