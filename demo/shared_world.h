// Playing together: a world on a share that several computers play, each
// computer with a player of its own.
//
// On the share, in the world's folder (S:\Korvan): the world databank, the
// land types, means of travel and pictures, a player databank for each
// player, and "Players", which names every player's databank by the
// player's name. On each computer, in its own root (C:\Korvan, the locator's
// "Korvan databanks at"): "People", whose "I" names this computer's player
// on the share, and what the window reads from its root: the land types
// (their pictures named on the share), the means of travel and the fixed
// pictures, copied from the share.
#ifndef KORVAN_DEMO_SHARED_WORLD_H_
#define KORVAN_DEMO_SHARED_WORLD_H_

#include <stdexcept>
#include <string>

#include "databank/store.h"
#include "demo/demo_world.h"
#include "platform/host_platform.h"

namespace demo {

// Why demo-world will not share or join a world; nothing was written.
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ShareRequest {
  // The world's folder on the share, by drive letter: S:\Korvan.
  std::string folder;
  // The player's name: letters, digits, blanks, "-" and "_". Empty: for
  // --share the player of the world that moves, or kDemoPlayerName.
  std::string player;
  // Whether the share may lie on a local disk (all players on this
  // computer, or a test); otherwise a share that is not mounted is refused.
  bool allow_local = false;
};

enum class ShareOutcome {
  kLaidOut,  // a new demo world on the share, this computer its first player
  kMoved,    // this computer's own world moved onto the share
  kJoined,   // this computer joined the world on the share
  kAlready,  // this computer already plays that world: nothing was written
};

// Lays out the demo world in request.folder, or moves this computer's own
// world there (the one the locator names, when its world databank and
// players lie in its root), and makes this computer its first player.
// Throws Refused when the folder holds a world or other files already, the
// share is not mounted, or this computer plays a shared world already.
// A run that was interrupted is finished by the next one.
ShareOutcome ShareWorld(platform::HostPlatform& host, databank::Store& store,
                        const ShareRequest& request,
                        const Progress& progress = {});

// Makes this computer a player of the world in request.folder: a new player
// databank there on a free start cell, its entry in "Players", and this
// computer's root. Throws Refused when the name is not a name or is taken,
// the folder holds no shared world, the share is not mounted, or this
// computer plays another world.
ShareOutcome JoinWorld(platform::HostPlatform& host, databank::Store& store,
                       const ShareRequest& request,
                       const Progress& progress = {});

// Whether `name` may be a player's name; empty when it may, else why not.
std::string PlayerNameProblem(const std::string& name);

}  // namespace demo

#endif  // KORVAN_DEMO_SHARED_WORLD_H_
