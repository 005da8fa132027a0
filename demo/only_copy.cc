// The lock of the one running korvan-turns: an open file description lock
// (fcntl F_OFD_SETLK), which belongs to the open file, so that no other
// open and close of this process drops it, and which dies with the process.
#include "demo/only_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace demo {

namespace {

// The lock file's bytes: the running copy holds the first for its whole
// life, and the second while it starts (until its log has begun), so that
// a copy that meets it writes its own line only after that start and
// reads the id the holder wrote, not the one a former holder left.
constexpr off_t kRunsByte = 0;
constexpr off_t kStartsByte = 1;

// How long a second copy waits for the holder to have started: at most
// five seconds, looked at every 10 ms (a loaded machine may keep the
// holder from running for a while between taking the lock and starting).
constexpr int kStartAttempts = 500;
constexpr useconds_t kStartPauseMicroseconds = 10000;

std::runtime_error LockError(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

struct flock ByteLock(short type, off_t start, off_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

}  // namespace

OnlyCopy::OnlyCopy(veq::Program& program, const std::string& status,
                   long process_id) {
  const std::string folder = status.substr(0, status.rfind('\\'));
  path_ = folder + "\\" + kOnlyCopyLockName;
  const std::string host_path = program.HostPath(path_);
  // Writable by every user the umask allows, as the STATUS databank beside
  // it is: a copy of another user must be able to take the lock too. Never
  // through a link, which could lead the process id into any file.
  fd_ = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
               0666);
  if (fd_ < 0) throw LockError("cannot open the lock file", path_);
  // Both bytes at once: no copy may see the lock held and the start over.
  struct flock both = ByteLock(F_WRLCK, kRunsByte, 2);
  if (::fcntl(fd_, F_OFD_SETLK, &both) == 0) {
    held_ = true;
    // The id only helps a second copy tell whom it met: a failure to write
    // it changes nothing of the lock.
    const std::string id = std::to_string(process_id) + "\n";
    [[maybe_unused]] const bool written =
        ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, id.data(), id.size(), 0) ==
                                        static_cast<ssize_t>(id.size());
    return;
  }
  if (errno != EAGAIN && errno != EACCES) {
    const std::runtime_error error = LockError("cannot lock", path_);
    ::close(fd_);
    fd_ = -1;
    throw error;
  }
  // The holder is given a short while to start, never more.
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (attempt > 0) ::usleep(kStartPauseMicroseconds);
    struct flock starts = ByteLock(F_WRLCK, kStartsByte, 1);
    if (::fcntl(fd_, F_OFD_GETLK, &starts) != 0) break;
    if (starts.l_type != F_UNLCK) continue;
    char id[32] = {};
    const ssize_t got = ::pread(fd_, id, sizeof id - 1, 0);
    const std::string text(id, got > 0 ? got : 0);
    // Only a whole line: the holder writes its id and a line end at once.
    if (text.find('\n') != std::string::npos) {
      holder_ = text.substr(0, text.find_first_not_of("0123456789"));
    }
    return;
  }
}

void OnlyCopy::Started() {
  if (!held_) return;
  struct flock starts = ByteLock(F_UNLCK, kStartsByte, 1);
  ::fcntl(fd_, F_OFD_SETLK, &starts);
}

OnlyCopy::~OnlyCopy() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace demo
