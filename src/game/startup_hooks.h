// The one place where the window's start and close meet the status
// registry.
#ifndef KORVAN_GAME_STARTUP_HOOKS_H_
#define KORVAN_GAME_STARTUP_HOOKS_H_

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
class StartupHooks {
 public:
  virtual ~StartupHooks() = default;
  virtual void AtLoad() {}
  virtual void AtUnload() {}
};

}  // namespace game

#endif  // KORVAN_GAME_STARTUP_HOOKS_H_
