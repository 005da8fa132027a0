// Lock files: which mounts need them, the file itself (who holds it, its
// take-over when the holder is gone, never while it is shown alive), the
// calls tried again while an SMB server reports a file busy, and the error
// of a file system that supports neither.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "fuse_mount.h"
#include "platform/busy_retry.h"
#include "platform/error.h"
#include "platform/lock_file.h"
#include "platform/posix/mount_locking.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(MountLocking, JudgesEachFileSystemByItsTypeAndOptions) {
  struct Case {
    const char* type;
    const char* options;
    bool network_number;
    Locking expected;
  };
  const Case cases[] = {
      {"ext4", "rw,relatime", false, Locking::kKernelLocks},
      {"tmpfs", "rw", false, Locking::kKernelLocks},
      {"nfs4", "rw,vers=4.2,hard,local_lock=none", true, Locking::kKernelLocks},
      {"nfs", "rw,vers=3,nolock,local_lock=all", true, Locking::kLockFiles},
      {"nfs4", "rw,vers=4.2,local_lock=posix", true, Locking::kLockFiles},
      {"nfs4", "rw,vers=4.2,local_lock=flock", true, Locking::kKernelLocks},
      {"cifs", "rw,vers=3.1.1,cache=strict", true, Locking::kKernelLocks},
      {"cifs", "rw,vers=3.1.1,nobrl", true, Locking::kLockFiles},
      {"smb3", "rw,nobrl", true, Locking::kLockFiles},
      {"9p", "rw,version=9p2000.L", true, Locking::kKernelLocks},
      {"9p", "rw,version=9p2000.u", true, Locking::kLockFiles},
      {"ceph", "rw", true, Locking::kKernelLocks},
      {"fuse.glusterfs", "rw", false, Locking::kKernelLocks},
      {"fuse.sshfs", "rw,user_id=0", false, Locking::kLockFiles},
      {"fuse.smbnetfs", "rw", false, Locking::kLockFiles},
      {"fuse", "rw,user_id=0,default_permissions", false, Locking::kLockFiles},
      {"fuseblk", "rw,user_id=0", false, Locking::kKernelLocks},
      {"fuse.gvfsd-fuse", "rw", false, Locking::kNone},
      {"fuse.s3fs", "rw", false, Locking::kNone},
      {"fuse.rclone", "rw", false, Locking::kNone},
      {"afs", "rw", true, Locking::kLockFiles},
      {"0x12345678", "", true, Locking::kLockFiles},
      {"0x12345678", "", false, Locking::kKernelLocks},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeLocking({c.type, c.options, c.network_number}), c.expected)
        << c.type << " " << c.options;
  }
  EXPECT_STREQ(LockingText(Locking::kKernelLocks), "kernel locks");
  EXPECT_STREQ(LockingText(Locking::kLockFiles), "lock files");
  EXPECT_STREQ(LockingText(Locking::kNone), "none: one computer only");
}

