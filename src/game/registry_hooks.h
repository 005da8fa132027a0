// The window's start and close as the status registry sees them.
#ifndef KORVAN_GAME_REGISTRY_HOOKS_H_
#define KORVAN_GAME_REGISTRY_HOOKS_H_

#include "game/startup_hooks.h"

namespace status {
class Registry;
}  // namespace status

namespace game {

// The client's name in the status registry.
inline constexpr char kClientName[] = "Korvan World";
// The game program that must run beside the client.
inline constexpr char kGameProgram[] = "Korvan";
inline constexpr char kAuthorItem[] = "Author";
inline constexpr char kAuthorCredit[] = "The Korvan World developers";
inline constexpr char kIdItem[] = "ID";
inline constexpr char kClientId[] = "VEQ game Korvan -- World traveler v100";
// Show-window code: normal size and place, without taking the focus.
inline constexpr int kShowWithoutFocus = 4;

// At Load: registers "Korvan World" with its "Author" and "ID" and makes sure
// that "Korvan" runs (starting it and waiting, events processed, until it
// registers). At the close: writes "No" as the client's running state.
class RegistryHooks final : public StartupHooks {
 public:
  // `registry` must outlive the hooks.
  explicit RegistryHooks(status::Registry& registry) : registry_(registry) {}

  void AtLoad() override;
  void AtUnload() override;
  std::chrono::milliseconds Pulse() override;

 private:
  status::Registry& registry_;
};

}  // namespace game

#endif  // KORVAN_GAME_REGISTRY_HOOKS_H_
