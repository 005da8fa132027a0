// Every write kind stopped at every one of its platform calls in turn, by
// the death of its process there (a kill: every call before done, none
// after) and by an error, leaves its own data old or new, everything else
// unchanged, and a state from which the next write carries on at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "crash_scenarios.h"
#include "fs_image.h"
#include "stepping_platform.h"

namespace crash_test {
namespace {

using test_support::FsImage;

// What a child process ends with when it was stopped, and when it was not.
constexpr int kStoppedStatus = 42;
constexpr int kFinishedStatus = 0;

enum class Stop { kThrow, kExit };

// Counts the platform calls of a write and stops it at the nth: by throwing
// a platform error, or by ending the process at once (no destructor, no
// cleanup), as a kill between two system calls would.
class StoppingPlatform final : public test_support::SteppingPlatform {
 public:
  StoppingPlatform(platform::Platform& target, int stop_at, Stop how)
      : SteppingPlatform(target), stop_at_(stop_at), how_(how) {}

  int calls() const { return calls_; }
  bool fired() const { return fired_; }

  void Step() override {
    if (++calls_ != stop_at_) return;
    fired_ = true;
    if (how_ == Stop::kExit) ::_exit(kStoppedStatus);
    throw platform::Error("stopped at call " + std::to_string(calls_));
  }

 private:
  int calls_ = 0;
  int stop_at_;
  Stop how_;
  bool fired_ = false;
};

class CrashKillsTest : public CrashMachine {
 protected:
  // Runs the write with the platform armed to stop it at its nth call
  // (never, for n < 1); gives the number of calls the write made.
  int Run(const Scenario& scenario, int n, Stop how) {
    StoppingPlatform stopping(platform(), n, how);
    try {
      Modules m(stopping);
      scenario.write(m);
    } catch (const platform::Error&) {
      if (!stopping.fired()) throw;
    }
    return stopping.calls();
  }

  void StopEachCall(const Scenario& scenario, Stop how) {
    PrepareFiles(*this, scenario);
    const FsImage before = FsImage::Take(root());
    const int calls = Run(scenario, 0, how);
    ASSERT_GT(calls, 0) << scenario.name;
    const FsImage after = FsImage::Take(root());
    StateChecker checker(*this, scenario, before, after);
    // A stop before a call that changes nothing leaves what the stop before
    // it left: each state is checked once.
    std::set<std::string> checked;
    for (int n = 1; n <= calls; ++n) {
      const std::string context =
          scenario.name +
          (how == Stop::kThrow ? ", error at call " : ", killed at call ") +
          std::to_string(n) + " of " + std::to_string(calls);
      before.Put(root());
      if (how == Stop::kThrow) {
        Run(scenario, n, how);
      } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          Run(scenario, n, how);
          ::_exit(kFinishedStatus);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << context;
        EXPECT_TRUE(WEXITSTATUS(status) == kStoppedStatus ||
                    WEXITSTATUS(status) == kFinishedStatus)
            << context;
      }
      if (!checked.insert(FsImage::Take(root()).Key()).second) continue;
      const Verdict verdict = checker.Check();
      EXPECT_TRUE(verdict.ok()) << context << ":\n" << verdict.detail;
    }
  }
};

TEST_F(CrashKillsTest, AWriteKilledAtAnyCallLeavesItsDataOldOrNew) {
  for (const Scenario& scenario : Scenarios()) {
    StopEachCall(scenario, Stop::kExit);
  }
}

TEST_F(CrashKillsTest, AWriteStoppedByAnErrorAtAnyCallLeavesItsDataOldOrNew) {
  for (const Scenario& scenario : Scenarios()) {
    StopEachCall(scenario, Stop::kThrow);
  }
}

}  // namespace
}  // namespace crash_test
