// Windows-form paths as the Windows host checks and resolves them.
#ifndef KORVAN_PLATFORM_WINDOWS_HOST_PATHS_H_
#define KORVAN_PLATFORM_WINDOWS_HOST_PATHS_H_

#include <string>

namespace platform {

// A path resolved: its full Windows form in the modules' text (for
// messages) and the wide form the calls take ("\\?\" beyond the limit of
// 260 characters).
struct WidePath {
  std::string windows;
  std::wstring wide;
  // The full form without "\\?\" (what the system's calls give back).
  std::wstring full;
};

// Resolves a path against the current directory: "\" and "/" both
// separate, "." and ".." are taken away (never above a drive's root or a
// share). Refuses, with an Error naming the path and the reason, an empty
// path, a NUL byte, the device forms "\\?\" and "\\.\", and a name that
// cannot stand on Windows (wide_names.h: devices' names, a trailing dot or
// blank, the characters Windows refuses).
WidePath ResolveWindowsPath(const std::string& path);

// The folder of a resolved path (its full form), and a name within it.
WidePath BesidePath(const WidePath& file, const std::string& name);

// The form the calls take for a full path.
std::wstring CallForm(const std::wstring& full);

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_HOST_PATHS_H_
