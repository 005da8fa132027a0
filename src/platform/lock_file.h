// Lock files: the lock that keeps writers of several computers apart on a
// file system whose byte-range locks stay on one computer (a FUSE client,
// NFS with `nolock`, SMB with `nobrl`; see mount_locking.h).
//
// A writer creates "DSP.<name>.LCK" beside the file it writes, exclusively
// (the server decides, so only one computer's create succeeds), with who it
// is, and removes it when the write ends. A holder refreshes the file's time
// at least once a second while it works. A lock file whose holder died is
// taken over: at once when the holder ran on this very system and its
// process is gone; from another computer once its time has stood still for
// the bound (7 seconds) and no refresh was seen.
#ifndef KORVAN_PLATFORM_LOCK_FILE_H_
#define KORVAN_PLATFORM_LOCK_FILE_H_

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/deadline.h"
#include "platform/lock_file_names.h"
#include "platform/posix/host_file_io.h"

namespace platform {

// A lock file left this long without a refresh has lost its holder.
inline constexpr std::chrono::seconds kLockFileStaleAfter{7};
// A live holder refreshes its lock file's time this often.
inline constexpr std::chrono::milliseconds kLockFileRefreshEvery{1000};
// A waiter of another computer takes a lock file over only after it watched
// the file stand unchanged this long.
inline constexpr std::chrono::milliseconds kLockFileWatchBeforeTakeOver{2500};
// For this long after its holder created or refreshed it, no waiter can have
// taken a lock file over: the holder need not look at it before a write. A
// margin below the watch covers a delayed look and clocks that run apart.
inline constexpr std::chrono::milliseconds kLockFileSureFor{1000};
static_assert(kLockFileSureFor * 2 <= kLockFileWatchBeforeTakeOver);

// The clocks lock files are judged by: the time since boot, sleep included
// (how long a holder is surely alone), the monotonic clock (how long a
// waiter watched a file stand still) and the time of day (a file's age by
// the server's time). A test plays a stall, or a wait of many seconds,
// without waiting: it moves them all on at once, and may make the waits for
// lock files move them instead of sleeping. Process-wide.
namespace lock_clocks {
void MoveOn(std::chrono::nanoseconds by);
// On: a wait for a lock file moves the clocks on by its sleeps instead.
void SetSleepsMoveOn(bool on);
// Back to the host's clocks, sleeps sleeping.
void Reset();
std::chrono::steady_clock::time_point SteadyNow();
std::int64_t SystemNowNs();
}  // namespace lock_clocks

// Who holds a lock file, as the file tells it.
struct LockFileHolder {
  std::string computer;  // the computer's name, for people
  std::string system;    // the running system's boot id
  // The PID namespace its process number counts in ("pid:[4026531836]"):
  // containers share the boot id and often the computer's name.
  std::string pid_namespace;
  std::int64_t process = 0;
  std::int64_t started = 0;  // the process's start, in ticks since boot
  std::string program;
  std::string since;  // local date and time of the take, for people

  std::string Text() const;
  static LockFileHolder Parse(const std::string& content);
};

// This process as a holder; `computer` names the computer.
LockFileHolder ThisProcess(const std::string& computer,
                           const std::string& program);

// A lock file this process holds. It refreshes the file's time while held
// (RefreshHeld) and removes the file when destroyed, unless another
// process took it over meanwhile: it first renames whatever stands at the
// path to a name of its own, removes that when it is this very file, and
// puts it back otherwise, so a holder that stalls in its removal never
// removes a new holder's file.
class LockFile {
 public:
  // `asked` is the moment (BootClockNs) the create was asked for; `holder`
  // is whose write holds it (a platform, one program's), as Held asks.
  LockFile(Descriptor fd, std::string host_path, std::int64_t asked,
           const void* holder = nullptr);
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();

  const std::string& host_path() const { return host_path_; }
  // Whether the lock file at the path is still this one: false once another
  // process took it over (this one stalled past the bound). Within
  // kLockFileSureFor of a change this holder made it is, without a look.
  bool StillOurs() const;
  // Throws platform::Error naming `windows` (the file it guards) unless
  // StillOurs(): every change to a shared file asks first.
  void Check(const std::string& windows) const;
  // Whether no waiter can have taken the file over yet: within
  // kLockFileSureFor of the last change this holder surely made to it.
  bool SureNow() const;
  // The time since boot, sleep included, in nanoseconds: a machine that
  // slept while holding a lock file may have lost it.
  static std::int64_t BootClockNs();

