// What the host platform's file operations share: descriptors that close
// themselves, whole reads and writes, status conversion and the kernel's
// file locks (internal to the host platform).
#ifndef KORVAN_PLATFORM_HOST_FILE_IO_H_
#define KORVAN_PLATFORM_HOST_FILE_IO_H_

#include <sys/stat.h>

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

// Opens a file for the operation. Never blocks on a pipe or device, and
// refuses anything that is not a regular file with an error naming it.
// `status`, when given, receives the file's status at opening.
Descriptor OpenRegular(const std::string& host_path, const std::string& windows,
                       int flags, const char* operation,
                       struct stat* status = nullptr, int mode = 0666);

void WriteFully(int fd, const std::string& bytes, std::int64_t offset,
                bool at_offset, const std::string& windows);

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

// Takes an open file description lock on the whole file, waiting for
// conflicting ones. Gives the error number when the file system refuses
// locks, 0 once the lock is held.
int LockWhole(int fd, LockMode mode);
// Whether another open file (of any process, or any computer on a network
// file system) holds a lock on the file.
bool LockedByOther(int fd);

// Whether the open file is still the one at `host_path`.
bool StillAtPath(int fd, const std::string& host_path);

}  // namespace platform

#endif  // KORVAN_PLATFORM_HOST_FILE_IO_H_
