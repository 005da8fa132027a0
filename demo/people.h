// The players of the game: the entries of the world's "Players" (or, for a
// world of one computer, of "People" in the game's databank folder), each
// naming a player's databank.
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

// The databank in the world's folder that keeps the turns: "Turn", the
// number of the turn in progress, and "Turn began", when it began.
inline constexpr char kTurnsDatabank[] = "Turns";

struct Player {
  std::string listed;    // the entry's value, as the list names it
  std::string databank;  // the file it leads to, in Windows form
};

// Where the world of this computer lies: the folder of its player databank
// (People "I" of the locator's "Korvan databanks at"), where demo-world puts
// the world databank and every player; on a share when the computer plays
// with others. Only this computer's own databanks (the locator, People) lead
// there: a player databank on a share may be written by every player.
struct WorldPlace {
  std::string root;    // "Korvan databanks at"; empty: no world at all
  std::string named;   // the world's folder as this computer names it
  std::string folder;  // the world's folder, really (links followed)
  // Why there is no world, in one sentence naming the databank; empty when
  // there is one.
  std::string problem;
};

// Finds the world's folder: the folder of the file People "I" names (its
// own name not followed, when it is a link), else the root itself (a world
// without a player of its own). Where `last` names the same folder, its
// real folder is taken as it stands: on a share, following every name of a
// path is a round trip each, and the world's folder does not move.
WorldPlace FindWorld(veq::Program& program, const RealPath& real_path,
                     const WorldPlace* last = nullptr);

struct People {
  // The player databanks as the list names them, each file once (two
  // entries that lead to the same file give one player), in the order of
  // their first entry.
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

// Reads every entry of the world's "Players" (in its folder; demo-world
// writes it for a world that several computers play), else of
// DatabankRoot + "\People" (the first line of each key, as Query reads it;
// an empty value is no entry). Since anyone who may write the list could
// name any file, an entry counts as a player only when the file it really
// leads to lies in the world's folder itself (also really: links followed;
// not in a folder below it), is a regular file, is not one of the game's
// own databanks (People, Players, Turns, the locator), and already is a
// player databank: it has a "World" entry, as every player has. Every
// other entry is a problem and is never read further or written: the game
// program never creates a player databank. `program` gives the store and
// where its paths lie on the host.
People ListPeople(veq::Program& program, const RealPath& real_path,
                  const WorldPlace& world);
// The same for the world FindWorld finds.
People ListPeople(veq::Program& program, const RealPath& real_path);

}  // namespace demo

#endif  // KORVAN_DEMO_PEOPLE_H_
