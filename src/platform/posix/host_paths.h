// Mapping between Windows-form paths and host paths (internal to the host
// platform).
#ifndef KORVAN_PLATFORM_POSIX_HOST_PATHS_H_
#define KORVAN_PLATFORM_POSIX_HOST_PATHS_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An absolute Windows-form path reduced to its root (a drive letter, or a
// network share "\\server\share") and its names: no ".", no "..", no empty
// names.
struct WindowsPath {
  // The drive letter, upper case; kNetwork for a path on a network share.
  static constexpr char kNetwork = '\0';
  char drive = 'C';
  // A network path's server and share, as given.
  std::string server;
  std::string share;
  std::vector<std::string> names;

  bool network() const { return drive == kNetwork; }
  // "C:" or "\\server\share": the root without a trailing "\".
  std::string Root() const;
  // "C:\Korvan\People", "\\server\share\Korvan"; a root is "C:\" or
  // "\\server\share\".
  std::string Text() const;
  // As Text(), but a root is "C:" or "\\server\share", so that
  // `Folder() + "\" + name` names a file in it.
  std::string Folder() const;
  // The same drive, or the same share (server and share compared without
  // regard to case).
  bool SameRoot(const WindowsPath& other) const;
};

// Where a Windows-form path stands on the host.
// A folder searched for a name that did not stand there in its host form.
struct SearchedFolder {
  std::string folder;  // host path
  // The Windows-form name looked for, and the entry that matched it best
  // (empty when none did). An empty name: the folder was searched in
  // another way, and only a folder unchanged tells the same answer.
  std::string name;
  std::string match;
};

// The entry of the host folder `folder` that matches the Windows-form name
// `name` best without regard to case (text/names.h); empty when none does.
std::string FindCaseBlind(const std::string& folder, const std::string& name);

struct HostLocation {
  std::string host_path;
  // Every name of the path exists on the host (found exactly or case-blind).
  bool found = false;
  // The last name as the folder lists it when found, else as given, in the
  // system's text form (text::TextName).
  std::string listed_name;
  // The host folders that were searched for a case-blind match: empty when
  // every name stood there in its host form.
  std::vector<SearchedFolder> searched;
};

// A drive letter or a network share and the host folder it maps to.
struct MappedRoot {
  WindowsPath root;  // no names
  std::string host_folder;
};

// Reads a Windows-form path. "\\server\share\rest" and "//server/share/rest"
// name a network share. Relative names are taken against `current` (the
// current directory): a name without drive against the folder itself, a
// name that begins with a single "\" against the root of its drive or
// share, and "L:name" against the current folder when it lies on drive L,
// else against L:\. ".." never climbs above a drive's root or a share.
// Throws platform::Error for an empty path, a NUL byte, a bad drive letter,
// a network path without server or share, and device paths ("\\?\",
// "\\.\").
WindowsPath ParseWindowsPath(std::string_view path, const WindowsPath& current);

// The drives over a host folder: drive letter L is <drives_root>/l, the share
// \\server\share is <drives_root>/unc/<server>/<share> (either may be a
// symbolic link to a mount point), Z: is the host root.
class PathMap {
 public:
  // `drives_root` must be a host absolute path.
  explicit PathMap(std::string drives_root);

  const std::string& drives_root() const { return drives_root_; }
  // The host folder that holds the shares' folders, <drives_root>/unc.
  std::string SharesFolder() const;

  // The host location of `path`: the one place where Windows-form names are
  // resolved on the host. Each name is looked for in its host form
  // (text::HostName: UTF-8); when that does not exist, its folder is
  // searched for a name that matches character by character without regard
  // to case (text::FoldedName), the server's and the share's folders too;
  // names that still do not exist keep the case given. Creates a drive's
  // folder when it is missing; a share that is not mapped is an error that
  // names the folder to create.
  HostLocation Locate(const WindowsPath& path) const;
  // The last name of a path resolved to `host_path`, in the system's text
  // form; empty for a root.
  static std::string LastName(const std::string& host_path,
                              const WindowsPath& path);
  // The host path of the names given in their host form, without any
  // search.
  std::string ExactHostPath(const WindowsPath& path) const;
  // The Windows form of a host absolute path: L:\... or \\server\share\...
  // inside the drives folder or inside the folder a drive's or share's link
  // leads to, Z:\... elsewhere.
  WindowsPath ToWindows(std::string_view host_path) const;
  // The drive letters and shares that have a folder (or a link to one, or to
  // nothing) in the drives folder now, letters first, in order, and Z: last;
  // the names in the system's text form.
  std::vector<MappedRoot> MappedRoots() const;

 private:
  std::string DriveFolder(char drive) const;
  void EnsureDriveFolder(const WindowsPath& path) const;
  // The folder of a network path's share into `host`; false when no server
  // folder holds it.
  bool FindShare(const WindowsPath& path, std::string& host,
                 std::vector<SearchedFolder>& searched) const;
  // The drive or share of host names inside the drives folder known by
  // `root` (its own names or its real ones); false when they lie elsewhere.
  bool InsideDrives(const std::vector<std::string>& names,
                    const std::vector<std::string>& root,
                    WindowsPath& result) const;
  // The drive or share whose folder's real path holds the host path's real
  // form (a drive linked to a mount point); false when none does.
  bool ThroughLinks(const std::vector<std::string>& names,
                    WindowsPath& result) const;

  std::string drives_root_;
  std::vector<std::string> root_names_;       // lexical
  std::vector<std::string> real_root_names_;  // symbolic links resolved
};

// Splits a host absolute path into names, dropping "." and empty names and
// resolving ".." lexically.
std::vector<std::string> SplitHostPath(std::string_view host_path);

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HOST_PATHS_H_
