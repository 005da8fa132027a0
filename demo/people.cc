// Listing the players from the databank "People", line by line through the
// record operations.
#include "demo/people.h"

#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "game/game_keys.h"

namespace demo {

namespace {

// Whether `path` lies below `folder`, both real paths in Windows form.
bool LiesInside(const std::string& path, const std::string& folder) {
  const std::string prefix =
      !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
  return path.size() > prefix.size() &&
         path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

RealPath HostRealPath(veq::Program& program) {
  return [&program](
             const std::string& windows_path) -> std::optional<std::string> {
    char real[PATH_MAX];
    if (::realpath(program.HostPath(windows_path).c_str(), real) == nullptr) {
      return std::nullopt;
    }
    return program.WindowsPath(real);
  };
}

WorldPlace FindWorld(veq::Program& program, const RealPath& real_path,
                     const WorldPlace* last) {
  WorldPlace world;
  veq::Store store = program.store();
  world.root = store.Query(veq::kLocator, game::kDatabanksAtKey);
  if (world.root.empty()) {
    world.problem = std::string(veq::kLocator) + " names no world (\"" +
                    game::kDatabanksAtKey +
                    "\" is empty), so there are no players.";
    return world;
  }
  const std::string people = world.root + "\\" + game::kPeopleDatabank;
  std::string folder = world.root;
  try {
    const std::string me = store.Query(people, game::kPlayerKey);
    if (!me.empty()) {
      const std::string path = store.ResolveDatabankPath(me);
      folder = path.substr(0, path.rfind('\\'));
    }
  } catch (const veq::Error&) {
    // People cannot be read: the root, where its players would lie.
  }
  world.named = folder;
  if (last != nullptr && last->problem.empty() && !last->folder.empty() &&
      last->root == world.root && last->named == folder) {
    return *last;
  }
  const std::optional<std::string> real = real_path(folder);
  std::error_code no_folder;
  if (!real ||
      !std::filesystem::is_directory(program.HostPath(*real), no_folder)) {
    world.problem = "There is no folder " + folder +
                    " for the world, so there are no "
                    "players.";
    return world;
  }
  world.folder = *real;
  return world;
}

People ListPeople(veq::Program& program, const RealPath& real_path,
                  const WorldPlace& world) {
  People people;
  if (!world.problem.empty()) {
    people.problems.push_back(world.problem);
    return people;
  }
  veq::Store store = program.store();
  // A world that several computers play lists its players beside it.
  const std::string players = world.folder + "\\" + game::kPlayersDatabank;
  std::error_code no_file;
  const std::string databank =
      std::filesystem::is_regular_file(program.HostPath(players), no_file)
          ? players
          : world.root + "\\" + game::kPeopleDatabank;
  veq::Records records = program.records();
  const std::int32_t lines = records.NumberOfLines(databank);
  if (lines == 0) {
    people.problems.push_back("There is no databank " + databank +
                              ", or it is empty, so there are no players.");
    return people;
  }
  // Files that hold entries of their own kind, whatever they contain.
  std::set<std::string> not_players;
  for (const std::string& path :
       {world.root + "\\" + game::kPeopleDatabank,
        world.folder + "\\" + game::kPlayersDatabank,
        world.folder + "\\" + kTurnsDatabank, std::string(veq::kLocator)}) {
    if (std::optional<std::string> real = real_path(path)) {
      not_players.insert(*real);
    }
  }
  std::set<std::string> keys;
  std::set<std::string> files;
  for (std::int32_t n = 1; n <= lines; ++n) {
    const veq::Entry entry = records.QueryByLineNumber(databank, n);
    // As for Query, the first line of a key is its entry.
    if (entry.key.empty() ||
        !keys.insert(veq::Store::KeyForm(entry.key)).second) {
      continue;
    }
    if (entry.value.empty()) continue;
    const std::string names =
        databank + " \"" + entry.key + "\" names " + entry.value;
    std::optional<std::string> real;
    try {
      real = real_path(store.ResolveDatabankPath(entry.value));
      if (!real) {
        people.problems.push_back(names +
                                  ", but there is no such player databank.");
        continue;
      }
      if (!LiesInside(*real, world.folder)) {
        people.problems.push_back(names + ", which lies outside the world's " +
                                  "folder " + world.folder + "; passed over.");
        continue;
      }
      // The turns write the file itself, never through a folder on the
      // way, which a player could swap for a link.
      std::string own = world.folder;
      if (!own.empty() && own.back() == '\\') own.pop_back();
      if (real->substr(0, real->rfind('\\')) != own) {
        people.problems.push_back(names + ", which lies in a folder below " +
                                  "the world's folder " + world.folder +
                                  "; passed over.");
        continue;
      }
      if (!files.insert(*real).second) continue;
      // Before anything reads it: a folder, a device or a pipe is no
      // databank, and reading one could wait for ever.
      std::error_code no_file;
      if (!std::filesystem::is_regular_file(program.HostPath(*real), no_file)) {
        people.problems.push_back(names +
                                  ", which is not a file; passed over.");
        continue;
      }
      if (not_players.count(*real) != 0) {
        people.problems.push_back(names + ", which holds the game's own " +
                                  "entries, not a player's; passed over.");
        continue;
      }
      if (store.Query(*real, game::kWorldKey).empty()) {
        people.problems.push_back(names + ", which is not a player databank " +
                                  "(it has no \"" + game::kWorldKey +
                                  "\" entry); passed over.");
        continue;
      }
      people.players.push_back({entry.value, *real});
    } catch (const std::exception& error) {
      people.problems.push_back(names +
                                ", which cannot be read: " + error.what());
      // Another program may hold it locked for a while: looked at again.
      if (real) people.unreadable.push_back({entry.value, *real});
    }
  }
  return people;
}

People ListPeople(veq::Program& program, const RealPath& real_path) {
  return ListPeople(program, real_path, FindWorld(program, real_path));
}

}  // namespace demo
