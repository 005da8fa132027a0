// Files held open under a lock: the host's open file description locks,
// atomic replacement beside the file, and second names for a swap file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/busy_retry.h"
#include "platform/deadline.h"
#include "platform/lock_file.h"
#include "platform/own_names.h"
#include "platform/posix/host_file_io.h"
#include "platform/posix/host_platform.h"

namespace platform {

namespace {

constexpr std::int64_t kCopyChunk = 1 << 20;

// Changes made through any open file of this process. A status an open file
// keeps is stale once another open file of this process changed the file
// (a nested writer of the same file holds no lock of its own), so it is kept
// only while this count stands still.
std::atomic<std::uint64_t> process_changes{0};

// An open file of the host. It holds its lock (when it took one) until it is
// destroyed, and unregisters it then.
class HostOpenFile final : public OpenFile {
 public:
  // `opened`, when given, is the status the open took with no writer of
  // this computer between it and the lock: the first Status() gives it.
  HostOpenFile(Descriptor fd, std::string host_path, std::string windows,
               HeldLocks* locks, const struct stat& st, LockMode mode,
               bool opened = false)
      : fd_(std::move(fd)),
        host_path_(std::move(host_path)),
        windows_(std::move(windows)),
        locks_(locks),
        locked_(st),
        mode_(mode) {
    if (locks_ != nullptr) locks_->Add(locked_, mode_);
    if (opened) Keep(st);
  }
  ~HostOpenFile() override {
    if (locks_ != nullptr) locks_->Remove(locked_, mode_);
  }

  const std::string& path() const override { return windows_; }
  std::string name() const override { return HostName(host_path_); }

  FileStatus Status() override {
    // On a network disk each status call is a round trip. A reader asks for
    // the status of what it opened right after the open. The holder of the
    // write lock asks before and after each of its writes, often several
    // times with nothing read or written between: those looks are one, since
    // a change by a program that ignores locks could as well come right
    // after it. Its own changes and reads end what a look answers for.
    if (kept_ && kept_at_ == process_changes.load()) {
      const struct stat st = *kept_;
      if (!WriteHolder()) kept_.reset();
      return StatusOf(st);
    }
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) {
      throw ErrnoError("cannot read the status of", windows_, errno);
    }
    if (WriteHolder()) Keep(st);
    return StatusOf(st);
  }

  std::string Read(std::int64_t offset, std::int64_t count) override {
    if (offset < 0 || count < 0) {
      throw Error("cannot read", windows_, "negative position or count");
    }
    // A holder that read the file and then looks at it must see a change a
    // program that ignores locks made meanwhile.
    if (WriteHolder()) kept_.reset();
    return ReadFully(fd_.get(), offset, count, windows_);
  }

  void Write(std::int64_t offset, const std::string& bytes) override {
    if (offset < 0) {
      throw Error("cannot write", windows_, "negative position or count");
    }
    CheckLockFile();
    Changed();
    WriteFully(fd_.get(), bytes, offset, true, windows_);
  }

  void Append(const std::string& bytes) override {
    CheckLockFile();
    const std::int64_t length = Status().length;
    Changed();
    AppendOrCutBack(fd_.get(), bytes, length, windows_);
  }

  void Truncate(std::int64_t length) override {
    if (length < 0) {
      throw Error("cannot write", windows_, "negative position or count");
    }
    CheckLockFile();
    Changed();
    while (::ftruncate(fd_.get(), length) != 0) {
      if (errno != EINTR) throw ErrnoError("cannot write", windows_, errno);
    }
  }

  void SetModified(std::int64_t modified_ns) override {
    CheckLockFile();
    Changed();
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = modified_ns / 1000000000;
    times[1].tv_nsec = modified_ns % 1000000000;
    if (::futimens(fd_.get(), times) != 0) {
      throw ErrnoError("cannot set the time of", windows_, errno);
    }
  }

  void Sync() override {
    if (::fsync(fd_.get()) != 0) {
      throw ErrnoError("cannot write", windows_, errno);
    }
  }

