// The lock file of a world's turns.
#include "demo/turn_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>

namespace demo {

namespace {

constexpr std::size_t kLongestContent = 4096;

std::runtime_error LockError(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

std::string NewId() {
  std::random_device random;
  std::ostringstream id;
  id << std::hex << random() << random();
  return id.str();
}

// The value of the line "key=" in the file's content; "" when none.
std::string LineValue(const std::string& content, const std::string& key) {
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

// The content always has the same length (the beat is written in ten
// digits), so a rewrite is one write, never a truncation.
bool WriteWhole(int fd, const std::string& content) {
  return ::pwrite(fd, content.data(), content.size(), 0) ==
         static_cast<ssize_t>(content.size());
}

}  // namespace

TurnLock::TurnLock(std::string host_path, std::string holder)
    : host_path_(std::move(host_path)),
      holder_of_mine_(std::move(holder)),
      id_(NewId()) {}

TurnLock::~TurnLock() {
  try {
    Release();
  } catch (const std::exception&) {
    // The file stays; it stands still, and a follower takes it over.
  }
}

std::string TurnLock::Content() const {
  char beat[16];
  std::snprintf(beat, sizeof beat, "%010ld", beat_ % 10000000000L);
  return "Id=" + id_ + "\r\nHolder=" + holder_of_mine_ + "\r\nBeat=" + beat +
         "\r\n";
}

std::string TurnLock::HolderIn(const std::string& content) {
  return LineValue(content, "Holder");
}

std::string TurnLock::IdIn(const std::string& content) {
  return LineValue(content, "Id");
}

std::optional<TurnLock::Seen> TurnLock::Look() const {
  return LookAt(host_path_);
}

std::optional<TurnLock::Seen> TurnLock::LookAt(const std::string& path) {
  // Never through a link: a link put in its place would lead elsewhere. A
  // pipe or a device does not block the open, and refuses the read.
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw LockError("cannot read the turns' lock file", path);
  }
  Seen seen;
  seen.content.resize(kLongestContent);
  const ssize_t got = ::pread(fd, seen.content.data(), seen.content.size(), 0);
  const int error = errno;
  ::close(fd);
  if (got < 0) {
    errno = error;
    throw LockError("cannot read the turns' lock file", path);
  }
  seen.content.resize(static_cast<std::size_t>(got));
  return seen;
}

bool TurnLock::Create() {
  const int fd =
      ::open(host_path_.c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw LockError("cannot create the turns' lock file", host_path_);
  }
  ++beat_;
  const bool written = WriteWhole(fd, Content());
  const int error = errno;
  ::close(fd);
  if (!written) {
    ::unlink(host_path_.c_str());
    errno = error;
    throw LockError("cannot write the turns' lock file", host_path_);
  }
  held_ = true;
  holder_ = holder_of_mine_;
  watched_.reset();
  return true;
}

bool TurnLock::Refresh() {
  // Read at the path, not through a descriptor kept open: a follower that
  // took the lock over removed this program's file and made its own there.
  // Never through a link; a pipe or device reads as no one's.
  const int fd =
      ::open(host_path_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw LockError("cannot open the turns' lock file", host_path_);
  }
  std::string content(kLongestContent, '\0');
  const ssize_t got = ::pread(fd, content.data(), content.size(), 0);
  content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  bool ours = IdIn(content) == id_;
  if (ours) {
    ++beat_;
    ours = WriteWhole(fd, Content());
  } else {
    holder_ = HolderIn(content);
  }
  ::close(fd);
  return ours;
}

bool TurnLock::RemoveStale(const Seen& seen, Clock::time_point now) {
  struct stat stale;
  if (::lstat(host_path_.c_str(), &stale) != 0) return errno == ENOENT;
  // The second name is the stale file's own: only one follower can make it,
  // and it leads to the very file that follower judged.
  std::ostringstream name;
  name << host_path_ << "." << std::hex << stale.st_ino << "-"
       << std::hash<std::string>()(seen.content) << ".claim";
  const std::string claim = name.str();
  if (::link(host_path_.c_str(), claim.c_str()) != 0) {
    if (errno == ENOENT) return true;  // gone meanwhile: free
    if (errno == EEXIST) {
      // Another follower takes it over, or died doing so: its claim is
      // judged as the stale file was, once more the whole time.
      if (now - unchanged_since_ >= 2 * kStaleAfter) ::unlink(claim.c_str());
      return false;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
      throw LockError("cannot take over the turns' lock file", host_path_);
    }
    // A file system without hard links: a look, then the removal.
    if (Look() != seen) return false;
    ::unlink(host_path_.c_str());
    return true;
  }
  // The claim leads to the file at the path when it was made: the one
  // judged stale, unless its holder wrote it just now.
  struct stat at_path, claimed;
  const std::optional<Seen> content = LookAt(claim);
  const bool same = ::lstat(host_path_.c_str(), &at_path) == 0 &&
                    ::lstat(claim.c_str(), &claimed) == 0 &&
                    at_path.st_ino == claimed.st_ino &&
                    at_path.st_dev == claimed.st_dev && content == seen;
  if (same) ::unlink(host_path_.c_str());
  ::unlink(claim.c_str());
  return same;
}

bool TurnLock::Beat(Clock::time_point now) {
  change_ = Change::kNone;
  if (held_) {
    if (Refresh()) return true;
    held_ = false;
    // Gone altogether (a follower removed it while this program stalled,
    // and nobody made one since): taken again.
    if (!Look() && Create()) return true;
    change_ = Change::kLost;
    previous_holder_ = holder_of_mine_;
    watched_.reset();
    return false;
  }
  std::optional<Seen> seen = Look();
  if (!seen) {
    if (Create()) change_ = Change::kTook;
    return held_;
  }
  holder_ = HolderIn(seen->content);
  if (!watched_ || *watched_ != *seen) {
    watched_ = seen;
    unchanged_since_ = now;
    return false;
  }
  if (now - unchanged_since_ < kStaleAfter) return false;
  const std::string gone = holder_;
  if (RemoveStale(*seen, now) && Create()) {
    change_ = Change::kTookOver;
    previous_holder_ = gone;
  }
  return held_;
}

void TurnLock::Release() {
  if (!held_) return;
  held_ = false;
  std::optional<Seen> seen = Look();
  if (seen && IdIn(seen->content) == id_) ::unlink(host_path_.c_str());
}

}  // namespace demo
