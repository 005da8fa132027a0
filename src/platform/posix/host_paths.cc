// Windows-form paths over the drives folder: parsing, drive letters and
// network shares, case-blind lookup and the way back from host paths.
#include "platform/posix/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/error.h"
#include "text/names.h"

namespace platform {

namespace {

constexpr char kHostRootDrive = 'Z';
// The folder of the drives folder that holds <server>/<share>.
constexpr char kSharesFolderName[] = "unc";
constexpr char kNoShare[] =
    "a network path names a server and a share (\\\\server\\share\\...)";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Adds the names of `rest` to `names`, dropping "." and empty names; ".."
// removes the last name and stops at the root.
void AddNames(std::string_view rest, std::vector<std::string>& names) {
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view name = rest.substr(pos, end - pos);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    pos = end + 1;
  }
}

// The first name of `rest` after any separators; removes both from `rest`.
std::string_view TakeName(std::string_view& rest) {
  while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  std::string_view name = rest.substr(0, end);
  rest.remove_prefix(end);
  return name;
}

// Server and share of "\\server\share\rest" (any separators), `rest` left
// with what follows them.
void ParseShare(std::string_view& rest, const std::string& shown,
                WindowsPath& result) {
  std::string_view server = TakeName(rest);
  std::string_view share = TakeName(rest);
  if (server == "?" || server == ".") {
    throw Error("cannot use the path", shown, "device paths are not supported");
  }
  for (std::string_view name : {server, share}) {
    if (name.empty() || name == "." || name == "..") {
      throw Error("cannot use the path", shown, kNoShare);
    }
  }
  result.drive = WindowsPath::kNetwork;
  result.server = server;
  result.share = share;
}

std::string Join(const std::vector<std::string>& names, std::size_t from,
                 std::size_t to, char separator) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += separator;
    out += names[i];
  }
  return out;
}

// A name in a host folder: "/name" in the root, "folder/name" elsewhere.
std::string Child(const std::string& folder, const std::string& name) {
  return (folder == "/" ? "" : folder) + "/" + name;
}

bool HostExists(const std::string& host_path) {
  struct stat st;
  return ::lstat(host_path.c_str(), &st) == 0;
}

// The names in a host folder, in byte order; none when it cannot be listed.
std::vector<std::string> ListNames(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()),
                                          &::closedir);
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The entries of `folder` that match `name` without regard to case,
// character by character (text/names.h), best first: the name in its host
// form, then the very characters given in another encoding, then other
// cases; of several alike the first in byte order (a host may hold "a" and
// "A").
std::vector<std::string> AllCaseBlind(const std::string& folder,
                                      const std::string& name) {
  std::vector<std::string> matches;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(
      ::opendir(folder.empty() ? "/" : folder.c_str()), &::closedir);
  if (!dir) return matches;
  const std::u32string wanted = text::FoldedName(name);
  while (dirent* entry = ::readdir(dir.get())) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (text::FoldedName(candidate) == wanted) {
      matches.push_back(std::move(candidate));
    }
  }
  const std::string host_name = text::HostName(name);
  const std::u32string characters = text::NameCharacters(name);
  auto rank = [&](const std::string& candidate) {
    if (candidate == host_name) return 0;
    return text::NameCharacters(candidate) == characters ? 1 : 2;
  };
  std::sort(matches.begin(), matches.end(),
            [&](const std::string& a, const std::string& b) {
              const int rank_a = rank(a), rank_b = rank(b);
              return rank_a != rank_b ? rank_a < rank_b : a < b;
            });
  return matches;
}

// Follows `names` down from the host folder `host` ("" for the root), each
// name in its host form when that exists, else matched without regard to
// case. `host` becomes the path of the names found followed by the others
// in their host form; the result is how many were found. The folders that
// had to be searched are added to `searched`.
std::size_t Follow(std::string& host, const std::vector<std::string>& names,
                   std::vector<SearchedFolder>& searched) {
  std::size_t i = 0;
  for (; i < names.size(); ++i) {
    std::string candidate = host + "/" + text::HostName(names[i]);
    if (HostExists(candidate)) {
      host = std::move(candidate);
      continue;
    }
    std::string match = FindCaseBlind(host, names[i]);
    searched.push_back({host.empty() ? "/" : host, names[i], match});
    if (match.empty()) break;
    host += "/" + match;
  }
  const std::size_t found = i;
  for (; i < names.size(); ++i) host += "/" + text::HostName(names[i]);
  return found;
}