  // Refreshes the time of every lock file this process holds whose last
  // refresh is older than kLockFileRefreshEvery. Cheap when none is due:
  // every read and write of the host calls it.
  static void RefreshHeld();
  // Whether `holder` (of this process) holds the lock file at `host_path`.
  // A hold is one holder's: another program of the process, in another
  // thread, waits for it as a program of another process does.
  static bool Held(const std::string& host_path, const void* holder);

 private:
  void Refresh();
  void Remove();

  Descriptor fd_;
  std::string host_path_;
  std::chrono::steady_clock::time_point refreshed_;
  // Until then (BootClockNs) the file is surely ours: the last change this
  // holder made to it was asked for within kLockFileSureFor, and every
  // earlier one too, so no waiter has watched it long enough.
  // Refreshes of another thread extend it while this one looks.
  std::atomic<std::int64_t> sure_until_ns_;
  pid_t owner_;
  const void* holder_;
};

// One waiter's attempts at a lock file, made in the steps of a polled wait.
class LockFileClaim {
 public:
  // `host_path` is the lock file's; `me` goes into it; `windows` names the
  // file it guards, for messages.
  // `taker` is whose write takes it, as LockFile::Held asks.
  LockFileClaim(std::string host_path, std::string windows, LockFileHolder me,
                const void* taker = nullptr);

  // One attempt: the held lock file, or nullptr while another holder keeps
  // it. Takes over a lock file whose holder is gone (see above). Throws
  // platform::Error when the file system refuses the create.
  std::unique_ptr<LockFile> TryTake();
  // Who holds the lock file, as the last attempt saw it.
  std::string Holder() const;
  // Whether the holder could not be shown alive, so that its lock file will
  // be taken over within the bound: a waiter then waits past its deadline.
  bool AwaitingTakeover() const { return awaiting_takeover_; }
  // Why the lock file cannot be taken over although its holder is gone
  // (a folder at its name, a file this user may not remove); empty when
  // it can. A waiter then gives up at its deadline, saying so.
  const std::string& Unremovable() const { return unremovable_; }
  const std::string& windows() const { return windows_; }
  // The lock file's path in Windows form, for messages.
  std::string LockFileWindows() const;

 private:
  struct Seen {
    ino_t inode = 0;
    std::int64_t modified_ns = 0;
    std::string content;
    std::int64_t changed_ns = 0;  // its status change (a link), not compared
    bool regular = true;          // a regular file, as a lock file is
    uid_t owner = 0;
    bool operator==(const Seen& other) const {
      return inode == other.inode && modified_ns == other.modified_ns &&
             content == other.content;
    }
  };
  enum class Verdict { kHeld, kTakeOver };
  std::optional<Seen> Look() const { return LookAt(host_path_); }
  std::optional<Seen> LookAt(const std::string& path) const;
  Verdict Judge(const Seen& seen);
  // Removes the lock file judged stale when it still stands at the path;
  // true when the path is free for a create.
  bool RemoveIfStill(const Seen& seen);
  // Without hard links: a check, then the removal.
  bool RemoveIfStillUnclaimed(const Seen& seen);
  // A claim of a taker that died before it removed it, watched as a stale
  // lock file is before it is removed.
  void DropDeadClaim(const std::string& claim);
  // Why this user cannot remove the lock file judged, as its folder's
  // rights tell (a sticky folder keeps another user's file); empty when
  // it can.
  std::string WhyNotRemovable(const Seen& seen) const;
  // Gives the wait up at its deadline: `why` the lock file stays.
  void CannotRemove(const std::string& why);

  std::string host_path_;
  std::string windows_;
  LockFileHolder me_;
  const void* taker_;  // whose write takes it (LockFile::Held)
  std::optional<Seen> last_;
  std::chrono::steady_clock::time_point unchanged_since_;
  bool moved_ = false;  // its time or holder changed while we watched
  bool awaiting_takeover_ = false;
  std::string unremovable_;
  std::string holder_;
  std::optional<Seen> claim_seen_;  // another taker's claim, while watched
  std::chrono::steady_clock::time_point claim_unchanged_since_;
};

// Takes the lock file of `claim`, polling with growing sleeps until
// `deadline`, and past it only while the holder awaits take-over; `between`
// runs between the attempts. At the deadline throws a busy()
// platform::Error naming the file and its holder.
std::unique_ptr<LockFile> WaitForLockFile(
    LockFileClaim& claim, const Deadline& deadline,
    const std::function<void()>& between = nullptr);

}  // namespace platform

#endif  // KORVAN_PLATFORM_LOCK_FILE_H_
