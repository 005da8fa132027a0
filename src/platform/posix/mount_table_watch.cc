// Changes of the mount table, from the kernel's signal on
// /proc/self/mountinfo.
#include "platform/posix/mount_table_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool MountTableWatch::Changed() {
  const pid_t self = ::getpid();
  if (owner_ != self) {
    // Opened before whatever is judged next reads the table, so that a
    // change in between is signalled.
    table_ = Descriptor(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    owner_ = self;
    return true;
  }
  // Without the table (no /proc) nothing is judged from it either.
  if (table_.get() < 0) return false;
  pollfd table{table_.get(), POLLPRI, 0};
  int ready;
  while ((ready = ::poll(&table, 1, 0)) < 0 && errno == EINTR) {
  }
  // The kernel clears the signal for this descriptor as it reports it.
  return ready != 0;
}

}  // namespace platform
