// What the host tells about the drives: the folder each drive letter and
// network share maps to, and the kind of file system it lies on.
#ifndef KORVAN_PLATFORM_POSIX_HOST_DRIVES_H_
#define KORVAN_PLATFORM_POSIX_HOST_DRIVES_H_

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/posix/mount_locking.h"

namespace platform {

// The file system that holds a folder, as the host reports it.
struct FileSystemKind {
  // The mount's type ("ext4", "nfs4", "cifs", "fuse.sshfs"); the kernel's
  // number for it in hexadecimal when no mount names it.
  std::string name;
  // A network file system: the files live on another computer, which
  // other computers reach too; or a FUSE mount that is no block device's
  // (a client of a share, most often), which is treated as one.
  bool network = false;
  // Whether its byte-range locks reach the other computers, and what the
  // writers take where they do not.
  Locking locking = Locking::kKernelLocks;
  // The device of the file system (st_dev of the folder).
  dev_t device = 0;
};

// The file system of the host folder `host_folder`; nullopt when the folder
// cannot be reached (a link to a folder that is gone).
std::optional<FileSystemKind> FileSystemOf(const std::string& host_folder);

// A drive letter or a network share as the drives folder maps it now.
struct DriveFolder {
  std::string windows;      // "C:\", "\\fileserver\games\"
  std::string host_folder;  // its folder in the drives folder; "/" for Z:
  // What the folder's symbolic link says; empty for a folder of its own.
  std::string link_target;
  // nullopt when the folder cannot be reached.
  std::optional<FileSystemKind> file_system;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HOST_DRIVES_H_
