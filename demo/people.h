// The players of the game: the entries of the databank "People" in the
// game's databank folder, each naming a player's databank.
#ifndef KORVAN_DEMO_PEOPLE_H_
#define KORVAN_DEMO_PEOPLE_H_

#include <string>
#include <vector>

#include "databank/store.h"

namespace demo {

struct People {
  // The player databanks as People names them, each file once (two entries
  // that name the same file, in any case, give one player), in the order of
  // their first entry.
  std::vector<std::string> players;
  // Why no players could be listed, or an entry that names no file: one
  // sentence each, naming the databank.
  std::vector<std::string> problems;
};

// Reads "Korvan databanks at" from the locator and every entry of
// DatabankRoot + "\People" (the first line of each key, as Query reads it;
// an empty value is no entry). An entry whose databank file does not exist
// is not a player: the game program never creates a player databank.
People ListPeople(databank::Store& store);

}  // namespace demo

#endif  // KORVAN_DEMO_PEOPLE_H_
