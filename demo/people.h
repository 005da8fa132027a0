// The players of the game: the entries of the databank "People" in the
// game's databank folder, each naming a player's databank.
#ifndef KORVAN_DEMO_PEOPLE_H_
#define KORVAN_DEMO_PEOPLE_H_

#include <veq/program.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace demo {

// Where a Windows-form path really leads: symbolic links, ".." and names
// matched case-blind all followed to the file itself, given again in
// Windows form in the case the folders list; nullopt when nothing stands
// there.
using RealPath = std::function<std::optional<std::string>(const std::string&)>;

// RealPath on the host the program maps its drives to. `program` must
// outlive the function.
RealPath HostRealPath(veq::Program& program);

struct Player {
  std::string listed;    // the entry's value, as People names it
  std::string databank;  // the file it leads to, in Windows form
};

struct People {
  // The player databanks as People names them, each file once (two entries
  // that lead to the same file give one player), in the order of their
  // first entry.
  std::vector<Player> players;
  // Why no players could be listed, or an entry that names no player
  // databank: one sentence each, naming the databank.
  std::vector<std::string> problems;
  // Entries whose databank could not be read (another program held it
  // locked past the platform's bound, say; told among the problems): not
  // known yet to be players, so the turns look at them again at the next
  // beat.
  std::vector<Player> unreadable;
};

// Reads "Korvan databanks at" from the locator and every entry of
// DatabankRoot + "\People" (the first line of each key, as Query reads it;
// an empty value is no entry). Since anyone who may write People could
// name any file, an entry counts as a player only when the file it really
// leads to lies inside the world's folder (also really: links followed), is
// a regular file, is neither People nor the locator, and already is a
// player databank: it has a "World" entry, as every player has. Every other
// entry is a problem and is never read further or written: the game
// program never creates a player databank. `program` gives the store and
// where its paths lie on the host.
People ListPeople(veq::Program& program, const RealPath& real_path);

}  // namespace demo

#endif  // KORVAN_DEMO_PEOPLE_H_
