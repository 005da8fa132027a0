// Programs run as real processes by the tests: a child of the test with an
// environment of the test's choosing, polls on the real clock for what the
// processes write, and the end of processes that a program under test
// started, so that no test leaves a process behind.
#ifndef KORVAN_TEST_SUPPORT_CHILD_PROCESS_H_
#define KORVAN_TEST_SUPPORT_CHILD_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// How long the polls below wait at most: far more than any of the programs
// needs, so a slow machine (or a sanitizer build) never fails a test.
inline constexpr std::chrono::seconds kProcessPatience{60};

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> arguments;
    // Replaces (a value) or removes (nullopt) variables of the test's own
    // environment.
    std::map<std::string, std::optional<std::string>> environment;
    // Host file that takes standard output and error; empty: /dev/null.
    std::string output_file;
  };

  // Starts `program` (a host path); a failure to start fails the test.
  ChildProcess(const std::string& program, const Options& options);
  // Kills (SIGKILL) and reaps the process when it has not ended.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal);
  // The exit status once the process has ended (-1 when a signal ended it),
  // or nullopt when it has not ended within kProcessPatience.
  std::optional<int> AwaitExit();

 private:
  pid_t pid_ = -1;
};

// Reads `read` every 20 ms until `done` holds for its value or
// kProcessPatience has passed; gives the last value read. Programs write
// keys one after the other and a rewrite leaves a databank missing for a
// moment, so one reading proves nothing.
std::string AwaitText(const std::function<std::string()>& read,
                      const std::function<bool(const std::string&)>& done);

// Whether process `pid` runs the executable at `host_program`.
bool RunsProgram(pid_t pid, const std::string& host_program);

// Ends process `pid` (not a child of the test: one that a program under
// test started) when it runs `host_program`: SIGKILL, then a wait until it
// runs no program.
void EndStrayProcess(pid_t pid, const std::string& host_program);

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_CHILD_PROCESS_H_
