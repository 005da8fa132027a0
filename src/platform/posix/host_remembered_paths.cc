// The host platform's use of its path memo: a path named again is found
// where it was found before, as long as that is still true (path_memo.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>

#include "platform/posix/host_platform.h"

namespace platform {

namespace {

// Only a path with its drive letter and root is remembered: a relative one
// depends on the current directory, and a network path's server and share
// are matched by rules of their own (PathMap), which the memo does not
// repeat.
bool IsFullPath(const std::string& path) {
  return path.size() >= 3 && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

}  // namespace

const PathMemo::Entry* HostPlatform::RememberedEntry(const std::string& path) {
  if (!IsFullPath(path)) return nullptr;
  PathMemo::Entry* entry = memo_.Find(path);
  if (entry == nullptr) return nullptr;
  if (entry->case_blind && !entry->watched() && !PathMemo::StampsHold(*entry)) {
    memo_.Forget(path);  // a folder searched changed: search it again
    return nullptr;
  }
  return entry;
}

bool HostPlatform::StillWatched(const std::string& path,
                                const PathMemo::Entry*& entry) {
  if (!entry->watched()) return true;
  // A change reported while the caller's call ran: the entry is kept only
  // if it was not touched.
  if (memo_.TakeChanges()) {
    PathMemo::Entry* kept = memo_.Find(path);
    entry = kept;
    if (kept == nullptr) return false;
    if (!kept->watched()) return PathMemo::StampsHold(*kept);
  }
  memo_.Use(*entry);
  return true;
}

std::optional<FileStatus> HostPlatform::StatRemembered(
    const std::string& path) {
  const PathMemo::Entry* entry = RememberedEntry(path);
  if (entry == nullptr) return std::nullopt;
  struct stat st;
  const int result = StatHeld(entry->resolved, &st);
  const int error = result == 0 ? 0 : errno;
  if (!StillWatched(path, entry)) return std::nullopt;
  if (result == 0) return StatusOf(st);
  if (!IsMissing(error)) {
    throw ErrnoError("cannot read the status of", entry->windows, error);
  }
  // Gone: resolved afresh, since a name of another case may stand there.
  memo_.Forget(path);
  return std::nullopt;
}

HostPlatform::Resolved HostPlatform::Unlooked(const PathMemo::Entry& entry) {
  return Resolved{entry.windows,
                  {entry.resolved, true, entry.listed_name, {}},
                  std::nullopt};
}

std::optional<HostPlatform::Resolved> HostPlatform::ResolveRemembered(
    const std::string& path) {
  const PathMemo::Entry* entry = RememberedEntry(path);
  if (entry == nullptr) return std::nullopt;
  struct stat st;
  const int result = LookHeld(entry->resolved, &st);
  if (!StillWatched(path, entry)) return std::nullopt;
  if (result == 0) {
    return Resolved{
        entry->windows, {entry->resolved, true, entry->listed_name, {}}, st};
  }
  memo_.Forget(path);
  return std::nullopt;
}

void HostPlatform::RememberExact(const std::string& path,
                                 const WindowsPath& parsed,
                                 const HostLocation& location) {
  if (!location.found || !IsFullPath(path)) return;
  PathMemo::Entry entry;
  entry.windows = parsed.Text();
  entry.resolved = location.host_path;
  entry.listed_name = location.listed_name;
  memo_.Remember(path, std::move(entry));
}

HostLocation HostPlatform::LocateAndRemember(const std::string& path,
                                             const WindowsPath& parsed) {
  const timespec search_began = PathMemo::WallClock();
  HostLocation location = paths_.Locate(parsed);
  if (!location.found || !IsFullPath(path)) return location;
  if (location.searched.empty()) {
    RememberExact(path, parsed, location);
    return location;
  }
  PathMemo::Entry entry;
  entry.windows = parsed.Text();
  entry.resolved = location.host_path;
  entry.listed_name = location.listed_name;
  entry.case_blind = true;
  entry.stamps = PathMemo::StampsBefore(location.searched, search_began);
  entry.watches = memo_.Watch(FoldersOnTheWay(parsed, location.host_path));
  if (entry.watched()) {
    // A change made between the search and the watches is not reported:
    // with them standing, the search is made once more and must agree.
    memo_.TakeChanges();
    HostLocation again = paths_.Locate(parsed);
    if (!again.found || again.host_path != location.host_path) return again;
  } else if (entry.stamps.empty()) {
    return location;  // nothing could tell when it stops being true
  }
  memo_.Remember(path, std::move(entry));
  return location;
}

std::vector<std::string> HostPlatform::FoldersOnTheWay(
    const WindowsPath& parsed, const std::string& resolved) const {
  // The drives folder (a drive's link pointed elsewhere), the drive's own
  // folder, and each folder down to the last name's: the resolved path has
  // one name for each name given.
  std::vector<std::string> folders;
  if (parsed.drive != 'Z') folders.push_back(paths_.drives_root());
  WindowsPath root = parsed;
  root.names.clear();
  std::string folder = paths_.ExactHostPath(root);
  if (folder == "/") folder.clear();
  std::size_t pos = folder.size();
  for (std::size_t i = 0; i < parsed.names.size(); ++i) {
    folders.push_back(folder.empty() ? "/" : folder);
    const std::size_t next = resolved.find('/', pos + 1);
    folder = resolved.substr(0, next);
    pos = folder.size();
  }
  return folders;
}

int HostPlatform::StatHeld(const std::string& host_path, struct stat* st) {
  const HeldFolders::At at = held_folders_.Find(host_path);
  return ::fstatat(at.folder_fd, at.name, st, 0);
}

int HostPlatform::LookHeld(const std::string& host_path, struct stat* st) {
  const HeldFolders::At at = held_folders_.Find(host_path);
  return ::fstatat(at.folder_fd, at.name, st, AT_SYMLINK_NOFOLLOW);
}

void HostPlatform::RememberOpened(const std::string& windows_path,
                                  const Resolved& file) {
  if (!IsFullPath(windows_path)) return;
  PathMemo::Entry entry;
  entry.windows = file.windows;
  entry.resolved = file.host.host_path;
  entry.listed_name = file.host.listed_name;
  memo_.Remember(windows_path, std::move(entry));
}

Descriptor HostPlatform::OpenHeld(const std::string& host_path,
                                  const std::string& windows, int flags,
                                  struct stat* status) {
  return WithRoom([&] {
    const HeldFolders::At at = held_folders_.Find(host_path);
    return OpenRegularAt(at.folder_fd, at.name, windows, flags, "cannot open",
                         status);
  });
}

Descriptor HostPlatform::WithRoom(const std::function<Descriptor()>& open) {
  for (;;) {
    try {
      return open();
    } catch (const Error& error) {
      // A folder held for the view leaves its descriptor to this open.
      if (!OutOfDescriptors(error.error_number()) ||
          !held_folders_.GiveBackOne()) {
        throw;
      }
    }
  }
}

}  // namespace platform
