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
#include "no_flush_platform.h"

namespace crash_test {
namespace {

using test_support::FsImage;

// What a child process ends with when it was stopped, and when it was not.
constexpr int kStoppedStatus = 42;
constexpr int kFinishedStatus = 0;

enum class Stop { kThrow, kExit };

// Counts the platform calls of a write and stops it at the nth: by throwing
// a platform error, or by ending the process at once (no destructor, no
// cleanup), as a kill between two system calls would. Nothing is flushed to
// the disk: a kill does not depend on it.
class StoppingPlatform final : public test_support::NoFlushPlatform {
 public:
  StoppingPlatform(platform::Platform& target, int stop_at, Stop how)
      : NoFlushPlatform(target), stop_at_(stop_at), how_(how) {}

  int calls() const { return calls_; }
  bool fired() const { return fired_; }

  void Step() {
    if (++calls_ != stop_at_) return;
    fired_ = true;
    if (how_ == Stop::kExit) ::_exit(kStoppedStatus);
    throw platform::Error("stopped at call " + std::to_string(calls_));
  }

  platform::FileStatus Stat(const std::string& path) override {
    Step();
    return NoFlushPlatform::Stat(path);
  }
  std::optional<std::string> ListedName(const std::string& path) override {
    Step();
    return NoFlushPlatform::ListedName(path);
  }
  std::string ReadAll(const std::string& path) override {
    Step();
    return NoFlushPlatform::ReadAll(path);
  }
  void Append(const std::string& path, const std::string& bytes) override {
    Step();
    NoFlushPlatform::Append(path, bytes);
  }
  void WriteAll(const std::string& path, const std::string& bytes) override {
    Step();
    NoFlushPlatform::WriteAll(path, bytes);
  }
  std::string ReadBytes(const std::string& path, std::int64_t offset,
                        std::int64_t count) override {
    Step();
    return NoFlushPlatform::ReadBytes(path, offset, count);
  }
  void Rename(const std::string& from, const std::string& to) override {
    Step();
    NoFlushPlatform::Rename(from, to);
  }
  void Delete(const std::string& path) override {
    Step();
    NoFlushPlatform::Delete(path);
  }
  void SyncFolder(const std::string& path) override {
    Step();
    NoFlushPlatform::SyncFolder(path);
  }
  std::vector<std::string> ListFolder(const std::string& path) override {
    Step();
    return NoFlushPlatform::ListFolder(path);
  }
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create) override {
    Step();
    return NoFlushPlatform::OpenLocked(path, mode, create);
  }
  std::unique_ptr<platform::OpenFile> CreateBeside(
      platform::OpenFile& beside, const std::string& name) override {
    Step();
    return NoFlushPlatform::CreateBeside(beside, name);
  }
  void DeleteBeside(platform::OpenFile& beside,
                    const std::string& name) override {
    Step();
    NoFlushPlatform::DeleteBeside(beside, name);
  }
  void Replace(platform::OpenFile& target,
               platform::OpenFile& replacement) override {
    Step();
    NoFlushPlatform::Replace(target, replacement);
  }
  std::unique_ptr<platform::OpenFile> LinkOrCopy(
      platform::OpenFile& file, const std::string& to) override {
    Step();
    return NoFlushPlatform::LinkOrCopy(file, to);
  }
  bool InUse(const std::string& path) override {
    Step();
    return NoFlushPlatform::InUse(path);
  }

 protected:
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override {
    class StoppingFile final : public platform::OpenFileWrapper {
     public:
      StoppingFile(std::unique_ptr<platform::OpenFile> inner,
                   StoppingPlatform& owner)
          : OpenFileWrapper(std::move(inner)), owner_(owner) {}
      platform::FileStatus Status() override {
        owner_.Step();
        return OpenFileWrapper::Status();
      }
      std::string Read(std::int64_t offset, std::int64_t count) override {
        owner_.Step();
        return OpenFileWrapper::Read(offset, count);
      }
      void Write(std::int64_t offset, const std::string& bytes) override {
        owner_.Step();
        OpenFileWrapper::Write(offset, bytes);
      }
      void Append(const std::string& bytes) override {
        owner_.Step();
        OpenFileWrapper::Append(bytes);
      }
      void Truncate(std::int64_t length) override {
        owner_.Step();
        OpenFileWrapper::Truncate(length);
      }
      void SetModified(std::int64_t modified_ns) override {
        owner_.Step();
        OpenFileWrapper::SetModified(modified_ns);
      }
      void Sync() override {
        owner_.Step();
        OpenFileWrapper::Sync();
      }
      void SyncFolder() override {
        owner_.Step();
        OpenFileWrapper::SyncFolder();
      }

     private:
      StoppingPlatform& owner_;
    };
    return std::make_unique<StoppingFile>(
        NoFlushPlatform::WrapOpenFile(std::move(file)), *this);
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
