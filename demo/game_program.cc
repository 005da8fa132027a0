// Writing "Korvan path" for the demo's game program.
#include "demo/game_program.h"

#include "files/file_access.h"
#include "game/registry_hooks.h"
#include "status/keys.h"
#include "status/registry.h"
#include "text/text.h"

namespace demo {

namespace {

// Whether the registry could start `path`: a file stands there, or, for a
// path ending in ".EXE", at the same path without it.
bool NamesAFile(platform::Platform& platform, const std::string& path) {
  auto is_file = [&](const std::string& candidate) {
    platform::FileStatus status = platform.Stat(candidate);
    return status.exists && !status.is_directory;
  };
  if (is_file(path)) return true;
  return text::EndsWith(text::UpperCase(path), ".EXE") &&
         is_file(path.substr(0, path.size() - 4));
}

}  // namespace

bool RegisterGameProgram(
    databank::Store& store, const std::string& program,
    const std::function<void(const std::string&)>& progress) {
  auto tell = [&](const std::string& line) {
    if (progress) progress(line);
  };
  platform::Platform& platform = store.platform();
  files::FileAccess files(platform, store);
  status::Registry registry(platform, store, files);
  registry.LocateStatusDatabank();
  const std::string status = registry.StatusDatabank();
  const std::string key = status::keys::Path(game::kGameProgram);
  const std::string registered = text::Trim(store.Query(status, key));
  if (!registered.empty() && NamesAFile(platform, registered)) return false;
  if (!NamesAFile(platform, program)) {
    tell("there is no " + program + ", so the game window starts no game " +
         "program.");
    return false;
  }
  std::string value = program;
  store.Set(status, key, value);
  tell("the game window starts " + program + " as \"" + game::kGameProgram +
       "\" (" + status + " \"" + key + "\")");
  return true;
}

}  // namespace demo
