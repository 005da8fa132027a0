// Files watched through folder watches on their folders.
#include "platform/host_file_watch.h"

#include <algorithm>
#include <set>

#include "platform/host_platform.h"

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
