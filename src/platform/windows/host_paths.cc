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

std::string Shown(const std::string& path) {
  std::string shown = path;
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

void CheckNames(const std::string& path) {
  std::string rest = Shown(path);
  if (rest.size() >= 2 && rest[1] == ':') {
    rest = rest.substr(2);
  } else if (rest.starts_with("\\\\")) {
    // The server and the share: names of another computer's.
    std::size_t server_end = rest.find('\\', 2);
    std::size_t share_end = server_end == std::string::npos
                                ? std::string::npos
                                : rest.find('\\', server_end + 1);
    rest = share_end == std::string::npos ? "" : rest.substr(share_end);
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (std::optional<std::string> problem =
            NameProblem(std::string_view(rest).substr(start, end - start))) {
      throw Error("cannot use the path", Shown(path), *problem);
    }
    start = end + 1;
  }
}

}  // namespace

std::wstring CallForm(const std::wstring& full) {
  return full.size() >= kShortLimit ? LongPathForm(full) : full;
}

WidePath ResolveWindowsPath(const std::string& path) {
  if (path.empty()) throw Error("cannot use an empty path");
  if (path.find('\0') != std::string::npos) {
    throw Error("cannot use the path", Shown(path.substr(0, path.find('\0'))),
                "it holds a NUL byte");
  }
  const std::string shown = Shown(path);
  if (shown.starts_with("\\\\?\\") || shown.starts_with("\\\\.\\")) {
    throw Error("cannot use the path", shown,
                "device paths (\\\\?\\ and \\\\.\\) are not taken");
  }
  CheckNames(path);
  std::wstring wide = WideFromText(shown);
  std::vector<wchar_t> buffer(wide.size() + MAX_PATH + 1);
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()),
                           buffer.data(), nullptr);
    if (length == 0) {
      throw Error("cannot use the path", shown, "Windows cannot resolve it");
    }
    if (length < buffer.size()) {
      WidePath resolved;
      resolved.full.assign(buffer.data(), length);
      resolved.windows = TextFromWide(resolved.full);
      resolved.wide = CallForm(resolved.full);
      return resolved;
    }
    buffer.resize(length + 1);
  }
}

WidePath BesidePath(const WidePath& file, const std::string& name) {
  if (std::optional<std::string> problem = NameProblem(name)) {
    throw Error("cannot use the name", name, *problem);
  }
  const std::size_t separator = file.full.rfind(L'\\');
  WidePath beside;
  beside.full = file.full.substr(0, separator + 1) + WideFromText(name);
  beside.windows = TextFromWide(beside.full);
  beside.wide = CallForm(beside.full);
  return beside;
}

}  // namespace platform