  void SyncFolder() override {
    // File systems that cannot flush a folder (some network ones) are left
    // to their own rules.
    Descriptor folder(::open(HostParent(host_path_).c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return;
    if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != EROFS) {
      throw ErrnoError("cannot write the folder of", windows_, errno);
    }
  }

  int fd() const { return fd_.get(); }
  const std::string& host_path() const { return host_path_; }
  // After a rename this open file stands at another path.
  void Moved(std::string host_path, std::string windows) {
    Changed();  // a rename sets the file's change time
    host_path_ = std::move(host_path);
    windows_ = std::move(windows);
  }
  // The file's status changes (a write, a second name, a rename): the next
  // Status() asks the file system.
  void Changed() {
    kept_.reset();
    ++process_changes;
  }
  // The lock file taken for this file's write, removed once the file is
  // closed (so that its last writes reach the server first).
  void HoldLockFile(std::unique_ptr<LockFile> lock_file) {
    lock_file_ = std::move(lock_file);
  }
  std::unique_ptr<LockFile> ReleaseLockFile() { return std::move(lock_file_); }
  // A holder that stalled past the bound may have lost its lock file to a
  // writer of another computer: it then writes nothing more.
  void CheckLockFile() const {
    if (lock_file_ != nullptr) lock_file_->Check(windows_);
  }
  const LockFile* lock_file() const { return lock_file_.get(); }
  // The file's identity as it was opened and locked.
  const struct stat& locked() const { return locked_; }

 private:
  std::unique_ptr<LockFile> lock_file_;  // destroyed after fd_ is closed
  Descriptor fd_;
  std::string host_path_;
  std::string windows_;
  // Whether this open file holds this process's write lock on the file.
  bool WriteHolder() const {
    return mode_ == LockMode::kExclusive && locks_ != nullptr;
  }
  void Keep(const struct stat& st) {
    kept_ = st;
    kept_at_ = process_changes.load();
  }

  HeldLocks* locks_;  // nullptr when another open file holds the lock
  struct stat locked_;
  LockMode mode_;
  // The file's status while no change was made since: for a reader until
  // its first Status(), for the write holder until it reads or changes the
  // file.
  std::optional<struct stat> kept_;
  std::uint64_t kept_at_ = 0;
};

HostOpenFile& Host(OpenFile& file) {
  auto* host = dynamic_cast<HostOpenFile*>(&file);
  if (host == nullptr) {
    throw std::logic_error("an open file of another platform: " + file.path());
  }
  return *host;
}

// The Windows form of a file beside another: the same folder, another name.
std::string WindowsBeside(const std::string& windows, const std::string& name) {
  return windows.substr(0, windows.rfind('\\') + 1) + name;
}

// Copies everything of `from` into `to` in bounded chunks.
void CopyContent(int from, int to, const std::string& from_windows,
                 const std::string& to_windows) {
  for (std::int64_t offset = 0;;) {
    std::string chunk = ReadFully(from, offset, kCopyChunk, from_windows);
    if (chunk.empty()) return;
    WriteFully(to, chunk, offset, true, to_windows);
    offset += static_cast<std::int64_t>(chunk.size());
  }
}

}  // namespace

std::unique_ptr<OpenFile> HostPlatform::OpenLocked(const std::string& path,
                                                   LockMode mode, bool create) {
  // Every round of a writer follows a rename that replaced the file while it
  // waited for its lock: the others make progress, so this ends.
  constexpr int kAttempts = 1000;
  const int access = mode == LockMode::kExclusive ? O_RDWR : O_RDONLY;
  std::unique_ptr<LockFile> lock_file;
  std::optional<Deadline> deadline;  // once a lock file was waited for
  // A reader opens a path the memo remembers without asking first whether
  // it is still there: the open tells, and on a network disk the question
  // is a round trip for every name of the path.
  bool open_remembered = mode == LockMode::kShared;
  for (int attempt = 1;; ++attempt) {
    const PathMemo::Entry* remembered =
        open_remembered ? RememberedEntry(path) : nullptr;
    // A path the memo does not know is opened as its names stand first: the
    // open tells whether they all do, and only then would a search have
    // found the same. A missing file is never created under that name.
    const bool tentative = open_remembered && remembered == nullptr && !create;
    Resolved file = remembered != nullptr ? Unlooked(*remembered)
                    : tentative           ? ExactUnlooked(path)
                                          : Resolve(path);
    open_remembered = false;
    if (!file.host.found && !create) return nullptr;
    // The open file names the file the path leads to: a symbolic link's
    // final target, so that a rewrite puts its new version there.
    std::string target = file.host.host_path;
    if (IsLockFileName(HostName(file.host.host_path))) {
      if (!create) return nullptr;
      throw Error("cannot open", file.windows,
                  "the name is kept for lock files");
    }
    // --- The lock file, on mounts whose kernel locks stay on this computer:
    // taken before the file is opened, so that the open sees what the last
    // holder wrote, and kept across the rounds below; the kernel's lock is
    // then waited for within what remains of the same wait.
    if (mode == LockMode::kExclusive && attempt == 1) {
      deadline.emplace(LockWaitBound());
      lock_file =
          TakeLockFile(file.host.host_path, file.windows, *deadline, &file);
      if (lock_file == nullptr) deadline.reset();
    }
    struct stat st;
    Descriptor fd;
    try {
      // A reader may find the file in its folder held for a view; a writer
      // writes the file at the path.
      const int flags = access | (create ? O_CREAT : 0) | O_NOFOLLOW;
      fd = mode == LockMode::kShared
               ? OpenHeld(target, file.windows, flags, &st)
               : WithRoom([&] {
                   return OpenRegular(target, file.windows, flags,
                                      "cannot open", &st);
                 });
    } catch (const Error&) {
      if (tentative) continue;  // resolved as any other path
      struct stat now;
      const bool exists = ::lstat(target.c_str(), &now) == 0;
      if (exists && S_ISLNK(now.st_mode)) {
        // The target exists once FinalTarget gives it: never created here.
        // A writer follows only the links it may (WrittenFile).
        if (mode == LockMode::kExclusive) {
          target = WrittenFile(target, file.windows);
        }
        target = FinalTarget(target, file.windows);
        fd = OpenRegular(target, file.windows, access, "cannot open", &st);
      } else if (!exists && remembered != nullptr) {
        // Gone, or a name of another case stands there now: found afresh.
        memo_.Forget(path);
        continue;
      } else if (!create && !exists && IsMissing(errno)) {
        return nullptr;  // gone since it was found
      } else {
        throw;  // a folder, a pipe, a device: never a databank
      }
    }
    // A change to a folder on the way, reported while the file was opened,
    // may have put another file at the path: found afresh.
    if (remembered != nullptr && !StillWatched(path, remembered)) continue;
    std::optional<LockMode> held = held_locks_.Find(st);
    if (held) {
      if (mode == LockMode::kExclusive && *held == LockMode::kShared) {
        throw std::logic_error("a write lock on " + file.windows +
                               " while this process reads it");
      }
      return std::make_unique<HostOpenFile>(std::move(fd), target, file.windows,
                                            nullptr, st, mode);
    }
    // A reader's lock granted at the first try came with no writer of this
    // computer between the open's status call and it: that status stands.
    int error =
        mode == LockMode::kShared ? TryLockWhole(fd.get(), mode) : EAGAIN;
    const bool at_once = error == 0;
    if (error == EAGAIN) {
      error = LockUntilDeadline(fd.get(), mode, file.windows,
                                deadline ? &*deadline : nullptr);
    }
    if (error != 0) throw ErrnoError("cannot lock", file.windows, error);
    // A reader reads the file it opened: a rename that put another version
    // at the path while it waited for the lock came after its look began, so
    // that version shows at the next look. A writer must write the file that
    // stands at the path: another one is found afresh. The look at the path,
    // made under the lock, gives the writer the file's status as well.
    struct stat locked = st;
    const bool looked = mode == LockMode::kExclusive && attempt < kAttempts;
    if (!looked || StillAtPath(st, file.host.host_path, &locked)) {
      if (tentative) RememberOpened(path, file);
      auto opened = std::make_unique<HostOpenFile>(
          std::move(fd), target, file.windows, &held_locks_, locked, mode,
          at_once || looked);
      opened->HoldLockFile(std::move(lock_file));
      return opened;
    }
  }
}

std::unique_ptr<OpenFile> HostPlatform::CreateBeside(OpenFile& beside,
                                                     const std::string& name) {
  HostOpenFile& host = Host(beside);
  const std::string folder = HostParent(host.host_path()) + "/";
  std::string host_path = folder + name;
  if (host.lock_file() != nullptr) {
    // A lock file can be lost in a stall, so under one the name is this
    // writer's own, never one another writer uses (own_names.h); a holder
    // that lost it wakes up to touch nothing but its own files.
    host.CheckLockFile();
    host_path =
        folder + OwnName(name, ComputerName(RawEnvironment("COMPUTERNAME")));
    DropLeftBeside(host, name);
  } else if (::unlink(host_path.c_str()) != 0 && errno != ENOENT) {
    // Under the kernel's lock, which no live holder loses: a file left at
    // the name is a dead writer's.
    throw ErrnoError("cannot delete", WindowsBeside(host.path(), name), errno);
  }
  const std::string windows = WindowsBeside(host.path(), HostName(host_path));
  struct stat original;
  if (::fstat(host.fd(), &original) != 0) {
    throw ErrnoError("cannot read the status of", host.path(), errno);
  }
  struct stat st;
  Descriptor fd = OpenRegular(host_path, windows, O_RDWR | O_CREAT | O_EXCL,
                              "cannot create", &st, original.st_mode & 07777);
  made_beside_.insert(host_path);
  // The new file takes the place of the old one: it keeps its owner and its
  // access rights where the host lets us.
  if (::fchown(fd.get(), original.st_uid, original.st_gid) != 0) {
    // Only the owner's own rights are at stake: go on.
  }
  ::fchmod(fd.get(), original.st_mode & 07777);
  if (int error = LockUntilDeadline(fd.get(), LockMode::kExclusive, windows)) {
    ::unlink(host_path.c_str());
    made_beside_.erase(host_path);
    throw ErrnoError("cannot lock", windows, error);
  }
  return std::make_unique<HostOpenFile>(std::move(fd), host_path, windows,
                                        &held_locks_, st, LockMode::kExclusive);
}

void HostPlatform::DropLeftBeside(OpenFile& beside, const std::string& name) {
  HostOpenFile& host = Host(beside);
  const std::string folder = HostParent(host.host_path());
  // This writer holds the lock file: a file of another writer's own name
  // beside it is one that writer left when it died or lost its lock file
  // (its rename would fail now, and it writes nothing more).
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()),
                                          &::closedir);
  if (!dir) return;
  std::vector<std::string> left;
  while (dirent* entry = ::readdir(dir.get())) {
    if (IsOwnNameOf(entry->d_name, name) &&
        made_beside_.count(folder + "/" + entry->d_name) == 0) {
      left.push_back(entry->d_name);
    }
  }
  for (const std::string& file : left) DeleteBeside(beside, file);
}

