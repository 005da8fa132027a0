// What the host platform's file operations share: descriptors that close
// themselves, whole reads and writes, status conversion and the kernel's
// file locks (internal to the host platform).
#ifndef KORVAN_PLATFORM_POSIX_HOST_FILE_IO_H_
#define KORVAN_PLATFORM_POSIX_HOST_FILE_IO_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_status.h"
#include "platform/open_file.h"

namespace platform {

// Closes a descriptor when the call ends, whichever way it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();
  int get() const { return fd_; }
  // Closes now and reports the error of the close (a late write error).
  int Close();

 private:
  int fd_;
};

bool IsMissing(int error_number);
// Whether a failed link() says that the file system makes no second names
// (rather than that the target exists or the source is missing).
bool CannotLink(int error_number);

// Opens a file for the operation. Never blocks on a pipe or device, and
// refuses anything that is not a regular file with an error naming it.
// `status`, when given, receives the file's status at opening.
Descriptor OpenRegular(const std::string& host_path, const std::string& windows,
                       int flags, const char* operation,
                       struct stat* status = nullptr, int mode = 0666);
// The same, for `name` relative to the open folder `folder_fd` (AT_FDCWD:
// the current directory).
Descriptor OpenRegularAt(int folder_fd, const char* name,
                         const std::string& windows, int flags,
                         const char* operation, struct stat* status = nullptr,
                         int mode = 0666);

void WriteFully(int fd, const std::string& bytes, std::int64_t offset,
                bool at_offset, const std::string& windows);

// The one system call through which every write of the host platform's
// files goes (pwrite at `offset`, or write at the file's position). A test
// replaces it to make the disk full at a chosen call, short writes
// included; nullptr puts the system's back.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t count,
                              std::int64_t offset, bool at_offset);
void SetWriteCall(WriteCall call);

// Writes `bytes` at the end of the file, which is `length` bytes long (the
// caller holds the lock that keeps it so). A write that fails part-way (a
// full disk, the file size limit, an I/O error) cuts the file back to
// `length` before the error goes up, so that the file is as it was; when
// that fails as well, the error says so.
void AppendOrCutBack(int fd, const std::string& bytes, std::int64_t length,
                     const std::string& windows);

// Cuts the file to `length` bytes.
void CutBack(int fd, std::int64_t length, const std::string& windows);
// Flushes the file's content to the disk.
void SyncDescriptor(int fd, const std::string& windows);

// Reads from `offset` to the end, or `count` bytes when not negative.
// `expected` sizes the buffer for a whole file.
std::string ReadFully(int fd, std::int64_t offset, std::int64_t count,
                      const std::string& windows, std::int64_t expected = 0);

void CloseWritten(Descriptor& file, const std::string& windows);

FileStatus StatusOf(const struct stat& st);

// The folder of a host path ("/" for a name in the root) and its last name.
std::string HostParent(const std::string& host_path);
std::string HostName(const std::string& host_path);

// The locks this process holds through its open files. An open file
// description lock conflicts with every other open file of the same file,
// those of its own process included, so an open of a file that the process
// already holds must not take a second lock: it would wait for itself.
class HeldLocks {
 public:
  // The mode in which the process holds the file; nullopt when it does not.
  std::optional<LockMode> Find(const struct stat& file) const;
  void Add(const struct stat& file, LockMode mode);
  void Remove(const struct stat& file, LockMode mode);

 private:
  struct Held {
    dev_t device;
    ino_t inode;
    LockMode mode;
  };
  std::vector<Held> held_;
};

// One attempt at an open file description lock on the whole file, without
// waiting: 0 once the lock is held, EAGAIN while another open file holds a
// conflicting one, else the error number of a file system that refuses
// locks. HostPlatform::LockUntilDeadline is the one wait for it.
int TryLockWhole(int fd, LockMode mode);
// Who holds a lock on the open file, in words for a message: "process 1234
// (veq)" when a process of this machine holds it and the host shows which,
// "another computer" when no process of this machine holds a lock on it (a
// network file system's other clients), else "another program".
std::string LockHolder(int fd);
// Whether another open file (of any process, or any computer on a network
// file system) holds a lock on the file.
bool LockedByOther(int fd);

// The file the symbolic link at `host_path` leads to, links followed to the
// end (a relative one from its own folder); throws an Error naming
// `windows` when it leads to nothing: a dangling link is never taken for a
// missing file that could be created in its place.
std::string FinalTarget(const std::string& host_path,
                        const std::string& windows);

// Whether the file opened with status `opened` is still the one at
// `host_path`. An open file keeps its device and number, so the status taken
// at the open answers for it: only the path is looked at again. `current`,
// when given, receives the status the look found (the open file's own when
// the answer is yes).
bool StillAtPath(const struct stat& opened, const std::string& host_path,
                 struct stat* current = nullptr);

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HOST_FILE_IO_H_
