// counting_fs: a FUSE file system over a local folder that counts every
// request it answers, by kind, and can answer each after a fixed delay, as
// a server on a network answers after a round trip.
//
//   counting_fs [--delay-us=N] [--counts=FILE] [--trace=FILE] [--foreground]
//               SOURCE MOUNT
//
// The counts go to FILE (created, mapped shared; counting_mount.h reads and
// resets them). A trace, when asked for, gets a line for each request: its
// kind, the node's name, the name it carries (a lookup's, a create's, an
// unlink's) and the asking process; the environment variable
// KORVAN_COUNTING_TRACE asks for one too. The program returns once the file
// system answers at MOUNT and serves it in the background until it is
// unmounted. Mounting needs root (or fusermount3) and /dev/fuse.
//
// One thread answers the requests, one at a time and in the order the
// kernel queued them: a reader of the counts that waits for an answer of
// its own (the barrier) knows that every request queued before it has been
// counted, the kernel's late releases of closed files included.
#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "counting_fs/passthrough.h"
#include "counting_fs/request_counts.h"

namespace {

struct Options {
  long delay_us = 0;
  std::string counts;
  std::string trace;
  bool foreground = false;
  std::string source;
  std::string mount;
};

bool Parse(int argc, char** argv, Options& options) {
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--delay-us=", 0) == 0) {
      options.delay_us = std::strtol(arg.c_str() + 11, nullptr, 10);
    } else if (arg.rfind("--counts=", 0) == 0) {
      options.counts = arg.substr(9);
    } else if (arg.rfind("--trace=", 0) == 0) {
      options.trace = arg.substr(8);
    } else if (arg == "--foreground") {
      options.foreground = true;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      places.push_back(arg);
    }
  }
  if (places.size() != 2 || options.delay_us < 0) return false;
  options.source = places[0];
  options.mount = places[1];
  return true;
}

// The counts file, mapped shared; counts of nobody when no file was named.
counting_fs::SharedCounts* MapCounts(const std::string& path) {
  static counting_fs::SharedCounts unshared;
  if (path.empty()) return &unshared;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ::ftruncate(fd, sizeof(counting_fs::SharedCounts)) != 0) {
    std::fprintf(stderr, "counting_fs: cannot make the counts file %s: %s\n",
                 path.c_str(), std::strerror(errno));
    return nullptr;
  }
  void* mapped = ::mmap(nullptr, sizeof(counting_fs::SharedCounts),
                        PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return nullptr;
  auto* counts = static_cast<counting_fs::SharedCounts*>(mapped);
  for (auto& count : counts->by_opcode) count.store(0);
  counts->magic = counting_fs::kMagic;
  return counts;
}

// The name a request carries after its header and arguments, where it is
// the only or the first one.
std::string CarriedName(const fuse_in_header& header, const char* body,
                        std::size_t size) {
  std::size_t skip = 0;
  switch (header.opcode) {
    case FUSE_LOOKUP:
    case FUSE_UNLINK:
    case FUSE_RMDIR:
      break;
    case FUSE_CREATE:
      skip = sizeof(fuse_create_in);
      break;
    case FUSE_MKDIR:
      skip = sizeof(fuse_mkdir_in);
      break;
    case FUSE_RENAME:
      skip = sizeof(fuse_rename_in);
      break;
    case FUSE_RENAME2:
      skip = sizeof(fuse_rename2_in);
      break;
    case FUSE_LINK:
      skip = sizeof(fuse_link_in);
      break;
    default:
      return "";
  }
  if (skip >= size) return "";
  return std::string(body + skip, ::strnlen(body + skip, size - skip));
}

void Trace(std::FILE* trace, const fuse_buf& buf,
           const counting_fs::PassthroughData& data) {
  const auto* header = static_cast<const fuse_in_header*>(buf.mem);
  const char* body = static_cast<const char*>(buf.mem) + sizeof *header;
  const std::string carried =
      CarriedName(*header, body, buf.size - sizeof *header);
  std::fprintf(trace, "%-12s %-28s %-28s pid %u\n",
               counting_fs::KindName(counting_fs::SlotOf(header->opcode)),
               counting_fs::NodeName(data, header->nodeid).c_str(),
               carried.c_str(), header->pid);
  std::fflush(trace);
}

