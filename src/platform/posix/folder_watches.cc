// Folder watches over inotify, read without waiting: no signal is involved,
// so nothing the program does with its signals (a mask inherited through
// exec, a handler of its own) can hide a change.
#include "platform/posix/folder_watches.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/posix/readiness_ring.h"

namespace platform {

namespace {

// Set in a child made by fork(): its descriptors are the parent's.
std::atomic<bool> forked{false};

void NoteForks() {
  static const bool noted = [] {
    return ::pthread_atfork(nullptr, nullptr, [] { forked.store(true); }) == 0;
  }();
  (void)noted;
}

constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR;
// Writes, and times set (a writer moves a file's time on after a write of
// the same length).
constexpr std::uint32_t kContentChanges = IN_MODIFY | IN_ATTRIB;

}  // namespace

bool OnNetworkFileSystem(const std::string& host_folder) {
  struct statfs fs {};
  if (::statfs(host_folder.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (sshfs and others)
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
      return true;
    default:
      return false;
  }
}

bool FolderWatches::Changes::Touches(int watch) const {
  return everything ||
         std::find(changed.begin(), changed.end(), watch) != changed.end() ||
         std::find(given_back.begin(), given_back.end(), watch) !=
             given_back.end();
}

FolderWatches::FolderWatches(std::size_t most_watches, Events events,
                             Asking asking)
    : most_watches_(most_watches),
      events_(events == Events::kNamesAndContent ? kChanges | kContentChanges
                                                 : kChanges),
      asking_(asking) {
  NoteForks();
}

FolderWatches::~FolderWatches() {
  ring_.reset();  // polls the descriptor: goes first
  if (inotify_ >= 0) ::close(inotify_);
}

bool FolderWatches::Open() {
  if (inotify_ >= 0) return true;
  if (failed_ || forked.load()) return false;
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) failed_ = true;
  if (inotify_ >= 0 && asking_ == Asking::kRingFirst) {
    ring_ = std::make_unique<ReadinessRing>(inotify_);
  }
  return inotify_ >= 0;
}

int FolderWatches::Watch(const std::string& host_folder) {
  if (most_watches_ == 0 || forked.load() || !Open()) return -1;
  if (OnNetworkFileSystem(host_folder)) return -1;
  const int watch = ::inotify_add_watch(inotify_, host_folder.c_str(), events_);
  if (watch < 0) return -1;
  const bool added = watches_.find(watch) == watches_.end();
  watches_[watch] = ++clock_;
  if (added && watches_.size() > most_watches_) GiveBackLeastRecentlyUsed();
  return watch;
}

void FolderWatches::Use(int watch) {
  auto found = watches_.find(watch);
  if (found != watches_.end()) found->second = ++clock_;
}

void FolderWatches::Unwatch(int watch) {
  if (watches_.erase(watch) == 0) return;
  ::inotify_rm_watch(inotify_, watch);
}

void FolderWatches::GiveBackLeastRecentlyUsed() {
  auto oldest = std::min_element(
      watches_.begin(), watches_.end(),
      [](const auto& a, const auto& b) { return a.second < b.second; });
  ::inotify_rm_watch(inotify_, oldest->first);
  given_back_.push_back(oldest->first);
  watches_.erase(oldest);
}

FolderWatches::Changes FolderWatches::TakeChanges() {
  Changes changes;
  changes.given_back.swap(given_back_);
  if (inotify_ < 0) return changes;
  if (forked.load(std::memory_order_relaxed)) {
    // The watches answer the parent: this child closes its copy unread.
    ring_.reset();  // this child's copy of the mapping and descriptor
    ::close(inotify_);
    inotify_ = -1;
    watches_.clear();
    changes.everything = true;
    return changes;
  }
  if (ring_ != nullptr) {
    if (ring_->Quiet()) return changes;
    // Taken before the read: what turns the queue readable after the read
    // shows at the next call.
    ring_->Take();
  }
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t length = ::read(inotify_, events, sizeof events);
    if (length <= 0) {
      if (length < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t pos = 0; pos < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + pos);
      pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        changes.everything = true;
        continue;
      }
      if ((event->mask & IN_IGNORED) != 0) watches_.erase(event->wd);
      changes.entries.push_back(
          {event->wd, event->len > 0 ? std::string(event->name) : ""});
      if (std::find(changes.changed.begin(), changes.changed.end(),
                    event->wd) == changes.changed.end()) {
        changes.changed.push_back(event->wd);
      }
    }
  }
  return changes;
}

}  // namespace platform
