// The memo of resolved paths, and what keeps its case-blind entries true.
#include "platform/path_memo.h"

#include <sys/stat.h>

#include <algorithm>

namespace platform {

namespace {

// How long before the search a folder's last change must lie for its stamp
// to be trusted. A local file system takes its times from this computer's
// clock, a tick (at most 10 ms) behind; a network file system takes them
// from its server's, which may run a little ahead or behind.
constexpr std::int64_t kLocalSettleNanoseconds = 20'000'000;
constexpr std::int64_t kNetworkSettleNanoseconds = 2'000'000'000;

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

PathMemo::PathMemo(bool watch) : watch_(watch) {}

const PathMemo::Entry* PathMemo::Find(const std::string& path) const {
  if (last_ != nullptr && last_->first == path) return &last_->second;
  auto found = entries_.find(path);
  if (found == entries_.end()) return nullptr;
  last_ = &*found;
  return &found->second;
}

void PathMemo::Remember(const std::string& path, Entry entry) {
  last_ = nullptr;
  if (entries_.size() >= kMostEntries) entries_.clear();
  entries_.insert_or_assign(path, std::move(entry));
}

void PathMemo::Forget(const std::string& path) {
  last_ = nullptr;
  entries_.erase(path);
}

std::vector<int> PathMemo::Watch(const std::vector<std::string>& folders) {
  std::vector<int> watches;
  if (!watch_) return watches;
  for (const std::string& folder : folders) {
    const int watch = watches_.Watch(folder);
    if (watch < 0) return {};
    watches.push_back(watch);
  }
  return watches;
}

bool PathMemo::TakeChanges() {
  const FolderWatches::Changes changes = watches_.TakeChanges();
  if (!changes.any()) return false;
  bool touched = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = it->second;
    bool changed = false, given_back = false;
    for (int watch : entry.watches) {
      changed = changed || changes.everything ||
                std::find(changes.changed.begin(), changes.changed.end(),
                          watch) != changes.changed.end();
      given_back = given_back || std::find(changes.given_back.begin(),
                                           changes.given_back.end(),
                                           watch) != changes.given_back.end();
    }
    if (given_back && !changed) {
      // Past the bound of watches the plain check takes over.
      entry.watches.clear();
      changed = entry.stamps.empty();
      touched = true;
    }
    if (changed) {
      it = entries_.erase(it);
      touched = true;
    } else {
      ++it;
    }
  }
  if (touched) last_ = nullptr;
  return touched;
}

void PathMemo::Use(const Entry& entry) {
  for (int watch : entry.watches) watches_.Use(watch);
}

std::vector<PathMemo::FolderStamp> PathMemo::StampsBefore(
    const std::vector<std::string>& folders, const timespec& search_began) {
  std::vector<FolderStamp> stamps;
  for (const std::string& folder : folders) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return {};
    const std::int64_t settle = OnNetworkFileSystem(folder)
                                    ? kNetworkSettleNanoseconds
                                    : kLocalSettleNanoseconds;
    // The change time: a program can set a folder's modification time, but
    // not this one, which any change sets to the clock.
    if (Nanoseconds(st.st_ctim) >= Nanoseconds(search_began) - settle) {
      return {};
    }
    stamps.push_back({folder, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim});
  }
  return stamps;
}

bool PathMemo::StampsHold(const Entry& entry) {
  for (const FolderStamp& stamp : entry.stamps) {
    struct stat st;
    if (::stat(stamp.folder.c_str(), &st) != 0 || st.st_dev != stamp.device ||
        st.st_ino != stamp.inode || !SameTime(st.st_mtim, stamp.modified) ||
        !SameTime(st.st_ctim, stamp.changed)) {
      return false;
    }
  }
  return !entry.stamps.empty();
}

}  // namespace platform
