// The files the window shows, watched.
#include "game/world_watch.h"

#include <algorithm>
#include <exception>

namespace game {

WorldWatch::WorldWatch(databank::Store& store)
    : store_(store), files_(store.platform().NewFileWatch()) {}

void WorldWatch::Add(const std::string& path, ShownChanges kind) {
  if (path.empty()) return;
  kinds_[path] |= kind;
}

void WorldWatch::Watch(const ShownFiles& shown, const Seen& seen) {
  kinds_.clear();
  const auto databank = [&](const std::string& name) {
    return name.empty() ? name : store_.ResolveDatabankPath(name);
  };
  Add(databank(shown.player), {.panel = true});
  Add(databank(shown.travel), {.panel = true});
  Add(databank(shown.world), {.world = true});
  for (const std::string& land : shown.lands) {
    Add(databank(land), {.lands = true});
  }
  for (const std::string& picture : shown.pictures) {
    Add(picture, {.lands = true});
  }
  for (const std::string& player : shown.players) {
    Add(databank(player), {.players = true});
  }
  std::vector<std::string> paths;
  paths.reserve(kinds_.size());
  for (const auto& [path, kind] : kinds_) paths.push_back(path);
  std::sort(paths.begin(), paths.end());
  // Setting the host's watch resolves every path again (so that a drive's
  // link pointed elsewhere leads the watch there): on a shared disk, where
  // no file is heard, a round trip each, for nothing when a redraw showed
  // the same files; those are looked at once a pulse whatever their link.
  if (paths != watched_ || files_->unheard().size() != watched_.size()) {
    files_->Watch(paths);
    watched_ = std::move(paths);
  }
  // Files no longer looked at are forgotten.
  std::unordered_map<std::string, std::optional<platform::FileIdentity>> looked;
  for (const std::string& path : files_->unheard()) {
    auto before = looked_.find(path);
    const auto kind = kinds_.find(path);
    const bool read_whole = kind != kinds_.end() &&
                            (kind->second.panel || kind->second.players) &&
                            !kind->second.world && !kind->second.lands;
    const platform::FileStatus* status =
        before == looked_.end() || read_whole ? seen(path) : nullptr;
    if (status != nullptr) {
      looked.emplace(path, status->exists ? std::optional(status->identity)
                                          : std::nullopt);
    } else if (before != looked_.end()) {
      looked.insert(*before);
    }
  }
  looked_ = std::move(looked);
}

ShownChanges WorldWatch::KindsOf(const std::vector<std::string>& paths) const {
  ShownChanges changes;
  for (const std::string& path : paths) {
    auto kind = kinds_.find(path);
    if (kind != kinds_.end()) changes |= kind->second;
  }
  return changes;
}

ShownChanges WorldWatch::TakeHeard() { return KindsOf(files_->TakeHeard()); }

std::optional<platform::FileIdentity> WorldWatch::IdentityNow(
    const std::string& path) {
  try {
    platform::FileStatus status = store_.platform().Stat(path);
    if (status.exists) return status.identity;
  } catch (const std::exception&) {
    // Unreadable counts as absent; the redraw tells why.
  }
  return std::nullopt;
}

ShownChanges WorldWatch::Look() {
  std::vector<std::string> changed;
  // One walk to each folder for the whole look, then a look at each file's
  // own name there: on a network disk each name of a path is a round trip.
  // A folder replaced meanwhile shows at the next look.
  platform::Platform& platform = store_.platform();
  platform.HoldFolders();
  struct Release {
    platform::Platform& platform;
    ~Release() { platform.ReleaseFolders(); }
  } release{platform};
  for (const std::string& path : files_->unheard()) {
    const std::optional<platform::FileIdentity> now = IdentityNow(path);
    auto before = looked_.find(path);
    if (before == looked_.end()) {
      looked_.emplace(path, now);
    } else if (before->second != now) {
      before->second = now;
      changed.push_back(path);
    }
  }
  return KindsOf(changed);
}

}  // namespace game