TEST(LockFileNames, AreKeptApartFromEveryOtherName) {
  EXPECT_EQ(LockFileName("Town.dbk"), "DSP.Town.dbk.LCK");
  for (const char* name : {"DSP.Town.dbk.LCK", "dsp.town.lck", "DSP.x.Lck"}) {
    EXPECT_TRUE(IsLockFileName(name)) << name;
  }
  for (const char* name :
       {"Town.dbk", "DSP.Town.dbk.NEW", "DSP.LCK", "DSP..LCK",
        "DSP.Temp.Town.TMP", "LCK.DSP", "xDSP.a.LCK"}) {
    EXPECT_FALSE(IsLockFileName(name)) << name;
  }
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHost(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sets a file's modification time `seconds` into the past.
void AgeFile(const std::string& path, int seconds) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string Hex(unsigned long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", value);
  return text;
}

// The process number of a child that has ended and been reaped.
pid_t DeadProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class LockFiles : public ::testing::Test {
 protected:
  LockFiles() {
    folder_ = fs::temp_directory_path() /
              ("korvan-lock-files-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    path_ = folder_ + "/" + LockFileName("Town.dbk");
  }
  ~LockFiles() override { fs::remove_all(folder_); }

  LockFileClaim Claim(const std::string& computer) {
    return LockFileClaim(path_, "S:\\Korvan\\Town.dbk",
                         ThisProcess(computer, "lock_test"));
  }
  // The lock file as another holder of `computer` left it.
  // An empty `system` or `pid_namespace` is this process's.
  void Plant(const std::string& computer, const std::string& system,
             std::int64_t process, std::int64_t started,
             const std::string& pid_namespace = "") {
    LockFileHolder me = ThisProcess("ANN", "lock_test");
    WriteHost(path_,
              "Computer=" + computer + "\r\nSystem=" +
                  (system.empty() ? me.system : system) + "\r\nNamespace=" +
                  (pid_namespace.empty() ? me.pid_namespace : pid_namespace) +
                  "\r\nProcess=" + std::to_string(process) +
                  "\r\nStarted=" + std::to_string(started) +
                  "\r\nProgram=veq\r\nSince=12-13-2026 10:45:03\r\n");
  }

  std::string folder_;
  std::string path_;
};

TEST_F(LockFiles, NameTheirHolderWhileHeldAndAreGoneAfterwards) {
  LockFileClaim ann = Claim("ANN");
  std::unique_ptr<LockFile> held = ann.TryTake();
  ASSERT_NE(held, nullptr);
  const LockFileHolder holder = LockFileHolder::Parse(ReadHost(path_));
  EXPECT_EQ(holder.computer, "ANN");
  EXPECT_EQ(holder.process, ::getpid());
  EXPECT_EQ(holder.program, "lock_test");
  EXPECT_FALSE(holder.system.empty());

  // Another computer's writer waits, told who holds it.
  LockFileClaim bob = Claim("BOB");
  EXPECT_EQ(bob.TryTake(), nullptr);
  EXPECT_NE(bob.Holder().find("lock_test (process " +
                              std::to_string(::getpid()) + ") on computer ANN"),
            std::string::npos)
      << bob.Holder();
  EXPECT_TRUE(LockFile::Held(path_, nullptr));

  held.reset();
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(LockFile::Held(path_, nullptr));
  EXPECT_NE(bob.TryTake(), nullptr);
}

TEST_F(LockFiles, OfAGoneProcessOfThisSystemAreTakenOverAtOnce) {
  struct Case {
    const char* what;
    std::int64_t process;
    std::int64_t started;
    std::string pid_namespace;  // empty: this process's
    bool taken;
  };
  const LockFileHolder me = ThisProcess("ANN", "lock_test");
  const Case cases[] = {
      {"a live process", ::getpid(), me.started, "", false},
      {"a process that ended", DeadProcess(), me.started, "", true},
      {"a number now used by another process", ::getpid(), me.started + 1, "",
       true},
      // A container on this system: the same boot id and computer name,
      // its process numbers its own. Its holder is judged by the file's
      // time, as another computer's is.
      {"a process of another PID namespace", DeadProcess(), me.started,
       "pid:[1]", false},
      {"a holder that names no PID namespace", DeadProcess(), me.started, "-",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plant("ANN", "", c.process, c.started, c.pid_namespace);
    if (c.pid_namespace == "-") {
      WriteHost(path_, "Computer=ANN\r\nSystem=" + me.system +
                           "\r\nProcess=" + std::to_string(c.process) + "\r\n");
    }
    LockFileClaim claim = Claim("ANN");
    std::unique_ptr<LockFile> taken = claim.TryTake();
    EXPECT_EQ(taken != nullptr, c.taken);
    EXPECT_FALSE(claim.AwaitingTakeover());
    if (taken) {
      EXPECT_EQ(LockFileHolder::Parse(ReadHost(path_)).process, ::getpid());
    }
    taken.reset();
    fs::remove(path_);
  }
}

// A live holder in a PID namespace of its own on this system (a container,
// a sandbox): its lock file says process 1, which this side's process 1 is
// not; it is judged by its file's time, never taken over at once.
TEST_F(LockFiles, OfALiveHolderInAnotherPidNamespaceAreNotTakenOverAtOnce) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t outer = ::fork();
  ASSERT_GE(outer, 0);
  if (outer == 0) {
    ::close(pipe_ends[0]);
    if (::unshare(CLONE_NEWPID) != 0) ::_exit(77);
    const pid_t inner = ::fork();  // process 1 of the new namespace
    if (inner == 0) {
      LockFileClaim claim(path_, "S:\\Korvan\\Town.dbk",
                          ThisProcess("ANN", "lock_test"));
      std::unique_ptr<LockFile> held = claim.TryTake();
      const char taken = held != nullptr ? 'y' : 'n';
      if (::write(pipe_ends[1], &taken, 1) != 1) ::_exit(1);
      ::pause();
      ::_exit(0);
    }
    ::waitpid(inner, nullptr, 0);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  char taken = 0;
  const bool told = ::read(pipe_ends[0], &taken, 1) == 1;
  ::close(pipe_ends[0]);
  if (!told) {
    ::waitpid(outer, nullptr, 0);
    GTEST_SKIP() << "this machine gives no PID namespace (unshare refused)";
  }
  ASSERT_EQ(taken, 'y');
  const LockFileHolder holder = LockFileHolder::Parse(ReadHost(path_));
  EXPECT_EQ(holder.process, 1);
  EXPECT_NE(holder.pid_namespace, ThisProcess("ANN", "").pid_namespace);
  LockFileClaim claim = Claim("ANN");
  EXPECT_EQ(claim.TryTake(), nullptr);
  // The namespace's first process ends (and all of it with it), then the
  // process that made it.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("PPid:", 0) == 0 &&
          std::stol(line.substr(5)) == static_cast<long>(outer)) {
        ::kill(std::stoi(name), SIGKILL);
      }
    }
  }
  ::waitpid(outer, nullptr, 0);
  EXPECT_EQ(LockFileHolder::Parse(ReadHost(path_)).process, 1);
}

TEST_F(LockFiles, OfAnotherComputerAreTakenOverOnceTheirTimeStoodStill) {
  // A holder that died eight seconds ago, and one that died while creating
  // it (an empty file).
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "named");
    if (empty) {
      WriteHost(path_, "");
    } else {
      Plant("BOB", "another-system", 4242, 77);
    }
    AgeFile(path_, 8);
    LockFileClaim claim = Claim("ANN");
    std::unique_ptr<LockFile> taken =
        WaitForLockFile(claim, Deadline(kLockFileStaleAfter));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(LockFileHolder::Parse(ReadHost(path_)).computer, "ANN");
  }
}

