// The one place where the window's start and close meet the status
// registry.
#ifndef KORVAN_GAME_STARTUP_HOOKS_H_
#define KORVAN_GAME_STARTUP_HOOKS_H_

#include <chrono>

namespace game {

// What the window calls before it loads the world and when it closes. The
// program's entry passes the registry's implementation; the default does
// nothing, which is what the window's tests use.
//
// AtLoad runs first in Load, while the window is still hidden: register
// "Korvan World", store its "Author" and "ID", and make sure that the game
// program "Korvan" runs (it may wait for it, processing pending events). An
// exception it throws is shown to the player in a message box, and loading
// the world goes on.
//
// AtUnload runs when the window closes, before the program ends: mark
// "Korvan World" as no longer running. An exception it throws is shown and
// the window closes all the same.
//
// Pulse is the platform's pulse ("Pulse" of the STATUS databank): how often
// the window looks at the files it shows where other programs' changes are
// not heard (a network file system). Asked once, when it is first needed.
class StartupHooks {
 public:
  virtual ~StartupHooks() = default;
  virtual void AtLoad() {}
  virtual void AtUnload() {}
  virtual std::chrono::milliseconds Pulse() {
    return std::chrono::milliseconds(1000);
  }
};

}  // namespace game

#endif  // KORVAN_GAME_STARTUP_HOOKS_H_
