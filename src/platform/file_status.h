// What the host tells about a file: existence, kind, length, time and a
// strong identity of its content.
#ifndef KORVAN_PLATFORM_FILE_STATUS_H_
#define KORVAN_PLATFORM_FILE_STATUS_H_

#include <cstdint>

namespace platform {

// A strong identity of a file's content: any write through any program
// changes at least one field on the file systems we run on, except a write
// of the same length within one tick of the file system's clock; our own
// writers move the modification time on in that case (see OpenFile).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
  // The same file, whatever its content.
  bool SameFile(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// What one status call tells about a path.
struct FileStatus {
  bool exists = false;        // something (file or folder) stands there
  bool is_directory = false;  // ... and it is a folder
  bool is_special = false;    // ... and it is neither file nor folder (a
                              // pipe, a device, a socket)
  std::int64_t length = 0;
  std::int64_t modified_seconds = 0;  // whole seconds since the epoch
  FileIdentity identity;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_FILE_STATUS_H_