TEST_F(LockFiles, OfAnotherComputerAreNeverTakenWhileTheirHolderRefreshesThem) {
  // The other computer's holder is a thread here that refreshes the file's
  // time as a live holder does; its file says it is ten seconds old each
  // time, as a server whose clock lags would.
  Plant("BOB", "another-system", 4242, 77);
  AgeFile(path_, 10);
  std::atomic<bool> stop{false};
  std::thread holder([&] {
    for (int second = 0; !stop; ++second) {
      for (int i = 0; i < 5 && !stop; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      AgeFile(path_, 10 - second % 2);
    }
  });
  LockFileClaim claim = Claim("ANN");
  try {
    WaitForLockFile(claim, Deadline(std::chrono::milliseconds(3500)));
    ADD_FAILURE() << "a refreshed lock file was taken over";
  } catch (const Error& error) {
    EXPECT_TRUE(error.busy());
    EXPECT_EQ(std::string(error.what()),
              "cannot lock S:\\Korvan\\Town.dbk: still locked by veq (process "
              "4242) on computer BOB since 12-13-2026 10:45:03 (its lock file) "
              "after 3500 ms; nothing was read or written");
  }
  stop = true;
  holder.join();
  EXPECT_EQ(LockFileHolder::Parse(ReadHost(path_)).computer, "BOB");
}

TEST_F(LockFiles, AreRefreshedWhileHeldAndNotRemovedOnceTakenOver) {
  LockFileClaim ann = Claim("ANN");
  std::unique_ptr<LockFile> held = ann.TryTake();
  ASSERT_NE(held, nullptr);
  AgeFile(path_, 5);
  std::this_thread::sleep_for(kLockFileRefreshEvery +
                              std::chrono::milliseconds(100));
  LockFile::RefreshHeld();
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, std::time(nullptr) - 3);

  // Another computer took it over while this holder stalled: its file
  // stays when this one lets go.
  fs::remove(path_);
  Plant("BOB", "another-system", 4242, 77);
  held.reset();
  EXPECT_EQ(LockFileHolder::Parse(ReadHost(path_)).computer, "BOB");
}

