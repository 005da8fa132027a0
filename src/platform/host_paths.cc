// Windows-form paths over the drives folder: parsing, case-blind lookup and
// the way back from host paths.
#include "platform/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/error.h"
#include "text/text.h"

namespace platform {

namespace {

// The drive whose folder is the host root itself: DriveFolder gives "" for it, EnsureDriveFolder
// creates nothing for it, and ToWindows gives it any host path outside the drives folder.
constexpr char kHostRootDrive = 'Z';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Adds the names of `rest` to `names`, dropping "." and empty names; ".."
// removes the last name and stops at the root.
void AddNames(std::string_view rest, std::vector<std::string>& names) {
  std::size_t pos = 0;
  // The bound is `<=` so that the name after the last separator is taken too: "a\b" yields "a"
  // then "b", and a trailing separator only adds an empty name, which is dropped.
  while (pos <= rest.size()) {
    std::size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view name = rest.substr(pos, end - pos);
    // ".." at the drive's root is dropped, so "C:\..\x" is C:\x.
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    pos = end + 1;
  }
}

// Gives "" when `from` is past the end, which makes a drive's root "C:\" in Text().
std::string Join(const std::vector<std::string>& names, std::size_t from,
                 char separator) {
  std::string out;
  for (std::size_t i = from; i < names.size(); ++i) {
    if (i > from) out += separator;
    out += names[i];
  }
  return out;
}

bool HostExists(const std::string& host_path) {
  struct stat st;
  return ::lstat(host_path.c_str(), &st) == 0;
}

// The entry of `folder` whose name matches `name` without regard to case;
// the first in byte order when several do (a host may hold "a" and "A").
std::string FindCaseBlind(const std::string& folder, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(
      ::opendir(folder.empty() ? "/" : folder.c_str()), &::closedir);
  // "" here, as for no match, makes Locate stop its search at this name.
  if (!dir) return "";
  const std::string wanted = text::UpperCase(name);
  std::string best;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (text::UpperCase(candidate) != wanted) continue;
    // The least in byte order wins whatever order readdir lists them in: of "A" and "a", "A".
    if (best.empty() || candidate < best) best = candidate;
  }
  return best;
}

bool StartsWithNames(const std::vector<std::string>& names,
                     const std::vector<std::string>& prefix) {
  if (prefix.size() > names.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (names[i] != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string WindowsPath::Text() const {
  return std::string(1, drive) + ":\\" + Join(names, 0, '\\');
}

std::string WindowsPath::Folder() const {
  if (names.empty()) return std::string(1, drive) + ":";
  return Text();
}

WindowsPath ParseWindowsPath(std::string_view path,
                             const WindowsPath& current) {
  const std::string shown(path);
  if (path.empty()) throw Error("cannot use an empty path");
  if (path.find('\0') != std::string_view::npos) {
    throw Error("cannot use the path", shown, "it holds a NUL byte");
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    throw Error("cannot use the path", shown,
                "network paths are not supported");
  }
  WindowsPath result;
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = letter - 'a' + 'A';
    if (letter < 'A' || letter > 'Z') {
      throw Error("cannot use the path", shown, "no such drive");
    }
    result.drive = letter;
    rest = path.substr(2);
    // "C:x" with the current folder C:\Korvan gives C:\Korvan\x; "D:x" there gives D:\x, as does
    // "C:\x" for C:.
    if ((rest.empty() || !IsSeparator(rest[0])) && letter == current.drive) {
      result.names = current.names;
    }
  } else {
    result.drive = current.drive;
    // A leading separator without a drive ("\x") starts at the current drive's root.
    if (!IsSeparator(path[0])) result.names = current.names;
  }
  AddNames(rest, result.names);
  return result;
}

std::vector<std::string> SplitHostPath(std::string_view host_path) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos <= host_path.size()) {
    std::size_t end = host_path.find('/', pos);
    if (end == std::string_view::npos) end = host_path.size();
    std::string_view name = host_path.substr(pos, end - pos);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    pos = end + 1;
  }
  return names;
}

PathMap::PathMap(std::string drives_root)
    : root_names_(SplitHostPath(drives_root)) {
  // Rebuilt from the names, so "/srv//drives/" is kept as "/srv/drives" and an empty root as "/".
  drives_root_ = "/" + Join(root_names_, 0, '/');
  char real[PATH_MAX];
  if (::realpath(drives_root_.c_str(), real) != nullptr) {
    real_root_names_ = SplitHostPath(real);
  } else {
    // When realpath fails, the lexical names stand in for the real ones, so ToWindows still
    // matches the lexical form.
    real_root_names_ = root_names_;
  }
}

std::string PathMap::DriveFolder(char drive) const {
  if (drive == kHostRootDrive) return "";
  std::string folder = drives_root_;
  if (folder != "/") folder += '/';
  // With the root "/srv/drives", drive D is "/srv/drives/d"; with the root "/", it is "/d".
  return folder + static_cast<char>(drive - 'A' + 'a');
}

std::string PathMap::ExactHostPath(const WindowsPath& path) const {
  std::string host = DriveFolder(path.drive);
  for (const std::string& name : path.names) host += "/" + name;
  // Z: with no names builds "", which stands for the host root.
  return host.empty() ? "/" : host;
}

void PathMap::EnsureDriveFolder(const WindowsPath& path) const {
  if (path.drive == kHostRootDrive) return;
  const std::string folder = DriveFolder(path.drive);
  if (HostExists(folder)) return;
  // Create the drives folder and its parents, then the drive itself.
  std::string partial;
  std::vector<std::string> names = SplitHostPath(folder);
  for (const std::string& name : names) {
    partial += "/" + name;
    // Each prefix is made in turn, so existing parents pass through EEXIST and a missing drives
    // folder is created along with the drive.
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
      WindowsPath root{path.drive, {}};
      throw ErrnoError("cannot create the folder of drive", root.Text(), errno);
    }
  }
}