void SleepUntil(const timespec& deadline) {
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline,
                           nullptr) == EINTR) {
  }
}

// Counts a request and waits out its round trip; the barrier is neither
// counted nor delayed.
void Count(const fuse_buf& buf, const counting_fs::PassthroughData& data,
           counting_fs::SharedCounts& counts, long delay_us, std::FILE* trace) {
  if ((buf.flags & FUSE_BUF_IS_FD) != 0 || buf.size < sizeof(fuse_in_header)) {
    return;
  }
  const auto* header = static_cast<const fuse_in_header*>(buf.mem);
  const fuse_ino_t barrier = counting_fs::BarrierNode(data);
  if (header->opcode == FUSE_FSYNC && barrier != 0 &&
      header->nodeid == barrier) {
    return;
  }
  if (trace != nullptr) Trace(trace, buf, data);
  const int slot = counting_fs::SlotOf(header->opcode);
  counts.by_opcode[slot].fetch_add(1, std::memory_order_release);
  if (delay_us == 0 || !counting_fs::IsRoundTrip(slot)) return;
  timespec deadline;
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_nsec += delay_us * 1000;
  deadline.tv_sec += deadline.tv_nsec / 1000000000;
  deadline.tv_nsec %= 1000000000;
  SleepUntil(deadline);
}

int Serve(fuse_session* session, const counting_fs::PassthroughData& data,
          counting_fs::SharedCounts& counts, long delay_us, std::FILE* trace) {
  fuse_buf buf{};
  int result = 0;
  while (!fuse_session_exited(session)) {
    result = fuse_session_receive_buf(session, &buf);
    if (result == -EINTR) continue;
    if (result <= 0) break;
    Count(buf, data, counts, delay_us, trace);
    fuse_session_process_buf(session, &buf);
  }
  std::free(buf.mem);
  return result < 0 && result != -ENODEV ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: counting_fs [--delay-us=N] [--counts=FILE] "
                 "[--trace=FILE] [--foreground] SOURCE MOUNT\n");
    return 2;
  }
  if (options.trace.empty()) {
    if (const char* asked = std::getenv("KORVAN_COUNTING_TRACE")) {
      options.trace = asked;
    }
  }
  std::FILE* trace = nullptr;
  if (!options.trace.empty()) {
    trace = std::fopen(options.trace.c_str(), "a");
    if (trace == nullptr) {
      std::fprintf(stderr, "counting_fs: cannot write the trace %s\n",
                   options.trace.c_str());
      return 1;
    }
  }
  counting_fs::SharedCounts* counts = MapCounts(options.counts);
  if (counts == nullptr) return 1;
  counting_fs::PassthroughData* data =
      counting_fs::NewPassthroughData(options.source);
  if (data == nullptr) return 1;
  // Files are made with the modes asked for: the kernel applied the umask.
  ::umask(0);
  // The kernel checks the search right of every folder on a path, with its
  // attributes asked afresh, as a network client asks its server.
  const char* fuse_argv[] = {
      argv[0], "-o",
      "fsname=korvan-counting,subtype=korvan-counting,default_permissions"};
  fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(fuse_argv));
  fuse_session* session =
      fuse_session_new(&args, &counting_fs::PassthroughOperations(),
                       sizeof(fuse_lowlevel_ops), data);
  if (session == nullptr) return 1;
  if (fuse_set_signal_handlers(session) != 0 ||
      fuse_session_mount(session, options.mount.c_str()) != 0) {
    fuse_session_destroy(session);
    return 1;
  }
  // Returns in the caller once the child serves the mount.
  fuse_daemonize(options.foreground ? 1 : 0);
  const int result = Serve(session, *data, *counts, options.delay_us, trace);
  fuse_session_unmount(session);
  fuse_remove_signal_handlers(session);
  fuse_session_destroy(session);
  return result;
}