// Runs `wait` in a child process that a clock signal ends after 20 seconds
// (a wait that never ends is the fault), as the user `uid` when not 0; its
// exit status, or -1 when it did not end by itself.
int WaitInChild(uid_t uid, const std::function<int()>& wait) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    if (uid != 0 && ::setresuid(uid, uid, uid) != 0) ::_exit(90);
    int status = 91;
    try {
      status = wait();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
    }
    ::_exit(status);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Waits for the lock file at `path` as a writer of this system whose waits
// move the lock clocks on instead of sleeping: 0 when it was taken, 1 when
// the wait ended at its deadline saying the lock file cannot be removed.
int TakeOrGiveUp(const std::string& path) {
  lock_clocks::SetSleepsMoveOn(true);
  LockFileClaim claim(path, "S:\\Korvan\\Town.dbk",
                      ThisProcess("ANN", "lock_test"));
  try {
    return WaitForLockFile(claim, Deadline(std::chrono::milliseconds(300))) ? 0
                                                                            : 2;
  } catch (const Error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    const std::string message = error.what();
    return error.busy() &&
                   message.find("cannot be removed (") != std::string::npos
               ? 1
               : 3;
  }
}

// A lock file that cannot be removed ends the wait at its deadline with an
// error that says why, and leaves no claim behind; a name so long that its
// claim's would not fit takes a shorter claim and is taken over.
TEST_F(LockFiles, ThatCannotBeRemovedEndTheWaitAtItsDeadlineSayingWhy) {
  // A folder at the lock file's name, old as a dead holder's file.
  fs::create_directory(path_);
  AgeFile(path_, 60);
  EXPECT_EQ(WaitInChild(0, [&] { return TakeOrGiveUp(path_); }), 1);
  EXPECT_TRUE(fs::is_directory(path_));
  fs::remove(path_);

  // A dead writer's lock file of another user in a sticky folder, which
  // this user may write but not remove another's file from.
  fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);
  Plant("ANN", "", DeadProcess(), 1);
  ASSERT_EQ(::chown(path_.c_str(), 12345, 12345), 0);
  EXPECT_EQ(WaitInChild(54321, [&] { return TakeOrGiveUp(path_); }), 1);
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder_), fs::directory_iterator()),
      1)
      << "a claim stayed behind";
  fs::remove(path_);
  fs::permissions(folder_, fs::perms::owner_all);

  // A dead writer's lock file whose name leaves no room for the claim's.
  const std::string long_path =
      folder_ + "/" + LockFileName(std::string(240, 'a'));
  std::string saved = path_;
  path_ = long_path;
  Plant("ANN", "", DeadProcess(), 1);
  path_ = saved;
  EXPECT_EQ(WaitInChild(0, [&] { return TakeOrGiveUp(long_path); }), 0);
  EXPECT_FALSE(fs::exists(long_path)) << "taken, and removed by its taker";
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder_), fs::directory_iterator()),
      0);
}

// Waiters on a shared disk, where each step of a take-over is a request to
// the server: on a FUSE mount when this machine can make one, else the
// local folder.
class LockFileTakeOver : public LockFiles {
 protected:
  void SetUp() override {
    if (!test_support::FuseMount::WhyNot().empty()) return;
    mount_.emplace(folder_, folder_ + "-mount");
    path_ = mount_->target() + "/" + LockFileName("Town.dbk");
  }
  void TearDown() override {
    mount_.reset();
    fs::remove_all(folder_ + "-mount");
  }

  std::optional<test_support::FuseMount> mount_;
};