// Whether a host path is a folder or a symbolic link to one, or a link to
// nothing (a mount point's folder that is gone).
bool FolderOrLink(const std::string& host_path) {
  struct stat st;
  if (::lstat(host_path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  if (!S_ISLNK(st.st_mode)) return false;
  return ::stat(host_path.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
}

bool StartsWithNames(const std::vector<std::string>& names,
                     const std::vector<std::string>& prefix) {
  if (prefix.size() > names.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), names.begin());
}

// The real path of a host folder as names; false when it cannot be reached.
bool RealFolder(const std::string& host_folder,
                std::vector<std::string>& names) {
  char real[PATH_MAX];
  if (::realpath(host_folder.c_str(), real) == nullptr) return false;
  names = SplitHostPath(real);
  return true;
}

// The real form of a host path: its longest part that exists, with symbolic
// links resolved, followed by the names that do not exist as given.
std::vector<std::string> RealNames(const std::vector<std::string>& names) {
  for (std::size_t keep = names.size();; --keep) {
    std::vector<std::string> real;
    if (RealFolder("/" + Join(names, 0, keep, '/'), real)) {
      real.insert(real.end(), names.begin() + keep, names.end());
      return real;
    }
    if (keep == 0) return names;
  }
}

// A drive letter's folder in the drives folder: one small letter, but z.
bool IsDriveFolderName(const std::string& name) {
  return name.size() == 1 && name[0] >= 'a' && name[0] < 'z';
}

// Host names from `from` on, in the system's text form.
std::vector<std::string> TextNames(const std::vector<std::string>& names,
                                   std::size_t from) {
  std::vector<std::string> out;
  out.reserve(names.size() - std::min(from, names.size()));
  for (std::size_t i = from; i < names.size(); ++i) {
    out.push_back(text::TextName(names[i]));
  }
  return out;
}

}  // namespace

std::string FindCaseBlind(const std::string& folder, const std::string& name) {
  std::vector<std::string> matches = AllCaseBlind(folder, name);
  return matches.empty() ? "" : std::move(matches.front());
}

std::string WindowsPath::Root() const {
  if (network()) return "\\\\" + server + "\\" + share;
  return std::string(1, drive) + ":";
}

std::string WindowsPath::Text() const {
  return Root() + "\\" + Join(names, 0, names.size(), '\\');
}

std::string WindowsPath::Folder() const {
  return names.empty() ? Root() : Text();
}

bool WindowsPath::SameRoot(const WindowsPath& other) const {
  if (network() != other.network()) return false;
  if (!network()) return drive == other.drive;
  return text::NamesMatch(server, other.server) &&
         text::NamesMatch(share, other.share);
}

WindowsPath ParseWindowsPath(std::string_view path,
                             const WindowsPath& current) {
  const std::string shown(path);
  if (path.empty()) throw Error("cannot use an empty path");
  if (path.find('\0') != std::string_view::npos) {
    throw Error("cannot use the path", shown, "it holds a NUL byte");
  }
  WindowsPath result;
  std::string_view rest = path;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    rest.remove_prefix(2);
    ParseShare(rest, shown, result);
  } else if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = letter - 'a' + 'A';
    if (letter < 'A' || letter > 'Z') {
      throw Error("cannot use the path", shown, "no such drive");
    }
    result.drive = letter;
    rest = path.substr(2);
    if ((rest.empty() || !IsSeparator(rest[0])) && !current.network() &&
        letter == current.drive) {
      result.names = current.names;
    }
  } else {
    result.drive = current.drive;
    result.server = current.server;
    result.share = current.share;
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
  drives_root_ = "/" + Join(root_names_, 0, root_names_.size(), '/');
  if (!RealFolder(drives_root_, real_root_names_)) {
    real_root_names_ = root_names_;
  }
}

std::string PathMap::SharesFolder() const {
  return Child(drives_root_, kSharesFolderName);
}

std::string PathMap::DriveFolder(char drive) const {
  if (drive == kHostRootDrive) return "";
  return Child(drives_root_, std::string(1, drive - 'A' + 'a'));
}

std::string PathMap::ExactHostPath(const WindowsPath& path) const {
  std::string host = path.network()
                         ? SharesFolder() + "/" + text::HostName(path.server) +
                               "/" + text::HostName(path.share)
                         : DriveFolder(path.drive);
  for (const std::string& name : path.names) host += "/" + text::HostName(name);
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
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
      WindowsPath root;
      root.drive = path.drive;
      throw ErrnoError("cannot create the folder of drive", root.Text(), errno);
    }
  }
}

HostLocation PathMap::Locate(const WindowsPath& path) const {
  HostLocation location;
  location.host_path = ExactHostPath(path);
  if (HostExists(location.host_path)) {
    location.found = true;
    location.listed_name = LastName(location.host_path, path);
    return location;
  }
  std::string host;
  if (path.network()) {
    // Shares are never created: one without a folder is not mapped.
    if (!FindShare(path, host, location.searched)) {
      throw Error("cannot use the path", path.Text(),
                  "the network share " + path.Root() +
                      " is not mapped: create the folder " + SharesFolder() +
                      "/" + text::HostName(path.server) + "/" +
                      text::HostName(path.share) +
                      ", or a symbolic link there to the share's mount point");
    }
  } else {
    EnsureDriveFolder(path);
    host = DriveFolder(path.drive);
  }
  location.found =
      Follow(host, path.names, location.searched) == path.names.size();
  location.host_path = host.empty() ? "/" : host;
  location.listed_name = LastName(location.host_path, path);
  return location;
}

