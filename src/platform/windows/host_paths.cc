/*
 * Turns the modules' path text into a WidePath. Separators become "\", every name is checked
 * against Windows' naming rules, and GetFullPathNameW makes the path full. When a drives folder is
 * set, ToHost then maps drive letter L to the folder <drives>\l, and ToWindows maps such host
 * paths back. CallForm adds the long-path prefix once a path reaches kShortLimit. drives_made_
 * records which letter folders creation has already been tried for.
 */
#include "platform/windows/host_paths.h"

#include <vector>

#include "platform/error.h"
#include "platform/windows/wide_names.h"
#include "platform/windows/windows_api.h"

namespace platform {

namespace {

// Beyond this, a folder's path needs the long form (a file's beyond 260;
// a folder keeps 12 characters for an 8.3 name within).
constexpr std::size_t kShortLimit = 248;

// Both separators become "\" so later checks and messages see one form: "a/b\c" gives "a\b\c".
std::string Shown(const std::string& path) {
  std::string shown = path;
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

// The first name of a path that cannot stand on Windows, and why.
std::optional<std::string> UnnamableIn(const std::string& path) {
  // The drive prefix is cut so the ":" of "C:" is not refused as a name character: "C:\x" leaves
  // "\x" to check.
  std::string rest = Shown(path);
  if (rest.size() >= 2 && rest[1] == ':') {
    rest = rest.substr(2);
  } else if (rest.starts_with("\\\\")) {
    // The server and the share: names of another computer's.
    std::size_t server_end = rest.find('\\', 2);
    // For "\\srv\share\dir" the rest becomes "\dir"; with no "\" after the share, the rest is
    // empty and no name is checked.
    std::size_t share_end = server_end == std::string::npos
                                ? std::string::npos
                                : rest.find('\\', server_end + 1);
    rest = share_end == std::string::npos ? "" : rest.substr(share_end);
  }
  std::size_t start = 0;
  // The test is "<=" so that the name after the last separator is checked too; empty names from a
  // leading or doubled "\" pass, since NameProblem accepts an empty name.
  while (start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (std::optional<std::string> problem =
            NameProblem(std::string_view(rest).substr(start, end - start))) {
      return problem;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::wstring FullPath(const std::wstring& wide, const std::string& shown) {
  std::vector<wchar_t> buffer(wide.size() + MAX_PATH + 1);
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()),
                           buffer.data(), nullptr);
    if (length == 0) {
      throw Error("cannot use the path", shown, "Windows cannot resolve it");
    }
    // On success the call returns the length without the terminator, and when the buffer is short
    // it returns the size needed with it. So a length below the buffer's size is the finished
    // path; otherwise the buffer grows to that size and the call repeats.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

wchar_t LowerLetter(wchar_t letter) {
  return letter >= L'A' && letter <= L'Z' ? letter - L'A' + L'a' : letter;
}

}  // namespace

std::wstring CallForm(const std::wstring& full) {
  // A full path of 248 or more characters gets the "\\?\" form; a shorter one is used as it is.
  return full.size() >= kShortLimit ? LongPathForm(full) : full;
}

HostPaths::HostPaths(const std::string& drives_root) {
  // With no drives folder, drives_wide_ stays empty, and ToHost and ToWindows hand paths back
  // unchanged.
  if (drives_root.empty()) return;
  drives_wide_ = FullPath(WideFromText(Shown(drives_root)), drives_root);
  // Trailing separators go, but a three-character root such as "C:\" is kept whole.
  while (drives_wide_.size() > 3 && drives_wide_.back() == L'\\') {
    drives_wide_.pop_back();
  }
  drives_root_ = TextFromWide(drives_wide_);
}

std::optional<WidePath> HostPaths::ResolveToLook(const std::string& path) {
  // Only an unnamable name yields nullopt here; an empty path or a NUL byte skips the check and
  // reaches Resolve, which throws.
  if (!path.empty() && path.find('\0') == std::string::npos &&
      UnnamableIn(path)) {
    return std::nullopt;
  }
  return Resolve(path);
}

WidePath HostPaths::Resolve(const std::string& path) {
  if (path.empty()) throw Error("cannot use an empty path");
  if (path.find('\0') != std::string::npos) {
    throw Error("cannot use the path", Shown(path.substr(0, path.find('\0'))),
                "it holds a NUL byte");
  }
  const std::string shown = Shown(path);
  // Checked after Shown, so "//?/x" is refused as well.
  if (shown.starts_with("\\\\?\\") || shown.starts_with("\\\\.\\")) {
    throw Error("cannot use the path", shown,
                "device paths (\\\\?\\ and \\\\.\\) are not taken");
  }
  if (std::optional<std::string> problem = UnnamableIn(path)) {
    throw Error("cannot use the path", shown, *problem);
  }
  // A relative name resolves against the current directory, a host folder:
  // seen in Windows form first.
  std::wstring windows_full =
      WideFromText(ToWindows(FullPath(WideFromText(shown), shown)));
  // A drive letter in its canonical case, as the POSIX host gives it.
  if (windows_full.size() >= 2 && windows_full[1] == L':' &&
      windows_full[0] >= L'a' && windows_full[0] <= L'z') {
    // "c:\x" becomes "C:\x", matching the letter that ToWindows produces.
    windows_full[0] = windows_full[0] - L'a' + L'A';
  }
  WidePath resolved;
  resolved.windows = TextFromWide(windows_full);
  resolved.full = ToHost(windows_full);
  resolved.wide = CallForm(resolved.full);
  return resolved;
}

std::wstring HostPaths::ToHost(const std::wstring& windows_full) {
  if (drives_wide_.empty() || windows_full.size() < 2 ||
      windows_full[1] != L':') {
    return windows_full;
  }
  // With drives folder "D:\t\drives", "C:\a\b" gives drive "D:\t\drives\c" and host path
  // "D:\t\drives\c\a\b".
  const wchar_t letter = LowerLetter(windows_full[0]);
  const std::wstring drive = drives_wide_ + L"\\" + letter;
  // Creation is tried once per letter for each HostPaths; results are not checked, so a folder
  // that already exists causes no error.
  if (!drives_made_.contains(letter)) {
    ::CreateDirectoryW(CallForm(drives_wide_).c_str(), nullptr);
    ::CreateDirectoryW(CallForm(drive).c_str(), nullptr);
    drives_made_.insert(letter);
  }
  std::wstring rest = windows_full.substr(2);
  // A drive's root maps to the letter folder itself: "C:\" gives "D:\t\drives\c".
  if (rest == L"\\") rest.clear();
  return drive + rest;
}

std::string HostPaths::ToWindows(const std::wstring& host_full) const {
  // The prefix is compared without regard to case, and the next character must be "\";
  // "D:\t\drives\c\a" leaves "c\a" below.
  if (!drives_wide_.empty() && host_full.size() > drives_wide_.size() + 1 &&
      CompareStringOrdinal(
          host_full.c_str(), static_cast<int>(drives_wide_.size()),
          drives_wide_.c_str(), static_cast<int>(drives_wide_.size()),
          TRUE) == CSTR_EQUAL &&
      host_full[drives_wide_.size()] == L'\\') {
    const std::wstring inside = host_full.substr(drives_wide_.size() + 1);
    // Only a one-letter folder maps back: "c\a" gives "C:\a" and "c" gives "C:\"; anything else is
    // returned unchanged.
    if (inside.size() == 1 || (inside.size() > 1 && inside[1] == L'\\')) {
      std::wstring windows;
      windows += static_cast<wchar_t>(inside[0] >= L'a' && inside[0] <= L'z'
                                          ? inside[0] - L'a' + L'A'
                                          : inside[0]);
      windows += L":";
      windows += inside.size() == 1 ? L"\\" : inside.substr(1);
      return TextFromWide(windows);
    }
  }
  return TextFromWide(host_full);
}

WidePath HostPaths::Beside(const WidePath& file, const std::string& name) {
  if (std::optional<std::string> problem = NameProblem(name)) {
    throw Error("cannot use the name", name, *problem);
  }
  WidePath beside;
  // Without a "\", rfind gives npos and npos + 1 is 0, so the result is the name alone.
  beside.windows = file.windows.substr(0, file.windows.rfind('\\') + 1) + name;
  beside.full =
      file.full.substr(0, file.full.rfind(L'\\') + 1) + WideFromText(name);
  beside.wide = CallForm(beside.full);
  return beside;
}

}  // namespace platform