// Several waiters judge a dead holder's lock file at the same moment: one
// takes it over, and the others find it held by that one. None removes the
// file that a quicker one made in the stale one's place.
TEST_F(LockFileTakeOver, OfADeadHolderHasOneNewHolderWhenSeveralTakeItAtOnce) {
  constexpr int kRounds = 100;
  constexpr int kWaiters = 3;
  int rounds_with_more = 0;
  for (int round = 0; round < kRounds; ++round) {
    Plant("ANN", "", DeadProcess(), 1);
    std::latch start(kWaiters);
    std::vector<std::unique_ptr<LockFile>> taken(kWaiters);
    std::vector<std::thread> waiters;
    for (int w = 0; w < kWaiters; ++w) {
      waiters.emplace_back([&, w] {
        LockFileClaim claim = Claim("ANN");
        start.arrive_and_wait();
        taken[w] = claim.TryTake();
      });
    }
    for (std::thread& waiter : waiters) waiter.join();
    const auto holders =
        std::count_if(taken.begin(), taken.end(),
                      [](const auto& file) { return file != nullptr; });
    EXPECT_GE(holders, 1) << "round " << round;
    if (holders > 1) ++rounds_with_more;
    taken.clear();
    fs::remove(path_);
  }
  EXPECT_EQ(rounds_with_more, 0) << "of " << kRounds << " rounds";
  // No claim of a taker is left beside the lock file.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()),
                          fs::directory_iterator()),
            0);
}

// A taker that died between its claim and the removal leaves its claim
// beside the stale lock file; the next waiter still takes the file over,
// once the claim stood unchanged for the bound.
TEST_F(LockFileTakeOver, OfADeadHolderIsTakenOverPastATakerThatDiedMidway) {
  Plant("ANN", "", DeadProcess(), 1);
  struct stat st;
  ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
  const std::string folder = fs::path(path_).parent_path();
  const std::string claim_name =
      folder + "/DSP.Town.dbk." + Hex(st.st_ino) + "-" +
      Hex(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec) + ".LCK";
  ASSERT_EQ(::link(path_.c_str(), claim_name.c_str()), 0);

  LockFileClaim claim = Claim("ANN");
  EXPECT_EQ(claim.TryTake(), nullptr) << "taken past a live claim";
  // Within the usual wait, which goes on while the claim is watched.
  std::unique_ptr<LockFile> taken =
      WaitForLockFile(claim, Deadline(std::chrono::seconds(1)));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(LockFileHolder::Parse(ReadHost(path_)).process, ::getpid());
  EXPECT_FALSE(fs::exists(claim_name));
}

TEST(BusyRetry, TriesABusyCallAgainWithinTheBoundOnly) {
  int calls = 0;
  EXPECT_EQ(RetryWhileBusy([&] { return ++calls < 3 ? EBUSY : 0; },
                           std::chrono::seconds(7)),
            0);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_EQ(RetryWhileBusy(
                [&] {
                  ++calls;
                  return EBUSY;
                },
                std::chrono::milliseconds(50)),
            EBUSY);
  EXPECT_GT(calls, 1);
  calls = 0;
  EXPECT_EQ(RetryWhileBusy(
                [&] {
                  ++calls;
                  return ENOENT;
                },
                std::chrono::seconds(7)),
            ENOENT);
  EXPECT_EQ(calls, 1);
  const std::string busy =
      BusyOrErrnoError("cannot replace S:\\a by", "S:\\DSP.a.NEW", EBUSY)
          .what();
  EXPECT_EQ(busy,
            "cannot replace S:\\a by S:\\DSP.a.NEW: busy: another program or "
            "computer holds the file open (tried for 7 seconds)");
}

TEST(UnsupportedOperations, SayWhatIsMissingOncePerFile) {
  const std::string first = ErrnoError("cannot open for reading and writing",
                                       "S:\\Gvfs\\A.dbk", EOPNOTSUPP)
                                .what();
  EXPECT_EQ(first,
            "cannot open for reading and writing S:\\Gvfs\\A.dbk: Operation "
            "not supported: the file system lacks opening a file for reading "
            "and writing, which the databanks' writes need; see "
            "docs/shared-disk.md, \"File systems and their locks\"");
  const std::string again =
      ErrnoError("cannot lock", "S:\\Gvfs\\A.dbk", EOPNOTSUPP).what();
  EXPECT_EQ(again,
            "cannot lock S:\\Gvfs\\A.dbk: Operation not supported: the file "
            "system lacks byte-range locks (see the first error on this "
            "file)");
  const std::string other =
      ErrnoError("cannot lock", "S:\\Gvfs\\B.dbk", EOPNOTSUPP).what();
  EXPECT_NE(other.find("docs/shared-disk.md"), std::string::npos) << other;
}

}  // namespace
}  // namespace platform
