// Starting programs: directly, without a shell or arguments, detached from
// this process so that it neither waits for them nor leaves zombies.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/host_platform.h"
#include "text/text.h"

extern char** environ;

namespace platform {

namespace {

constexpr const char* kStartOperation = "cannot start";

bool IsRegularFile(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes an error number to the reporting pipe; only async-signal-safe calls
// from here on, as the process may have other threads.
[[noreturn]] void ReportAndExit(int pipe_fd, int error_number) {
  ssize_t ignored = ::write(pipe_fd, &error_number, sizeof error_number);
  (void)ignored;
  ::_exit(127);
}

// Runs in the first child: a new session, standard streams on /dev/null, and
// a second fork so that init adopts the program.
[[noreturn]] void StartDetached(const char* path, char* const argv[],
                                char* const envp[], int pipe_fd) {
  if (::setsid() < 0) ReportAndExit(pipe_fd, errno);
  int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd < 0) ReportAndExit(pipe_fd, errno);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::dup2(null_fd, fd) < 0) ReportAndExit(pipe_fd, errno);
  }
  if (null_fd > 2) ::close(null_fd);
  pid_t grandchild = ::fork();
  if (grandchild < 0) ReportAndExit(pipe_fd, errno);
  if (grandchild > 0) ::_exit(0);
  ::execve(path, argv, envp);
  ReportAndExit(pipe_fd, errno);
}

}  // namespace

void HostPlatform::StartProgram(const std::string& path, int show_code) {
  // The show-window code has no meaning for a host program; it is accepted
  // and left unused.
  (void)show_code;
  Resolved program = Resolve(path);
  std::string host = program.host.host_path;
  if (!IsRegularFile(host) && text::EndsWith(text::UpperCase(path), ".EXE")) {
    Resolved bare = Resolve(path.substr(0, path.size() - 4));
    if (IsRegularFile(bare.host.host_path)) {
      program = bare;
      host = bare.host.host_path;
    }
  }
  if (!IsRegularFile(host)) {
    struct stat st;
    int error_number = ::stat(host.c_str(), &st) != 0 ? errno : EISDIR;
    throw ErrnoError(kStartOperation, program.windows, error_number);
  }
  if (::access(host.c_str(), X_OK) != 0) {
    throw Error(kStartOperation, program.windows, "not an executable program");
  }

  // Everything the children need is prepared before the fork. The program
  // shares our drives, whichever way we found them.
  std::vector<std::string> environment;
  const std::string drives_key = "VEQ_DRIVES=";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!text::StartsWith(*entry, drives_key)) environment.push_back(*entry);
  }
  environment.push_back(drives_key + drives_root());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {host.data(), nullptr};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    throw ErrnoError(kStartOperation, program.windows, errno);
  }
  pid_t child = ::fork();
  if (child < 0) {
    int error_number = errno;
    ::close(report[0]);
    ::close(report[1]);
    throw ErrnoError(kStartOperation, program.windows, error_number);
  }
  if (child == 0) {
    ::close(report[0]);
    StartDetached(host.c_str(), argv.data(), envp.data(), report[1]);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without a word when the program's image has replaced
  // the child (close-on-exec); otherwise it carries the reason.
  int error_number = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &error_number, sizeof error_number);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == sizeof error_number) {
    throw ErrnoError(kStartOperation, program.windows, error_number);
  }
}

}  // namespace platform
