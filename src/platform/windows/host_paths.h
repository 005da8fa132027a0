// Windows-form paths as the Windows host checks and resolves them.
#ifndef KORVAN_PLATFORM_WINDOWS_HOST_PATHS_H_
#define KORVAN_PLATFORM_WINDOWS_HOST_PATHS_H_

#include <optional>
#include <set>
#include <string>

namespace platform {

// A path resolved: its full Windows form in the modules' text (for
// messages), where it stands on the host, and that in the form the wide
// calls take ("\\?\" beyond the limit of 260 characters).
struct WidePath {
  std::string windows;
  std::wstring full;
  std::wstring wide;
};

// The form the calls take for a full host path.
std::wstring CallForm(const std::wstring& full);

// Resolves Windows-form paths to the host's. Drive letters are the system's
// own, unless a drives folder is given: then drive letter L is its folder
// <drives>\l (created when first missing), as on the POSIX host, so that
// each test has a machine of its own. Network paths are always the
// system's.
class HostPaths {
 public:
  // `drives_root`: a host folder, or empty for the system's drives.
  explicit HostPaths(const std::string& drives_root);

  // Resolves a path against the current directory: "\" and "/" both
  // separate, "." and ".." are taken away (never above a drive's root or a
  // share). Refuses, with an Error naming the path and the reason, an empty
  // path, a NUL byte, the device forms "\\?\" and "\\.\", and a name that
  // cannot stand on Windows (wide_names.h: devices' names, a trailing dot
  // or blank, the characters Windows refuses).
  WidePath Resolve(const std::string& path);
  // The same for a look at a path: nullopt where a name cannot stand on
  // Windows, since no file can stand there (the other refusals throw).
  std::optional<WidePath> ResolveToLook(const std::string& path);
  // A file named `name` in the folder of a resolved path.
  static WidePath Beside(const WidePath& file, const std::string& name);
  // The Windows form of a full host path (inside the drives folder: the
  // drive's).
  std::string ToWindows(const std::wstring& host_full) const;
  // The drives folder's full host path; empty when there is none.
  const std::string& drives_root() const { return drives_root_; }

 private:
  std::wstring ToHost(const std::wstring& windows_full);

  std::string drives_root_;
  std::wstring drives_wide_;
  std::set<wchar_t> drives_made_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_HOST_PATHS_H_
