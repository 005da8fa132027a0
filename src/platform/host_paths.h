// Mapping between Windows-form paths and host paths (internal to the host
// platform).
#ifndef KORVAN_PLATFORM_HOST_PATHS_H_
#define KORVAN_PLATFORM_HOST_PATHS_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An absolute Windows-form path reduced to its drive and its names: no ".",
// no "..", no empty names.
struct WindowsPath {
  char drive = 'C';  // upper case
  std::vector<std::string> names;

  // "C:\Korvan\People"; a drive's root is "C:\".
  std::string Text() const;
  // As Text(), but a drive's root is "C:" so that `Folder() + "\" + name`
  // names a file in it.
  std::string Folder() const;
};

// Where a Windows-form path stands on the host.
struct HostLocation {
  std::string host_path;
  // Every name of the path exists on the host (found exactly or case-blind).
  bool found = false;
  // The last name as the folder lists it when found, else as given.
  std::string listed_name;
};

// Reads a Windows-form path. Relative names are taken against `current` (the
// current directory): a name without drive against the folder itself, a
// name that begins with a single "\" against its drive's root, and "L:name"
// against the current folder when it lies on drive L, else against L:\.
// Throws platform::Error for an empty path, a NUL byte, a bad drive letter
// and network paths ("\\server\share"), which the host cannot reach.
WindowsPath ParseWindowsPath(std::string_view path, const WindowsPath& current);

// The drives over a host folder: drive letter L is <drives_root>/l, Z: is the
// host root.
class PathMap {
 public:
  // `drives_root` must be a host absolute path.
  explicit PathMap(std::string drives_root);

  const std::string& drives_root() const { return drives_root_; }

  // The host location of `path`. When the exact names do not exist, each
  // folder on the way is searched for a name that matches without regard to
  // case; names that still do not exist keep the case given. Creates the
  // drive's folder when it is missing.
  HostLocation Locate(const WindowsPath& path) const;
  // The host path of the exact names given, without any search.
  std::string ExactHostPath(const WindowsPath& path) const;
  // The Windows form of a host absolute path: L:\... inside the drives
  // folder, Z:\... elsewhere.
  WindowsPath ToWindows(std::string_view host_path) const;

 private:
  std::string DriveFolder(char drive) const;
  void EnsureDriveFolder(const WindowsPath& path) const;

  std::string drives_root_;
  std::vector<std::string> root_names_;       // lexical
  std::vector<std::string> real_root_names_;  // symbolic links resolved
};

// Splits a host absolute path into names, dropping "." and empty names and
// resolving ".." lexically.
std::vector<std::string> SplitHostPath(std::string_view host_path);

}  // namespace platform

#endif  // KORVAN_PLATFORM_HOST_PATHS_H_
