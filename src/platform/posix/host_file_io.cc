// Descriptors, whole reads and writes, status conversion and file locks for
// the host platform's file operations.
#include "platform/posix/host_file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/error.h"
#include "platform/lock_file.h"

namespace platform {

namespace {

// Each read asks for at most 65536 bytes when a count is given, and for at least that many when
// reading to the end.
constexpr std::size_t kChunk = 1 << 16;

ssize_t SystemWrite(int fd, const void* data, std::size_t count,
                    std::int64_t offset, bool at_offset) {
  return at_offset ? ::pwrite(fd, data, count, offset)
                   : ::write(fd, data, count);
}

// Every write in WriteFully goes through this pointer, which SetWriteCall replaces.
WriteCall write_call = &SystemWrite;

}  // namespace

void SetWriteCall(WriteCall call) {
  // Passing nullptr restores SystemWrite, so the pointer is never null when WriteFully calls
  // through it.
  write_call = call == nullptr ? &SystemWrite : call;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// The self-check keeps a self-move from closing the descriptor it would then keep.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// fd_ becomes -1 even when close fails, so the destructor never closes the number a second time.
int Descriptor::Close() {
  int result = ::close(fd_);
  fd_ = -1;
  return result;
}

bool IsMissing(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR;
}

bool CannotLink(int error_number) {
  return error_number == EPERM || error_number == EOPNOTSUPP ||
         error_number == ENOSYS || error_number == EMLINK;
}

Descriptor OpenRegular(const std::string& host_path, const std::string& windows,
                       int flags, const char* operation, struct stat* status,
                       int mode) {
  return OpenRegularAt(AT_FDCWD, host_path.c_str(), windows, flags, operation,
                       status, mode);
}

Descriptor OpenRegularAt(int folder_fd, const char* name,
                         const std::string& windows, int flags,
                         const char* operation, struct stat* status, int mode) {
  // O_NONBLOCK keeps an open of a FIFO from waiting for a writer; the flag is cleared again once
  // the file is known to be regular.
  int fd = ::openat(folder_fd, name, flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) {
    const int error = errno;
    // A file system that refuses a read-write open gets a message about that mode rather than the
    // operation's own.
    if ((error == EOPNOTSUPP || error == ENOSYS) &&
        (flags & O_ACCMODE) == O_RDWR) {
      throw ErrnoError("cannot open for reading and writing", windows, error);
    }
    throw ErrnoError(operation, windows, error);
  }
  // Wrapped before fstat, so any throw below closes the descriptor.
  Descriptor file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw ErrnoError(operation, windows, errno);
  if (S_ISDIR(st.st_mode)) throw ErrnoError(operation, windows, EISDIR);
  // A directory reports EISDIR; a pipe, device or socket gets a plain Error instead.
  if (!S_ISREG(st.st_mode)) {
    throw Error(operation, windows, "not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (status != nullptr) *status = st;
  return file;
}

void WriteFully(int fd, const std::string& bytes, std::int64_t offset,
                bool at_offset, const std::string& windows) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    LockFile::RefreshHeld();
    // The offset moves on by what is done, so a short write carries on where it stopped: 10000
    // bytes written at offset 500 with 4096 taken resume at 4596. With at_offset false the offset
    // is ignored and write uses the file position.
    ssize_t n = write_call(fd, bytes.data() + done, bytes.size() - done,
                           offset + static_cast<std::int64_t>(done), at_offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ErrnoError("cannot write", windows, errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

void AppendOrCutBack(int fd, const std::string& bytes, std::int64_t length,
                     const std::string& windows) {
  try {
    WriteFully(fd, bytes, length, true, windows);
  } catch (const Error& error) {
    // Stays 0 when ftruncate succeeds, and then the original error is rethrown unchanged.
    int put_back = 0;
    while (::ftruncate(fd, length) != 0) {
      if (errno != EINTR) {
        put_back = errno;
        break;
      }
    }
    if (put_back == 0) throw;
    // Both failures are joined in one message so neither is lost.
    Error both(std::string(error.what()) +
               "; and the part written before the failure could not be "
               "taken back: " +
               std::system_category().message(put_back));
    throw both;
  }
}

void CutBack(int fd, std::int64_t length, const std::string& windows) {
  // Retried on EINTR only; any other failure is thrown as a write error.
  while (::ftruncate(fd, length) != 0) {
    if (errno != EINTR) throw ErrnoError("cannot write", windows, errno);
  }
}

void SyncDescriptor(int fd, const std::string& windows) {
  if (::fsync(fd) != 0) throw ErrnoError("cannot write", windows, errno);
}

std::string ReadFully(int fd, std::int64_t offset, std::int64_t count,
                      const std::string& windows, std::int64_t expected) {
  std::string out;
  // With expected 100000 the buffer holds 100001, the first pread asks for 100001 and gets 100000,
  // and a second pread returning 0 ends the loop.
  if (expected > 0) out.reserve(static_cast<std::size_t>(expected) + 1);
  // A negative count reads until pread returns 0.
  while (count < 0 || static_cast<std::int64_t>(out.size()) < count) {
    std::size_t want = std::max(kChunk, out.capacity() - out.size());
    if (count >= 0) {
      // With a count, no read passes it: count 70000 reads 65536, then 4464.
      want = std::min<std::int64_t>(kChunk, count - out.size());
    }
    LockFile::RefreshHeld();
    std::size_t old_size = out.size();
    out.resize(old_size + want);
    // pread leaves the file position untouched, so reads and writes at offsets do not disturb each
    // other.
    ssize_t n = ::pread(fd, out.data() + old_size, want, offset + old_size);
    if (n < 0) {
      // The buffer shrinks back so the zeroed space added by resize is not returned as data.
      out.resize(old_size);
      if (errno == EINTR) continue;
      throw ErrnoError("cannot read", windows, errno);
    }
    out.resize(old_size + static_cast<std::size_t>(n));
    // End of file stops the loop, so fewer than count bytes may come back.
    if (n == 0) break;
  }
  return out;
}

void CloseWritten(Descriptor& file, const std::string& windows) {
  // A failing close can carry a delayed write error, so it is reported as a write failure.
  if (file.Close() != 0) throw ErrnoError("cannot write", windows, errno);
}

FileStatus StatusOf(const struct stat& st) {
  FileStatus status;
  status.exists = true;
  status.is_directory = S_ISDIR(st.st_mode);
  // Anything neither a directory nor a regular file, such as a pipe or device, counts as special.
  status.is_special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
  status.length = st.st_size;
  status.modified_seconds = st.st_mtim.tv_sec;
  status.identity.device = st.st_dev;
  status.identity.inode = st.st_ino;
  status.identity.size = st.st_size;
  // Seconds and nanoseconds fold into one count: 2 s and 5 ns give 2000000005.
  status.identity.modified_ns =
      st.st_mtim.tv_sec * std::int64_t{1000000000} + st.st_mtim.tv_nsec;
  status.identity.changed_ns =
      st.st_ctim.tv_sec * std::int64_t{1000000000} + st.st_ctim.tv_nsec;
  return status;
}

std::string HostParent(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  // Both "/a" and a path with no slash at all give "/".
  if (slash == 0 || slash == std::string::npos) return "/";
  return host_path.substr(0, slash);
}

std::string HostName(const std::string& host_path) {
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string comes back; "/a/"
  // gives "".
  return host_path.substr(host_path.rfind('/') + 1);
}

std::optional<LockMode> HeldLocks::Find(const struct stat& file) const {
  std::optional<LockMode> found;
  for (const Held& held : held_) {
    if (held.device != file.st_dev || held.inode != file.st_ino) continue;
    // An exclusive hold answers at once; otherwise the last shared match is returned.
    if (held.mode == LockMode::kExclusive) return held.mode;
    found = held.mode;
  }
  return found;
}

void HeldLocks::Add(const struct stat& file, LockMode mode) {
  // Duplicates are kept, one entry per hold, so each Remove takes back a single hold.
  held_.push_back({file.st_dev, file.st_ino, mode});
}

void HeldLocks::Remove(const struct stat& file, LockMode mode) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->device == file.st_dev && it->inode == file.st_ino &&
        it->mode == mode) {
      // Only the first matching entry goes; any others with the same mode remain.
      held_.erase(it);
      return;
    }
  }
}

int TryLockWhole(int fd, LockMode mode) {
  struct flock lock = {};
  lock.l_type = mode == LockMode::kExclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  // Open file description locks are tried first; EINVAL switches to the classic per-process locks
  // once.
  int command = F_OFD_SETLK;
  while (::fcntl(fd, command, &lock) != 0) {
    if (errno == EINTR) continue;
    // EACCES and EAGAIN both mean a conflicting holder and are reported as EAGAIN.
    if (errno == EAGAIN || errno == EACCES) return EAGAIN;
    // A file system without locks of open files takes the classic record
    // locks of the process, which its servers forward the same way.
    if (errno == EINVAL && command == F_OFD_SETLK) {
      command = F_SETLK;
      continue;
    }
    return errno;
  }
  return 0;
}

bool LockedByOther(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_GETLK with a write lock asks whether any lock conflicts; the classic form is the fallback,
  // and if both fail no holder is reported.
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &lock) != 0) return false;
  }
  // The kernel sets F_UNLCK when nothing would conflict.
  return lock.l_type != F_UNLCK;
}

std::string FinalTarget(const std::string& host_path,
                        const std::string& windows) {
  // realpath allocates the result when given nullptr; unique_ptr frees it with std::free.
  std::unique_ptr<char, decltype(&std::free)> target(
      ::realpath(host_path.c_str(), nullptr), &std::free);
  if (target != nullptr) return target.get();
  const int error = errno;
  // Only a missing target leads to the dangling-link message; any other failure is thrown as it
  // is.
  if (!IsMissing(error)) throw ErrnoError("cannot open", windows, error);
  char link[4096];
  // readlink does not add a terminator, so only `length` bytes are used; when it fails the message
  // says "a file".
  const ssize_t length = ::readlink(host_path.c_str(), link, sizeof link);
  throw Error("cannot open", windows,
              "a symbolic link to " +
                  (length > 0 ? std::string(link, length) : "a file") +
                  ", which does not exist");
}

bool StillAtPath(const struct stat& opened, const std::string& host_path,
                 struct stat* current) {
  struct stat now;
  // A local status stands in when the caller does not ask for one.
  if (current == nullptr) current = &now;
  return ::stat(host_path.c_str(), current) == 0 &&
         opened.st_dev == current->st_dev && opened.st_ino == current->st_ino;
}

}  // namespace platform