void HostPlatform::DeleteBeside(OpenFile& beside, const std::string& name) {
  HostOpenFile& host = Host(beside);
  const std::string host_path = HostParent(host.host_path()) + "/" + name;
  // A file this platform made beside is its own, whoever holds the lock
  // file by now; any other name is shared, and only its lock file's holder
  // removes it.
  const bool own = made_beside_.erase(host_path) > 0;
  if (!own) host.CheckLockFile();
  // An SMB server refuses for a while to delete a file another client holds
  // open.
  const int error = RetryWhileBusy(
      [&] { return ::unlink(host_path.c_str()) == 0 ? 0 : errno; },
      kLockFileStaleAfter);
  if (error != 0 && error != ENOENT) {
    throw BusyOrErrnoError("cannot delete", WindowsBeside(host.path(), name),
                           error);
  }
}

void HostPlatform::Replace(OpenFile& target, OpenFile& replacement) {
  HostOpenFile& old_file = Host(target);
  HostOpenFile& new_file = Host(replacement);
  old_file.CheckLockFile();
  // No check closes the moment between the last look at the lock file and
  // the rename: a holder paused there may rename over the version a new
  // holder put in place. So on a mount with lock files, whatever stands at
  // the path gets a second name of this writer's own first; when that was
  // not the version this writer read, it is kept, and the write fails
  // naming it.
  const LockFile* lock_file = old_file.lock_file();
  std::string kept;
  if (lock_file != nullptr) {
    const std::string name = HostName(old_file.host_path());
    kept = HostParent(old_file.host_path()) + "/" +
           OwnName("DSP." + name + ".KEPT",
                   ComputerName(RawEnvironment("COMPUTERNAME")));
    if (::link(old_file.host_path().c_str(), kept.c_str()) != 0) kept.clear();
  }
  // An SMB server refuses a rename over a file that another client holds
  // open; readers hold it only while they read, so it is tried again
  // within the bound.
  const int error = RetryWhileBusy(
      [&] {
        return ::rename(new_file.host_path().c_str(),
                        old_file.host_path().c_str()) == 0
                   ? 0
                   : errno;
      },
      kLockFileStaleAfter);
  if (error != 0) {
    if (!kept.empty()) ::unlink(kept.c_str());
    throw BusyOrErrnoError("cannot replace " + old_file.path() + " by",
                           new_file.path(), error);
  }
  made_beside_.erase(new_file.host_path());
  old_file.Changed();  // its last name is gone
  new_file.Moved(old_file.host_path(), old_file.path());
  // The lock file guards the path, which the new file now holds.
  new_file.HoldLockFile(old_file.ReleaseLockFile());
  if (kept.empty()) return;
  // Renamed while the lock file was surely ours: what it replaced was the
  // version this writer read.
  bool replaced_own = lock_file->SureNow();
  if (!replaced_own) {
    struct stat st;
    replaced_own = ::lstat(kept.c_str(), &st) == 0 &&
                   st.st_ino == old_file.locked().st_ino &&
                   st.st_dev == old_file.locked().st_dev;
  }
  if (replaced_own) {
    ::unlink(kept.c_str());
    return;
  }
  throw Error("cannot replace", old_file.path(),
              "its lock file was taken over by another program while this "
              "one stalled, and this write replaced what that program wrote, "
              "which is kept as " +
                  WindowsBeside(old_file.path(), HostName(kept)))
      .SetLockLost()
      .SetReplacedOther();
}

