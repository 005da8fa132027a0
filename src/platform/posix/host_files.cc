// The host platform's file operations: every file is opened and closed
// within one call.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/busy_retry.h"
#include "platform/deadline.h"
#include "platform/lock_file.h"
#include "platform/posix/host_file_io.h"
#include "platform/posix/host_platform.h"
#include "platform/torn_tail.h"
#include "text/names.h"

namespace platform {

namespace {

constexpr std::size_t kChunk = 1 << 16;

void CheckPosition(std::int64_t value, const std::string& windows,
                   const char* operation) {
  if (value < 0) throw Error(operation, windows, "negative position or count");
}

// Copies a regular file to a new file (never over an existing one), keeping
// its modification time, and flushes the copy to disk before the caller
// deletes the original.
void CopyFile(const std::string& from_host, const std::string& to_host,
              const std::string& operation, const std::string& to_windows) {
  Descriptor source(::open(from_host.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) throw ErrnoError(operation, to_windows, errno);
  struct stat st;
  if (::fstat(source.get(), &st) != 0) {
    throw ErrnoError(operation, to_windows, errno);
  }
  if (!S_ISREG(st.st_mode)) throw ErrnoError(operation, to_windows, EXDEV);
  Descriptor target(::open(to_host.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           st.st_mode & 0777));
  if (target.get() < 0) throw ErrnoError(operation, to_windows, errno);
  try {
    std::int64_t offset = 0;
    while (true) {
      std::string chunk = ReadFully(source.get(), offset, kChunk, to_windows);
      if (chunk.empty()) break;
      WriteFully(target.get(), chunk, 0, false, to_windows);
      offset += static_cast<std::int64_t>(chunk.size());
    }
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(target.get(), times);
    if (::fsync(target.get()) != 0) {
      throw ErrnoError(operation, to_windows, errno);
    }
    CloseWritten(target, to_windows);
  } catch (...) {
    ::unlink(to_host.c_str());
    throw;
  }
}

// A file whose name is a lock file's is never written as any other file.
void RefuseLockFileName(const std::string& host_path,
                        const std::string& windows) {
  if (IsLockFileName(HostName(host_path))) {
    throw Error("cannot write", windows, "the name is kept for lock files");
  }
}

}  // namespace

FileStatus HostPlatform::Stat(const std::string& path) {
  FileStatus status;
  if (path.empty()) return status;
  if (std::optional<FileStatus> remembered = StatRemembered(path)) {
    return *remembered;
  }
  WindowsPath parsed = Parse(path);
  struct stat st;
  // The exact name first: one status call when it stands there.
  const std::string exact = paths_.ExactHostPath(parsed);
  if (StatHeld(exact, &st) == 0) {
    RememberExact(path, parsed,
                  {exact, true, PathMap::LastName(exact, parsed), {}});
    return StatusOf(st);
  }
  if (!IsMissing(errno)) {
    throw ErrnoError("cannot read the status of", parsed.Text(), errno);
  }
  HostLocation location = LocateAndRemember(path, parsed);
  if (!location.found) return status;
  if (StatHeld(location.host_path, &st) != 0) {
    if (IsMissing(errno)) return status;
    throw ErrnoError("cannot read the status of", parsed.Text(), errno);
  }
  status = StatusOf(st);
  return status;
}

std::optional<std::string> HostPlatform::ListedName(const std::string& path) {
  if (path.empty()) return std::nullopt;
  Resolved file = Resolve(path);
  if (!file.host.found || file.host.listed_name.empty()) return std::nullopt;
  struct stat st;
  // The look the resolution made tells, unless it met a symbolic link.
  if (file.link_status && !S_ISLNK(file.link_status->st_mode)) {
    st = *file.link_status;
  } else if (StatHeld(file.host.host_path, &st) != 0) {
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return file.host.listed_name;
}

std::string HostPlatform::ReadAll(const std::string& path) {
  // A path the memo remembers is opened without a look first, as a reader's
  // OpenLocked does: the open tells whether the file is still there.
  for (bool open_remembered = true;; open_remembered = false) {
    const PathMemo::Entry* remembered =
        open_remembered ? RememberedEntry(path) : nullptr;
    // A path the memo does not know is opened as its names stand first, as a
    // reader's OpenLocked does.
    const bool tentative = open_remembered && remembered == nullptr;
    Resolved file = remembered != nullptr ? Unlooked(*remembered)
                    : tentative           ? ExactUnlooked(path)
                                          : Resolve(path);
    struct stat st;
    Descriptor fd;
    try {
      fd = OpenHeld(file.host.host_path, file.windows, O_RDONLY, &st);
    } catch (const Error&) {
      if (tentative) continue;
      struct stat now;
      if (remembered == nullptr ||
          ::lstat(file.host.host_path.c_str(), &now) == 0) {
        throw;
      }
      memo_.Forget(path);  // gone, or a name of another case stands there
      continue;
    }
    if (remembered != nullptr && !StillWatched(path, remembered)) continue;
    if (tentative) RememberOpened(path, file);
    // Waits for writes in progress, so that whole writes are read. A file
    // system without locks is read without them.
    if (!held_locks_.Find(st) &&
        TryLockWhole(fd.get(), LockMode::kShared) == EAGAIN) {
      LockUntilDeadline(fd.get(), LockMode::kShared, file.windows);
      // A writer held it: its length is asked again.
      if (::fstat(fd.get(), &st) != 0) {
        throw ErrnoError("cannot read", file.windows, errno);
      }
    }
    // The length the status gave, with no writer of this computer between
    // it and the lock: a read past it would ask the file's status again
    // (a round trip on a network disk) to find the end.
    return ReadFully(fd.get(), 0, st.st_size, file.windows, st.st_size);
  }
}

void HostPlatform::Append(const std::string& path, const std::string& bytes) {
  // An append that opened a file just before another program moved it away
  // and read it would be lost with the moved file. Under the lock it sees the
  // move and appends to the file now at the path; an append that holds the
  // lock before the move is read whole, since ReadAll waits for it.
  constexpr int kAttempts = 100;
  std::unique_ptr<LockFile> lock_file;
  std::optional<Deadline> deadline;  // once a lock file was waited for
  for (int attempt = 1;; ++attempt) {
    Resolved file = Resolve(path);
    RefuseLockFileName(file.host.host_path, file.windows);
    // The lock file first, then the kernel's lock, in one wait.
    if (attempt == 1) {
      deadline.emplace(LockWaitBound());
      lock_file =
          TakeLockFile(file.host.host_path, file.windows, *deadline, &file);
      if (lock_file == nullptr) deadline.reset();
    }
    struct stat st;
    Descriptor fd = OpenAppended(file, &st);
    bool locked = true;
    if (!held_locks_.Find(st)) {
      locked = LockUntilDeadline(fd.get(), LockMode::kExclusive, file.windows,
                                 deadline ? &*deadline : nullptr) == 0;
      if (attempt < kAttempts && !StillAtPath(st, file.host.host_path)) {
        continue;
      }
    }
    // A holder that stalled past its lock file writes nothing more.
    if (lock_file != nullptr) lock_file->Check(file.windows);
    if (!locked) {
      // A file system without locks: another writer may append meanwhile,
      // so the length seen is no length to cut back to.
      WriteFully(fd.get(), bytes, 0, false, file.windows);
    } else if (!bytes.empty()) {
      // Under the lock the length stays: a failed write is cut back to it.
      // A torn tail that a writer who died left goes first, and a last line
      // that a person left without its line end is ended (torn_tail.h).
      if (::fstat(fd.get(), &st) != 0) {
        throw ErrnoError("cannot read the status of", file.windows, errno);
      }
      std::int64_t length = st.st_size;
      const TailCheck tail = CheckTail(
          [&](std::int64_t offset, std::int64_t count) {
            return ReadFully(fd.get(), offset, count, file.windows);
          },
          length, Records::kLines);
      if (lock_file != nullptr) lock_file->Check(file.windows);
      if (tail.torn_from < length) {
        length = tail.torn_from;
        CutBack(fd.get(), length, file.windows);
      } else if (tail.open_line) {
        const std::string line_end = tail.open_line_ends_in_cr ? "\n" : "\r\n";
        AppendOrCutBack(fd.get(), line_end, length, file.windows);
        SyncDescriptor(fd.get(), file.windows);
        length += static_cast<std::int64_t>(line_end.size());
        if (lock_file != nullptr) lock_file->Check(file.windows);
      }
      AppendOrCutBack(fd.get(), bytes, length, file.windows);
    }
    CloseWritten(fd, file.windows);
    return;
  }
}

Descriptor HostPlatform::OpenAppended(const Resolved& file,
                                      struct stat* status) {
  constexpr int kFlags = O_RDWR | O_APPEND | O_CREAT;
  // A link at the name is followed only where this program may
  // (WrittenFile), also one that another program put there since the lock
  // file was taken.
  try {
    return WithRoom([&] {
      return OpenRegular(file.host.host_path, file.windows, kFlags | O_NOFOLLOW,
                         "cannot open", status);
    });
  } catch (const Error&) {
    struct stat st;
    if (::lstat(file.host.host_path.c_str(), &st) != 0 ||
        !S_ISLNK(st.st_mode)) {
      throw;
    }
  }
  const std::string target =
      FinalTarget(WrittenFile(file.host.host_path, file.windows), file.windows);
  return WithRoom([&] {
    return OpenRegular(target, file.windows, kFlags, "cannot open", status);
  });
}

void HostPlatform::WriteAll(const std::string& path, const std::string& bytes) {
  Resolved file = Resolve(path);
  RefuseLockFileName(file.host.host_path, file.windows);
  Descriptor fd = OpenRegular(file.host.host_path, file.windows,
                              O_WRONLY | O_CREAT | O_TRUNC, "cannot open");
  WriteFully(fd.get(), bytes, 0, false, file.windows);
  CloseWritten(fd, file.windows);
}

std::string HostPlatform::ReadBytes(const std::string& path,
                                    std::int64_t offset, std::int64_t count) {
  Resolved file = Resolve(path);
  CheckPosition(offset, file.windows, "cannot read");
  CheckPosition(count, file.windows, "cannot read");
  Descriptor fd =
      OpenRegular(file.host.host_path, file.windows, O_RDONLY, "cannot open");
  return ReadFully(fd.get(), offset, count, file.windows);
}

void HostPlatform::WriteBytes(const std::string& path, std::int64_t offset,
                              const std::string& bytes) {
  Resolved file = Resolve(path);
  CheckPosition(offset, file.windows, "cannot write");
  Descriptor fd =
      OpenRegular(file.host.host_path, file.windows, O_WRONLY, "cannot open");
  WriteFully(fd.get(), bytes, offset, true, file.windows);
  CloseWritten(fd, file.windows);
}

void HostPlatform::Rename(const std::string& from, const std::string& to) {
  Resolved source = Resolve(from);
  const std::string operation = "cannot rename " + source.windows + " to";
  if (!source.host.found) {
    throw ErrnoError("cannot rename", source.windows, ENOENT);
  }
  WindowsPath target_path = Parse(to);
  const std::string target_windows = target_path.Text();
  HostLocation target = paths_.Locate(target_path);
  RefuseLockFileName(target.host_path, target_windows);
  // A move takes the file from under its writers: on a mount that needs
  // them, under its lock file.
  const Deadline deadline(LockWaitBound());
  std::unique_ptr<LockFile> lock_file =
      TakeLockFile(source.host.host_path, source.windows, deadline, &source);
  std::string target_host = target.host_path;
  if (target.found) {
    struct stat a, b;
    bool same = ::lstat(source.host.host_path.c_str(), &a) == 0 &&
                ::lstat(target.host_path.c_str(), &b) == 0 &&
                a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (!same || target_path.names.empty()) {
      throw ErrnoError(operation, target_windows, EEXIST);
    }
    // The same file under another case: the name takes the case given.
    target_host = HostParent(target.host_path) + "/" + target_path.names.back();
    if (target_host == source.host.host_path) return;
  }
  const char* from_host = source.host.host_path.c_str();
  if (lock_file != nullptr) lock_file->Check(source.windows);
  if (::renameat2(AT_FDCWD, from_host, AT_FDCWD, target_host.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return;
  }
  int error_number = errno;
  if (error_number == EINVAL || error_number == ENOSYS) {
    // A file system without the no-replace rename (FUSE, NFS, SMB): a second
    // name is made only where none stands, so a file that another computer
    // creates at the target meanwhile stays, and then the old name goes. A
    // test followed by a plain rename would replace such a file.
    if (::link(from_host, target_host.c_str()) == 0) {
      if (::unlink(from_host) == 0) return;
      error_number = errno;
      ::unlink(target_host.c_str());  // the move did not happen
      throw ErrnoError(operation, target_windows, error_number);
    }
    error_number = errno;
    if (CannotLink(error_number)) {
      // Without links either: test, then rename, under the target's lock
      // file too, which writers that create the file there take first.
      std::unique_ptr<LockFile> target_lock_file =
          TakeLockFile(target_host, target_windows, deadline);
      struct stat st;
      if (::lstat(target_host.c_str(), &st) == 0) {
        throw ErrnoError(operation, target_windows, EEXIST);
      }
      if (::rename(from_host, target_host.c_str()) == 0) return;
      error_number = errno;
    }
  }
  if (error_number != EXDEV) {
    throw ErrnoError(operation, target_windows, error_number);
  }
  // Another file system: a copy, then the removal, both under the file's own
  // lock, which appenders take before they write and then find the file
  // gone. An append between the copy and the removal would be lost with the
  // removed file. A file this process cannot open for writing is moved
  // without it.
  Descriptor locked(
      ::open(from_host, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat locked_status;
  if (locked.get() >= 0 && ::fstat(locked.get(), &locked_status) == 0 &&
      S_ISREG(locked_status.st_mode) && !held_locks_.Find(locked_status)) {
    LockUntilDeadline(locked.get(), LockMode::kExclusive, source.windows,
                      &deadline);
  }
  CopyFile(source.host.host_path, target_host, operation, target_windows);
  if (lock_file != nullptr) lock_file->Check(source.windows);
  if (::unlink(from_host) != 0) {
    error_number = errno;
    ::unlink(target_host.c_str());  // the move did not happen
    throw ErrnoError(operation, target_windows, error_number);
  }
}

void HostPlatform::Delete(const std::string& path) {
  Resolved file = Resolve(path);
  struct stat st;
  if (::lstat(file.host.host_path.c_str(), &st) != 0) {
    throw ErrnoError("cannot delete", file.windows, errno);
  }
  if (S_ISDIR(st.st_mode))
    throw ErrnoError("cannot delete", file.windows, EISDIR);
  const int error = RetryWhileBusy(
      [&] { return ::unlink(file.host.host_path.c_str()) == 0 ? 0 : errno; },
      kLockFileStaleAfter);
  if (error != 0) throw BusyOrErrnoError("cannot delete", file.windows, error);
}

void HostPlatform::SyncFolder(const std::string& path) {
  Resolved folder = Resolve(path);
  Descriptor fd(::open(folder.host.host_path.c_str(),
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) throw ErrnoError("cannot open", folder.windows, errno);
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
    throw ErrnoError("cannot write the folder", folder.windows, errno);
  }
}

std::vector<std::string> HostPlatform::ListFolder(const std::string& path) {
  Resolved folder = Resolve(path);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(
      ::opendir(folder.host.host_path.c_str()), &::closedir);
  if (!dir) throw ErrnoError("cannot list", folder.windows, errno);
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(text::TextName(name));
  }
  if (errno != 0) throw ErrnoError("cannot list", folder.windows, errno);
  std::sort(names.begin(), names.end());
  return names;
}

void HostPlatform::CreateFolder(const std::string& path) {
  Resolved folder = Resolve(path);
  const std::string& host = folder.host.host_path;
  // Every missing folder on the way, from the top down.
  for (std::size_t slash = host.find('/', 1);;
       slash = host.find('/', slash + 1)) {
    std::string partial = host.substr(0, slash);
    if (::mkdir(partial.c_str(), 0777) != 0) {
      int error_number = errno;
      struct stat st;
      if (error_number != EEXIST || ::stat(partial.c_str(), &st) != 0 ||
          !S_ISDIR(st.st_mode)) {
        throw ErrnoError("cannot create the folder", folder.windows,
                         error_number == EEXIST ? ENOTDIR : error_number);
      }
    }
    if (slash == std::string::npos) break;
  }
}

}  // namespace platform
