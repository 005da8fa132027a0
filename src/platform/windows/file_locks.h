// Byte-range locks of the Windows host, and the locks this process holds.
#ifndef KORVAN_PLATFORM_WINDOWS_FILE_LOCKS_H_
#define KORVAN_PLATFORM_WINDOWS_FILE_LOCKS_H_

#include <compare>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/open_file.h"

namespace platform {

// The one byte every lock covers: far past any file's data. Windows' locks
// are mandatory, so a lock on the data would refuse other programs a read of
// it, where the POSIX host's readers read freely; a Linux program's lock of
// the whole file (from 0 to the end, however far the file grows) covers this
// byte too, so that a Windows writer and a Linux writer of one file exclude
// each other.
inline constexpr std::uint64_t kLockedByte = std::uint64_t{1} << 62;

// A file's identity on its volume.
struct FileId {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
};

// One attempt at the lock of an open file (`handle` is a HANDLE): 0 once it
// is held, ERROR_LOCK_VIOLATION while another handle holds a conflicting
// one, else the system's error code.
unsigned long TryLockByte(void* handle, LockMode mode);
// Lets the lock of `handle` go.
void UnlockByte(void* handle);

// The files that open files of this process hold locked, so that a nested
// open of the same file never waits for its own process (a second handle's
// lock would conflict with the first's).
class HeldFileLocks {
 public:
  bool Holds(const FileId& file) const;
  void Add(const FileId& file);
  void Remove(const FileId& file);

 private:
  mutable std::mutex mutex_;
  std::map<FileId, int> held_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_FILE_LOCKS_H_
