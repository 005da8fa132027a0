// The stopped holder: a child that takes a lock and stops.
#include "stopped_holder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "platform/posix/host_platform.h"

namespace test_support {

namespace {

// These are the child's exit codes: 0 once the line is appended, and 3 when anything before that
// threw.
constexpr int kWrote = 0;
constexpr int kFailed = 3;

// _exit ends the forked child without running the test process's exit handlers or flushing its
// copied buffers a second time.
[[noreturn]] void Hold(const std::string& drives_root,
                       const std::string& windows_path) {
  int status = kFailed;
  try {
    platform::HostOptions options;
    options.drives_root = drives_root;
    options.environment.emplace();
    platform::HostPlatform host(options);
    std::unique_ptr<platform::OpenFile> file =
        host.OpenLocked(windows_path, platform::LockMode::kExclusive, true);
    ::raise(SIGSTOP);
    file->Append(StoppedHolder::kLine);
    status = kWrote;
  } catch (...) {
  }
  ::_exit(status);
}

}  // namespace

StoppedHolder::StoppedHolder(const std::string& drives_root,
                             const std::string& windows_path) {
  pid_ = ::fork();
  if (pid_ == 0) Hold(drives_root, windows_path);
  if (pid_ < 0) {
    ADD_FAILURE() << "cannot fork the holder";
    return;
  }
  int status = 0;
  // WUNTRACED reports the stop; a child that exited instead, for instance because the lock failed,
  // is reaped here, and pid_ is cleared so nothing signals it later.
  if (::waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) {
    ADD_FAILURE() << "the holder did not stop holding " << windows_path;
    pid_ = -1;
  }
}

StoppedHolder::~StoppedHolder() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::kill(pid_, SIGCONT);
  ::waitpid(pid_, nullptr, 0);
}

bool StoppedHolder::Resume() {
  if (pid_ <= 0) return false;
  ::kill(pid_, SIGCONT);
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + kProcessPatience;
  while (std::chrono::steady_clock::now() < give_up) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once the child is reaped, pid_ is cleared so the destructor sends no signal to a pid the
      // system may reuse; on timeout it stays set for the destructor to kill.
      pid_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == kWrote;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the holder did not end after SIGCONT";
  return false;
}

}  // namespace test_support
