// Whether the byte-range locks of a mount reach the other computers that
// reach its files, judged from what the mount table says of it.
#ifndef KORVAN_PLATFORM_POSIX_MOUNT_LOCKING_H_
#define KORVAN_PLATFORM_POSIX_MOUNT_LOCKING_H_

#include <string>

namespace platform {

// How writers on a file system keep each other out.
enum class Locking {
  // The kernel's byte-range locks: they reach every program of every
  // computer that reaches the files (a local disk, NFS and SMB that forward
  // them to their server).
  kKernelLocks,
  // The kernel's locks stay on this computer (FUSE clients, NFS with
  // `nolock`, SMB with `nobrl` ...): a lock file beside the databank,
  // created exclusively on the server, is taken besides them.
  kLockFiles,
  // Neither reaches another computer: the file system gives no exclusive
  // create that the server decides. Only one computer may write.
  kNone,
};

// "kernel locks", "lock files", "none: one computer only".
const char* LockingText(Locking locking);

// What the mount table tells of a mount.
struct MountFacts {
  std::string type;     // "ext4", "nfs4", "fuse.sshfs", "fuse" ...
  std::string options;  // the mount's and the file system's, comma-separated
  // The kernel's number of the file system is one of a network file system.
  bool network_number = false;
};

// The locking of a mount. Types this does not know are judged by whether
// they reach another computer: a network or FUSE file system gets lock
// files, since no probe from one computer can show whether its locks reach
// the others.
Locking JudgeLocking(const MountFacts& mount);

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_MOUNT_LOCKING_H_
