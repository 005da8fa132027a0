// The host platform's use of its path memo: a path named again is found
// where it was found before, as long as that is still true (path_memo.h).
#include <sys/stat.h>

#include <cerrno>

#include "platform/host_platform.h"

namespace platform {

namespace {

// Only a path with its drive and root is remembered: a relative one depends
// on the current directory.
bool IsFullPath(const std::string& path) {
  return path.size() >= 3 && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::optional<FileStatus> HostPlatform::StatRemembered(
    const std::string& path) {
  if (!IsFullPath(path)) return std::nullopt;
  const PathMemo::Entry* entry = memo_.Find(path);
  if (entry == nullptr) return std::nullopt;
  struct stat st;
  if (!entry->case_blind) {
    if (::stat(entry->exact.c_str(), &st) == 0) return StatusOf(st);
    if (!IsMissing(errno)) {
      throw ErrnoError("cannot read the status of", entry->windows, errno);
    }
    memo_.Forget(path);  // gone; a name of another case may stand there now
    return std::nullopt;
  }
  if (!entry->watched) {
    // The exact name wins the moment it appears.
    if (::stat(entry->exact.c_str(), &st) == 0 || !IsMissing(errno)) {
      memo_.Forget(path);
      return std::nullopt;
    }
  }
  const std::string windows = entry->windows;
  const int result = ::stat(entry->resolved.c_str(), &st);
  const int error = errno;
  // A change reported while the call ran forgets every watched entry.
  if (entry->watched && memo_.FoldersChanged()) return std::nullopt;
  if (result == 0) return StatusOf(st);
  if (!IsMissing(error)) {
    throw ErrnoError("cannot read the status of", windows, error);
  }
  memo_.Forget(path);
  return std::nullopt;
}

std::optional<HostPlatform::Resolved> HostPlatform::ResolveRemembered(
    const std::string& path) {
  if (!IsFullPath(path)) return std::nullopt;
  const PathMemo::Entry* entry = memo_.Find(path);
  if (entry == nullptr) return std::nullopt;
  struct stat st;
  Resolved resolved{entry->windows,
                    {entry->resolved, true, entry->listed_name}};
  if (!entry->case_blind) {
    if (::lstat(entry->exact.c_str(), &st) == 0) return resolved;
  } else if (entry->watched) {
    const int result = ::lstat(entry->resolved.c_str(), &st);
    if (memo_.FoldersChanged()) return std::nullopt;
    if (result == 0) return resolved;
  } else if (::lstat(entry->exact.c_str(), &st) != 0 && IsMissing(errno) &&
             ::lstat(entry->resolved.c_str(), &st) == 0) {
    return resolved;
  }
  memo_.Forget(path);
  return std::nullopt;
}

void HostPlatform::RememberResolution(const std::string& path,
                                      const WindowsPath& parsed,
                                      const HostLocation& location) {
  if (!location.found || !IsFullPath(path)) return;
  PathMemo::Entry entry;
  entry.windows = parsed.Text();
  entry.exact = paths_.ExactHostPath(parsed);
  entry.resolved = location.host_path;
  entry.listed_name = location.listed_name;
  entry.case_blind = entry.resolved != entry.exact;
  std::vector<std::string> folders;
  if (entry.case_blind) {
    // The folders on the way, from the drive's own folder down.
    std::string folder = paths_.ExactHostPath(WindowsPath{parsed.drive, {}});
    folders.push_back(folder);
    const std::size_t last = entry.resolved.rfind('/');
    for (std::size_t slash = entry.resolved.find('/', folder.size() + 1);
         slash != std::string::npos && slash <= last && slash > 0;
         slash = entry.resolved.find('/', slash + 1)) {
      folders.push_back(entry.resolved.substr(0, slash));
    }
  }
  memo_.Remember(path, std::move(entry), folders);
}

}  // namespace platform
