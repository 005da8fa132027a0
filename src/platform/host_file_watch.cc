// Files watched through inotify on their folders.
#include "platform/host_file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/host_drives.h"
#include "platform/host_platform.h"

namespace platform {

namespace {

// What changes a file's content or which file stands at a name: writes,
// times set (the store moves a file's time on after a write of the same
// length), names made, removed or renamed, the folder itself moved or gone.
// Reads, opens and locks are not changes, so the watcher's own reading
// wakes nobody.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                   IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Events after which the folder's watch no longer hears that folder.
constexpr std::uint32_t kFolderGone =
    IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// A file system whose files may change where this kernel does not see it:
// a network one, or a FUSE mount (its files may live anywhere).
bool ChangesUnheard(const FileSystemKind& kind) {
  return kind.network || kind.name.rfind("fuse", 0) == 0 ||
         kind.name == "0x65735546";
}

}  // namespace

HostFileWatch::HostFileWatch(
    std::function<std::string(const std::string&)> to_host)
    : to_host_(std::move(to_host)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

HostFileWatch::~HostFileWatch() {
  if (inotify_ >= 0) ::close(inotify_);
}

std::string HostFileWatch::MatchKey(const std::string& name) {
  std::string key;
  key.reserve(name.size());
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

void HostFileWatch::Watch(const std::vector<std::string>& paths) {
  std::map<std::string, Folder> next;
  std::vector<std::string> unheard;
  std::set<std::string> seen;
  for (const std::string& path : paths) {
    if (!seen.insert(path).second) continue;
    std::string host;
    try {
      host = to_host_(path);
    } catch (const std::exception&) {
      unheard.push_back(path);  // looked at, and told, by the caller
      continue;
    }
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) {
      unheard.push_back(path);
      continue;
    }
    const std::string folder = slash == 0 ? "/" : host.substr(0, slash);
    next[folder].files.emplace(MatchKey(host.substr(slash + 1)), path);
  }
  std::set<int> kept;
  for (auto& [folder, entry] : next) {
    auto before = folders_.find(folder);
    if (before != folders_.end() && before->second.network) {
      entry.network = true;
    } else if (before != folders_.end() && before->second.watch >= 0) {
      // Watched again, one call: the same folder keeps its number, and a
      // drive's link pointed elsewhere since gets the folder it leads to now.
      entry.watch = ::inotify_add_watch(inotify_, folder.c_str(), kChanges);
    } else {
      entry.watch = WatchFolder(folder, entry.network);
    }
    if (entry.watch >= 0) {
      kept.insert(entry.watch);
    } else {
      for (const auto& file : entry.files) unheard.push_back(file.second);
    }
  }
  // Watches no longer needed are given back: the user's watches are shared
  // by all their programs.
  for (const auto& [folder, entry] : folders_) {
    if (entry.watch >= 0 && kept.count(entry.watch) == 0) {
      ::inotify_rm_watch(inotify_, entry.watch);
      kept.insert(entry.watch);  // one folder under two paths: once
    }
  }
  folders_ = std::move(next);
  unheard_ = std::move(unheard);
}

int HostFileWatch::WatchFolder(const std::string& host_folder, bool& network) {
  network = false;
  if (inotify_ < 0) return -1;
  std::optional<FileSystemKind> kind = FileSystemOf(host_folder);
  if (!kind) return -1;  // missing: tried again at the next Watch
  if (ChangesUnheard(*kind)) {
    network = true;
    return -1;
  }
  return ::inotify_add_watch(inotify_, host_folder.c_str(), kChanges);
}

void HostFileWatch::AllChanged(int watch, std::vector<std::string>& changed) {
  for (const auto& [folder, entry] : folders_) {
    if (watch != -1 && entry.watch != watch) continue;
    for (const auto& file : entry.files) changed.push_back(file.second);
  }
}

std::vector<std::string> HostFileWatch::TakeHeard() {
  std::vector<std::string> changed;
  if (inotify_ < 0) return changed;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
    if (length <= 0) break;  // EAGAIN: everything is taken
    for (const char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(at);
      at += sizeof(struct inotify_event) + event->len;
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        AllChanged(-1, changed);  // events were lost: anything may have
        continue;
      }
      if ((event->mask & kFolderGone) != 0) {
        AllChanged(event->wd, changed);
        // A moved folder's watch follows it elsewhere: the next Watch
        // watches whatever stands at the folder's path then.
        if ((event->mask & IN_IGNORED) == 0) {
          ::inotify_rm_watch(inotify_, event->wd);
        }
        for (auto& [folder, entry] : folders_) {
          if (entry.watch == event->wd) entry.watch = -1;
        }
        continue;
      }
      if (event->len == 0) continue;
      const std::string key = MatchKey(event->name);
      for (const auto& [folder, entry] : folders_) {
        if (entry.watch != event->wd) continue;
        auto [first, last] = entry.files.equal_range(key);
        for (auto file = first; file != last; ++file) {
          changed.push_back(file->second);
        }
      }
    }
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  return changed;
}

std::unique_ptr<FileWatch> HostPlatform::NewFileWatch() {
  return std::make_unique<HostFileWatch>(
      [this](const std::string& path) { return ToHostPath(path); });
}

}  // namespace platform
