// Files watched through folder watches on their folders.
#include "platform/posix/host_file_watch.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "platform/posix/host_platform.h"

namespace platform {

HostFileWatch::HostFileWatch(
    std::function<std::string(const std::string&)> to_host)
    : to_host_(std::move(to_host)),
      watches_(FolderWatches::kMostWatches,
               FolderWatches::Events::kNamesAndContent) {}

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
  // Each folder is resolved once, however many of its files are watched: on
  // a network file system every resolution is a round trip. Events are
  // matched by MatchKey, which the name given and the name on the disk
  // share. A folder that cannot be resolved alone (a drive's root, say)
  // leaves its files to be resolved whole.
  std::map<std::string, std::optional<std::string>> host_folders;
  const auto host_of = [&](const std::string& path) {
    const std::size_t end = path.find_last_of("\\/");
    if (end != std::string::npos && end > 0 && end + 1 < path.size()) {
      const std::string folder = path.substr(0, end);
      auto known = host_folders.find(folder);
      if (known == host_folders.end()) {
        std::optional<std::string> host;
        try {
          host = to_host_(folder);
        } catch (const std::exception&) {
        }
        known = host_folders.emplace(folder, std::move(host)).first;
      }
      if (known->second && !known->second->empty()) {
        return *known->second + "/" + path.substr(end + 1);
      }
    }
    return to_host_(path);
  };
  for (const std::string& path : paths) {
    if (!seen.insert(path).second) continue;
    std::string host;
    try {
      host = host_of(path);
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
    // Watched again at each call: the same folder keeps its number, and a
    // drive's link pointed elsewhere since gets the folder it leads to now.
    entry.watch = watches_.Watch(folder);
    if (entry.watch >= 0) {
      kept.insert(entry.watch);
    } else {
      for (const auto& file : entry.files) unheard.push_back(file.second);
    }
  }
  for (const auto& [folder, entry] : folders_) {
    if (entry.watch >= 0 && kept.count(entry.watch) == 0) {
      watches_.Unwatch(entry.watch);
      kept.insert(entry.watch);  // one folder under two paths: once
    }
  }
  folders_ = std::move(next);
  unheard_ = std::move(unheard);
}

void HostFileWatch::AllChanged(int watch,
                               std::vector<std::string>& changed) const {
  for (const auto& [folder, entry] : folders_) {
    if (watch != -1 && entry.watch != watch) continue;
    for (const auto& file : entry.files) changed.push_back(file.second);
  }
}

std::vector<std::string> HostFileWatch::TakeHeard() {
  std::vector<std::string> changed;
  const FolderWatches::Changes changes = watches_.TakeChanges();
  // Events were lost, or the watches stopped: anything may have changed.
  if (changes.everything) AllChanged(-1, changed);
  for (int watch : changes.given_back) AllChanged(watch, changed);
  for (const FolderWatches::Changes::Entry& entry : changes.entries) {
    if (entry.name.empty()) {
      // The folder itself moved or went: the next Watch watches whatever
      // stands at its path then.
      AllChanged(entry.watch, changed);
      continue;
    }
    const std::string key = MatchKey(entry.name);
    for (const auto& [folder, watched] : folders_) {
      if (watched.watch != entry.watch) continue;
      auto [first, last] = watched.files.equal_range(key);
      for (auto file = first; file != last; ++file) {
        changed.push_back(file->second);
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
