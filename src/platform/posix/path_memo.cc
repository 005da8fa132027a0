// The memo of resolved paths, and what keeps its case-blind entries true.
#include "platform/posix/path_memo.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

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

// Whether the folder's last change lies far enough before `looked` for any
// later change to show in its times.
bool Settled(bool network, const struct stat& st, const timespec& looked) {
  const std::int64_t settle =
      network ? kNetworkSettleNanoseconds : kLocalSettleNanoseconds;
  // The change time: a program can set a folder's modification time, but
  // not this one, which any change sets to the clock.
  return Nanoseconds(st.st_ctim) < Nanoseconds(looked) - settle;
}

}  // namespace

timespec PathMemo::WallClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

PathMemo::PathMemo(bool watch)
    : watch_(watch),
      watches_(FolderWatches::kMostWatches, FolderWatches::Events::kNames,
               FolderWatches::Asking::kRingFirst) {}

PathMemo::Entry* PathMemo::Find(const std::string& path) {
  return const_cast<Entry*>(std::as_const(*this).Find(path));
}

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
    const std::vector<SearchedFolder>& folders, const timespec& search_began) {
  std::vector<FolderStamp> stamps;
  for (const SearchedFolder& searched : folders) {
    struct stat st;
    if (::stat(searched.folder.c_str(), &st) != 0) return {};
    const bool network = OnNetworkFileSystem(searched.folder);
    const bool settled = Settled(network, st, search_began);
    if (!settled && searched.name.empty()) return {};
    stamps.push_back({searched.folder, st.st_dev, st.st_ino, st.st_mtim,
                      st.st_ctim, searched.name, searched.match, settled,
                      network});
  }
  return stamps;
}

bool PathMemo::StampsHold(Entry& entry) {
  for (FolderStamp& stamp : entry.stamps) {
    const timespec looked = WallClock();
    struct stat st;
    if (::stat(stamp.folder.c_str(), &st) != 0 || st.st_dev != stamp.device ||
        st.st_ino != stamp.inode) {
      return false;
    }
    if (stamp.settled && SameTime(st.st_mtim, stamp.modified) &&
        SameTime(st.st_ctim, stamp.changed)) {
      continue;
    }
    // Names came or went (on a network disk often only a writer's lock
    // file): the folder is listed again, after the status call, so that
    // the listing shows every change its times may hide.
    if (stamp.name.empty() || stamp.match.empty() ||
        FindCaseBlind(stamp.folder, stamp.name) != stamp.match) {
      return false;
    }
    if (Settled(stamp.network, st, looked)) {
      stamp.modified = st.st_mtim;
      stamp.changed = st.st_ctim;
      stamp.settled = true;
    }
  }
  return !entry.stamps.empty();
}

}  // namespace platform
