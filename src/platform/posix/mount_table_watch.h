// Tells when the mount table of this process changed: a share mounted under
// a running program (a network that came up late, a remount), or one that
// went away. The kernel signals each change on /proc/self/mountinfo, which
// poll() reports as POLLPRI (with POLLERR); asking costs one system call and
// no request to any file system.
#ifndef KORVAN_PLATFORM_POSIX_MOUNT_TABLE_WATCH_H_
#define KORVAN_PLATFORM_POSIX_MOUNT_TABLE_WATCH_H_

#include <sys/types.h>

#include "platform/posix/host_file_io.h"

namespace platform {

class MountTableWatch {
 public:
  MountTableWatch() = default;
  MountTableWatch(const MountTableWatch&) = delete;
  MountTableWatch& operator=(const MountTableWatch&) = delete;

  // Whether the mount table may have changed since the last call: true at
  // the first call, after a change, and at the first call in a child made
  // by fork() (which shares the parent's descriptor and so its signals).
  // Where the table cannot be opened (no /proc), false after the first.
  bool Changed();

 private:
  Descriptor table_;
  pid_t owner_ = -1;  // the process that opened table_
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_MOUNT_TABLE_WATCH_H_
