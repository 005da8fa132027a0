// Listing the players from the databank "People", line by line through the
// record operations.
#include "demo/people.h"

#include <set>

#include "databank/records.h"
#include "game/game_keys.h"
#include "text/text.h"

namespace demo {

People ListPeople(databank::Store& store) {
  People people;
  const std::string root =
      store.Query(databank::kLocator, game::kDatabanksAtKey);
  if (root.empty()) {
    people.problems.push_back(std::string(databank::kLocator) +
                              " names no world (\"" + game::kDatabanksAtKey +
                              "\" is empty), so there are no players.");
    return people;
  }
  const std::string databank = root + "\\" + game::kPeopleDatabank;
  databank::Records records(store);
  const std::int32_t lines = records.NumberOfLines(databank);
  if (lines == 0) {
    people.problems.push_back("There is no databank " + databank +
                              ", or it is empty, so there are no players.");
    return people;
  }
  std::set<std::string> keys;
  std::set<std::string> files;
  for (std::int32_t n = 1; n <= lines; ++n) {
    const databank::DatabankEntry entry =
        records.QueryByLineNumber(databank, n);
    // As for Query, the first line of a key is its entry.
    if (entry.Key.empty() || !keys.insert(text::UpperCase(entry.Key)).second) {
      continue;
    }
    if (entry.Value.empty()) continue;
    const std::string path = store.ResolveDatabankPath(entry.Value);
    if (!files.insert(text::UpperCase(path)).second) continue;
    platform::FileStatus status = store.platform().Stat(path);
    if (!status.exists || status.is_directory) {
      people.problems.push_back(databank + " \"" + entry.Key + "\" names " +
                                entry.Value +
                                ", but there is no such player databank.");
      continue;
    }
    people.players.push_back(entry.Value);
  }
  return people;
}

}  // namespace demo
