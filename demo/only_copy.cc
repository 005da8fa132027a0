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

// How long a second copy waits for the id of the one holding the lock:
// at most a second, looked at every 10 ms (a loaded machine may keep it
// from running for a while between taking the lock and writing its id).
constexpr int kIdAttempts = 100;
constexpr useconds_t kIdPauseMicroseconds = 10000;

std::runtime_error LockError(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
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
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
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
  // A copy started at the same moment may hold the lock and not yet have
  // written its id: it is given a short while, never more.
  for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
    if (attempt > 0) ::usleep(kIdPauseMicroseconds);
    char id[32] = {};
    const ssize_t got = ::pread(fd_, id, sizeof id - 1, 0);
    const std::string text(id, got > 0 ? got : 0);
    // Only a whole line: the holder writes its id and a line end at once.
    if (text.find('\n') == std::string::npos) continue;
    holder_ = text.substr(0, text.find_first_not_of("0123456789"));
    return;
  }
}

OnlyCopy::~OnlyCopy() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace demo
