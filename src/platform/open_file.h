// A file held open under a lock, for a sequence of reads and writes that no
// other writer of ours may interleave with.
#ifndef KORVAN_PLATFORM_OPEN_FILE_H_
#define KORVAN_PLATFORM_OPEN_FILE_H_

#include <cstdint>
#include <string>

#include "platform/file_status.h"

namespace platform {

// Shared locks are held by readers, an exclusive one by the one writer.
enum class LockMode { kShared, kExclusive };

// An open regular file. The lock it was opened with lasts until the object
// is destroyed; the kernel drops it when the process dies, so a writer that
// was killed never blocks the others. Every call works on the open file
// itself, never on whatever stands at its path by then. Failures throw
// platform::Error naming the file's Windows-form path.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  virtual ~OpenFile() = default;

  // The file's Windows-form path, for messages.
  virtual const std::string& path() const = 0;
  // The file's name as its folder lists it.
  virtual std::string name() const = 0;
  // One status call on the open file.
  virtual FileStatus Status() = 0;
  // Up to `count` bytes from byte offset `offset` (0-based); fewer at the
  // end of the file.
  virtual std::string Read(std::int64_t offset, std::int64_t count) = 0;
  // Overwrites bytes at `offset` (0-based).
  virtual void Write(std::int64_t offset, const std::string& bytes) = 0;
  // Writes bytes at the file's end; a write that fails part-way is cut back,
  // so the file is as it was. (An in-place Write that fails may leave part
  // of its bytes: its caller, which read what it overwrites, puts them
  // back.)
  virtual void Append(const std::string& bytes) = 0;
  // Cuts the file to `length` bytes: what a writer that died left half
  // written goes before the next write (platform/torn_tail.h).
  virtual void Truncate(std::int64_t length) = 0;
  // Sets the modification time, in nanoseconds since the epoch.
  virtual void SetModified(std::int64_t modified_ns) = 0;
  // Flushes the file's content to the disk.
  virtual void Sync() = 0;
  // Flushes the file's folder, so that a rename that put the file where it
  // stands survives a power cut.
  virtual void SyncFolder() = 0;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_OPEN_FILE_H_