std::unique_ptr<OpenFile> HostPlatform::LinkOrCopy(OpenFile& file,
                                                   const std::string& to) {
  HostOpenFile& host = Host(file);
  host.CheckLockFile();
  Resolved target = Resolve(to);
  if (target.host.found) {
    throw ErrnoError("cannot create", target.windows, EEXIST);
  }
  const std::string& to_host = target.host.host_path;
  const std::string by_descriptor =
      "/proc/self/fd/" + std::to_string(host.fd());
  int result = ::linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD,
                        to_host.c_str(), AT_SYMLINK_FOLLOW);
  if (result != 0 && errno == ENOENT) {  // no /proc: the path is ours too
    result = ::link(host.host_path().c_str(), to_host.c_str());
  }
  if (result == 0) {
    host.Changed();  // a second name sets the file's change time
    return nullptr;
  }
  const int error = errno;
  if (error == EEXIST || IsMissing(error) || error == EACCES ||
      error == EROFS || error == ENOSPC || error == EDQUOT) {
    throw ErrnoError("cannot create", target.windows, error);
  }
  // Another file system, or one without hard links: a copy, locked before
  // anything is written, so that it is never taken for one left behind.
  struct stat st;
  Descriptor fd = OpenRegular(to_host, target.windows,
                              O_RDWR | O_CREAT | O_EXCL, "cannot create", &st);
  try {
    if (int lock_error =
            LockUntilDeadline(fd.get(), LockMode::kExclusive, target.windows)) {
      throw ErrnoError("cannot lock", target.windows, lock_error);
    }
    CopyContent(host.fd(), fd.get(), host.path(), target.windows);
  } catch (...) {
    ::unlink(to_host.c_str());
    throw;
  }
  return std::make_unique<HostOpenFile>(std::move(fd), to_host, target.windows,
                                        &held_locks_, st, LockMode::kExclusive);
}

bool HostPlatform::InUse(const std::string& path) {
  Resolved file = Resolve(path);
  if (!file.host.found) return false;
  Descriptor fd(
      ::open(file.host.host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return LockedByOther(fd.get());
}

}  // namespace platform
