// The host platform's use of its path memo: a path named again is found
// where it was found before, as long as that is still true (path_memo.h).
#include <sys/stat.h>

#include <cerrno>

#include "platform/host_platform.h"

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

// Whether every name found case-blind is still missing in its exact case.
bool ExactNamesMissing(const PathMemo::Entry& entry) {
  struct stat st;
  for (const std::string& exact : entry.exact_names) {
    if (::lstat(exact.c_str(), &st) == 0 || !IsMissing(errno)) return false;
  }
  return true;
}

}  // namespace

const PathMemo::Entry* HostPlatform::RememberedEntry(const std::string& path) {
  if (!IsFullPath(path)) return nullptr;
  const PathMemo::Entry* entry = memo_.Find(path);
  if (entry == nullptr) return nullptr;
  if (entry->case_blind() && !entry->watched && !ExactNamesMissing(*entry)) {
    memo_.Forget(path);  // the exact name wins the moment it appears
    return nullptr;
  }
  return entry;
}

std::optional<FileStatus> HostPlatform::StatRemembered(
    const std::string& path) {
  const PathMemo::Entry* entry = RememberedEntry(path);
  if (entry == nullptr) return std::nullopt;
  struct stat st;
  const int result = ::stat(entry->resolved.c_str(), &st);
  const int error = result == 0 ? 0 : errno;
  // A change reported while the call ran forgets every watched entry (and
  // only those: `entry` stays valid when none was reported).
  if (entry->watched && memo_.FoldersChanged()) return std::nullopt;
  if (result == 0) return StatusOf(st);
  if (!IsMissing(error)) {
    throw ErrnoError("cannot read the status of", entry->windows, error);
  }
  // Gone: resolved afresh, since a name of another case may stand there.
  memo_.Forget(path);
  return std::nullopt;
}

std::optional<HostPlatform::Resolved> HostPlatform::ResolveRemembered(
    const std::string& path) {
  const PathMemo::Entry* entry = RememberedEntry(path);
  if (entry == nullptr) return std::nullopt;
  Resolved resolved{entry->windows,
                    {entry->resolved, true, entry->listed_name}};
  const bool watched = entry->watched;
  struct stat st;
  const int result = ::lstat(entry->resolved.c_str(), &st);
  if (watched && memo_.FoldersChanged()) return std::nullopt;
  if (result == 0) return resolved;
  memo_.Forget(path);
  return std::nullopt;
}

void HostPlatform::RememberResolution(const std::string& path,
                                      const WindowsPath& parsed,
                                      const HostLocation& location) {
  if (!location.found || !IsFullPath(path)) return;
  PathMemo::Entry entry;
  entry.windows = parsed.Text();
  entry.resolved = location.host_path;
  entry.listed_name = location.listed_name;
  // The folders on the way, from the drive's own folder down, and the names
  // found in them only case-blind: the resolved path has one name for each
  // name given.
  std::vector<std::string> folders;
  WindowsPath root = parsed;
  root.names.clear();
  std::string folder = paths_.ExactHostPath(root);
  if (folder == "/") folder.clear();
  std::size_t pos = folder.size();
  for (const std::string& given : parsed.names) {
    folders.push_back(folder.empty() ? "/" : folder);
    const std::size_t next = entry.resolved.find('/', pos + 1);
    const std::string found = entry.resolved.substr(
        pos + 1,
        next == std::string::npos ? std::string::npos : next - pos - 1);
    if (found != given) entry.exact_names.push_back(folder + "/" + given);
    folder += "/" + found;
    pos = folder.size();
  }
  if (!entry.case_blind()) folders.clear();
  memo_.Remember(path, std::move(entry), folders);
}

}  // namespace platform