HostLocation PathMap::Locate(const WindowsPath& path) const {
  HostLocation location;
  location.host_path = ExactHostPath(path);
  location.listed_name = path.names.empty() ? "" : path.names.back();
  // When the exact names exist, no folder is listed and no drive folder is created.
  if (HostExists(location.host_path)) {
    location.found = true;
    return location;
  }
  EnsureDriveFolder(path);
  std::string host = DriveFolder(path.drive);
  std::size_t i = 0;
  // Each name is tried exactly, then case-blind; the loop stops at the first name with neither, so
  // `i` counts the names found.
  for (; i < path.names.size(); ++i) {
    std::string candidate = host + "/" + path.names[i];
    if (HostExists(candidate)) {
      host = candidate;
      continue;
    }
    std::string match = FindCaseBlind(host, path.names[i]);
    if (match.empty()) break;
    host += "/" + match;
  }
  location.found = i == path.names.size();
  // The names not found keep the given case: for C:\Korvan\New\x where only "korvan" exists, the
  // path ends ".../c/korvan/New/x", found is false and listed_name is "x".
  for (; i < path.names.size(); ++i) host += "/" + path.names[i];
  location.host_path = host.empty() ? "/" : host;
  if (!path.names.empty()) {
    location.listed_name = host.substr(host.rfind('/') + 1);
  }
  return location;
}

WindowsPath PathMap::ToWindows(std::string_view host_path) const {
  std::vector<std::string> names = SplitHostPath(host_path);
  // Both the lexical and the link-resolved root are tried, so a path given in either form maps to
  // its drive.
  for (const auto* root : {&root_names_, &real_root_names_}) {
    // The drives root itself, or a path outside it, names no drive.
    if (!StartsWithNames(names, *root) || names.size() <= root->size()) {
      continue;
    }
    const std::string& letter = names[root->size()];
    // Only a single letter a to y names a drive; ".../z/x" is not Z:, which is the host root, and
    // falls through to the Z: form of the whole path.
    if (letter.size() != 1 || letter[0] < 'a' || letter[0] > 'z' ||
        letter[0] == 'z') {
      continue;
    }
    WindowsPath result;
    result.drive = static_cast<char>(letter[0] - 'a' + 'A');
    result.names.assign(names.begin() + root->size() + 1, names.end());
    return result;
  }
  // Outside the drives folder every name is kept: "/etc/hosts" becomes Z:\etc\hosts.
  WindowsPath result;
  result.drive = kHostRootDrive;
  result.names = std::move(names);
  return result;
}

}  // namespace platform
