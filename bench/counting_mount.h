// A mount of the counting file system (counting_fs/) over a local folder,
// for the benchmarks: every status call, every name of a path and every
// open reaches the file system's process, which counts each request by
// kind and may answer it after a fixed delay, a network's round trip.
#ifndef KORVAN_BENCH_COUNTING_MOUNT_H_
#define KORVAN_BENCH_COUNTING_MOUNT_H_

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "counting_fs/request_counts.h"

namespace bench {

class CountingMount {
 public:
  // Why no counting file system can be mounted here; empty when one can
  // (built with libfuse 3, root, /dev/fuse).
  static std::string WhyNot() {
    if (std::string(kProgram).empty()) {
      return "libfuse 3 was not found when this program was built "
             "(scripts/bootstrap installs libfuse3-dev)";
    }
    if (::geteuid() != 0) return "mounting a FUSE file system needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      return "mounting a FUSE file system needs /dev/fuse";
    }
    return "";
  }

  // Mounts the folder `source` at `target` (created), each request answered
  // after `delay_us` microseconds. Throws std::runtime_error when the mount
  // fails.
  CountingMount(const std::string& source, const std::string& target,
                long delay_us = 0)
      : target_(target), counts_path_(target + ".counts") {
    std::filesystem::create_directories(target);
    const std::string delay = "--delay-us=" + std::to_string(delay_us);
    const std::string counts = "--counts=" + counts_path_;
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start counting_fs");
    if (pid == 0) {
      // It returns once the file system answers at `target`.
      ::execl(kProgram, kProgram, delay.c_str(), counts.c_str(), source.c_str(),
              target.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    struct statfs fs;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        ::statfs(target.c_str(), &fs) != 0 || fs.f_type != kFuseMagic) {
      throw std::runtime_error("counting_fs could not mount " + source +
                               " at " + target);
    }
    const int fd = ::open(counts_path_.c_str(), O_RDWR | O_CLOEXEC);
    void* mapped = fd < 0 ? MAP_FAILED
                          : ::mmap(nullptr, sizeof(counting_fs::SharedCounts),
                                   PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fd >= 0) ::close(fd);
    if (mapped == MAP_FAILED) {
      Unmount();
      throw std::runtime_error("cannot map the counts of " + target);
    }
    shared_ = static_cast<counting_fs::SharedCounts*>(mapped);
    barrier_ = ::open((target + "/" + kBarrierName).c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // The kernel asks once per mount, at the first write, whether files
    // carry capabilities: asked here, it is no operation's request.
    if (barrier_ >= 0 && ::write(barrier_, "", 1) != 1) {
      ::close(barrier_);
      barrier_ = -1;
    }
    Reset();
  }
  CountingMount(const CountingMount&) = delete;
  CountingMount& operator=(const CountingMount&) = delete;
  ~CountingMount() {
    if (barrier_ >= 0) ::close(barrier_);
    ::unlink((target_ + "/" + kBarrierName).c_str());
    Unmount();
    if (shared_ != nullptr) {
      ::munmap(shared_, sizeof(counting_fs::SharedCounts));
    }
    ::unlink(counts_path_.c_str());
  }

  const std::string& target() const { return target_; }

  // Counts from now on; what was asked before (the late releases of files
  // closed before included) is not counted.
  void Reset() {
    Barrier();
    for (auto& count : shared_->by_opcode) count.store(0);
  }
  // The requests counted since the last Reset, every request this process
  // made before included.
  counting_fs::RequestCounts Read() {
    Barrier();
    return counting_fs::RequestCounts::Read(*shared_);
  }

 private:
  static constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
  static constexpr char kBarrierName[] = ".korvan-counting-barrier";
#ifdef KORVAN_COUNTING_FS
  static constexpr char kProgram[] = KORVAN_COUNTING_FS;
#else
  static constexpr char kProgram[] = "";
#endif

  // The file system answers one request at a time, in the order they were
  // queued: once the barrier's own is answered, every earlier one is
  // counted. Its fsync is not counted.
  void Barrier() {
    if (barrier_ >= 0) ::fsync(barrier_);
  }

  void Unmount() {
    if (::umount2(target_.c_str(), 0) != 0) {
      ::umount2(target_.c_str(), MNT_DETACH);
    }
  }

  std::string target_;
  std::string counts_path_;
  counting_fs::SharedCounts* shared_ = nullptr;
  int barrier_ = -1;
};

}  // namespace bench

#endif  // KORVAN_BENCH_COUNTING_MOUNT_H_
