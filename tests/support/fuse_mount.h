// A FUSE file system over a local folder, as a shared disk whose attributes
// are not cached: every status call and every lookup of a name reaches the
// file system's own process (bindfs with attr_timeout=0 and entry_timeout=0),
// as each reaches the server on a network mount without attribute cache.
// Used by the benchmarks and by the tests that play on such a disk.
#ifndef KORVAN_TEST_SUPPORT_FUSE_MOUNT_H_
#define KORVAN_TEST_SUPPORT_FUSE_MOUNT_H_

#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace test_support {

class FuseMount {
 public:
  // Why no FUSE file system can be mounted on this machine; empty when one
  // can (root, /dev/fuse, bindfs).
  static std::string WhyNot() {
    if (::geteuid() != 0) return "mounting a FUSE file system needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      return "mounting a FUSE file system needs /dev/fuse";
    }
    if (!FoundInPath("bindfs")) {
      return "bindfs is not installed (scripts/bootstrap installs it)";
    }
    return "";
  }

  // Mounts `source` at `target` (host folders; `target` is created). Throws
  // std::runtime_error when the mount fails.
  FuseMount(const std::string& source, const std::string& target)
      : target_(target) {
    std::filesystem::create_directories(target);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start bindfs");
    if (pid == 0) {
      // bindfs returns once the file system answers at `target`.
      ::execlp("bindfs", "bindfs", "-o", "attr_timeout=0,entry_timeout=0",
               source.c_str(), target.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    struct statfs fs;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        ::statfs(target.c_str(), &fs) != 0 || fs.f_type != kFuseMagic) {
      throw std::runtime_error("bindfs could not mount " + source + " at " +
                               target);
    }
  }
  FuseMount(const FuseMount&) = delete;
  FuseMount& operator=(const FuseMount&) = delete;
  // Unmounts; a file system still in use is detached, and goes once the
  // last file open on it is closed.
  ~FuseMount() {
    if (::umount2(target_.c_str(), 0) != 0) {
      ::umount2(target_.c_str(), MNT_DETACH);
    }
  }

  const std::string& target() const { return target_; }

 private:
  static constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;

  static bool FoundInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path == nullptr ? "/usr/bin:/bin" : path;
    std::size_t start = 0;
    while (start <= folders.size()) {
      std::size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      const std::string candidate =
          folders.substr(start, end - start) + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return true;
      start = end + 1;
    }
    return false;
  }

  std::string target_;
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_FUSE_MOUNT_H_