std::string PathMap::LastName(const std::string& host_path,
                              const WindowsPath& path) {
  if (path.names.empty()) return "";
  return text::TextName(host_path.substr(host_path.rfind('/') + 1));
}

bool PathMap::FindShare(const WindowsPath& path, std::string& host,
                        std::vector<SearchedFolder>& searched) const {
  // Server folders may differ in case only (unc/srv and unc/Srv): the share
  // is looked for in each, the server's name in its host form first, then
  // as a case-blind match ranks them; the first that holds it wins.
  const std::string shares = SharesFolder();
  // The server folders are tried in turn, not only the best: the folder is
  // checked whole, by its stamp alone.
  searched.push_back({shares, "", ""});
  for (const std::string& server : AllCaseBlind(shares, path.server)) {
    std::string folder = shares + "/" + server;
    if (Follow(folder, {path.share}, searched) == 1) {
      host = std::move(folder);
      return true;
    }
  }
  return false;
}

bool PathMap::InsideDrives(const std::vector<std::string>& names,
                           const std::vector<std::string>& root,
                           WindowsPath& result) const {
  if (!StartsWithNames(names, root) || names.size() <= root.size()) {
    return false;
  }
  const std::string& first = names[root.size()];
  std::size_t rest = root.size() + 1;
  if (first == kSharesFolderName) {
    if (names.size() < root.size() + 3) return false;
    result.drive = WindowsPath::kNetwork;
    result.server = text::TextName(names[root.size() + 1]);
    result.share = text::TextName(names[root.size() + 2]);
    rest = root.size() + 3;
  } else if (IsDriveFolderName(first)) {
    result.drive = static_cast<char>(first[0] - 'a' + 'A');
  } else {
    return false;
  }
  result.names = TextNames(names, rest);
  return true;
}

bool PathMap::ThroughLinks(const std::vector<std::string>& names,
                           WindowsPath& result) const {
  const std::vector<std::string> real = RealNames(names);
  bool found = false;
  std::size_t longest = 0;
  for (const MappedRoot& mapped : MappedRoots()) {
    if (mapped.root.drive == kHostRootDrive) continue;
    std::vector<std::string> folder;
    if (!RealFolder(mapped.host_folder, folder)) continue;
    // The innermost folder wins; of two that are the same folder, the first
    // (a drive letter before a share, since names with a drive are full
    // paths to every module).
    if (!StartsWithNames(real, folder) || (found && folder.size() <= longest)) {
      continue;
    }
    found = true;
    longest = folder.size();
    result = mapped.root;
    result.names = TextNames(real, folder.size());
  }
  return found;
}

WindowsPath PathMap::ToWindows(std::string_view host_path) const {
  std::vector<std::string> names = SplitHostPath(host_path);
  WindowsPath result;
  if (InsideDrives(names, root_names_, result) ||
      InsideDrives(names, real_root_names_, result) ||
      ThroughLinks(names, result)) {
    return result;
  }
  result.drive = kHostRootDrive;
  result.names = TextNames(names, 0);
  return result;
}

std::vector<MappedRoot> PathMap::MappedRoots() const {
  std::vector<MappedRoot> roots;
  for (const std::string& name : ListNames(drives_root_)) {
    if (!IsDriveFolderName(name) || !FolderOrLink(Child(drives_root_, name))) {
      continue;
    }
    MappedRoot mapped;
    mapped.root.drive = static_cast<char>(name[0] - 'a' + 'A');
    mapped.host_folder = Child(drives_root_, name);
    roots.push_back(std::move(mapped));
  }
  const std::string shares = SharesFolder();
  // Only folders and links to folders are servers and shares: a file that
  // lies among them is neither.
  for (const std::string& server : ListNames(shares)) {
    const std::string server_folder = shares + "/" + server;
    for (const std::string& share : ListNames(server_folder)) {
      if (!FolderOrLink(server_folder + "/" + share)) continue;
      MappedRoot mapped;
      mapped.root.drive = WindowsPath::kNetwork;
      mapped.root.server = text::TextName(server);
      mapped.root.share = text::TextName(share);
      mapped.host_folder = server_folder + "/" + share;
      roots.push_back(std::move(mapped));
    }
  }
  MappedRoot host_root;
  host_root.root.drive = kHostRootDrive;
  host_root.host_folder = "/";
  roots.push_back(std::move(host_root));
  return roots;
}

}  // namespace platform
