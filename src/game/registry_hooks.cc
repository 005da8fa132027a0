// The window's start and close in the status registry.
#include "game/registry_hooks.h"

#include "status/registry.h"

namespace game {

void RegistryHooks::AtLoad() {
  // The client is registered before its "Author" and "ID" items are stored under that same name,
  // and the game program is checked last.
  registry_.RegisterApplication(kClientName);
  registry_.SetAdditionalInformation(kClientName, kAuthorItem, kAuthorCredit);
  registry_.SetAdditionalInformation(kClientName, kIdItem, kClientId);
  registry_.EnsureRunning(kGameProgram, kShowWithoutFocus);
}

void RegistryHooks::AtUnload() { registry_.UnregisterApplication(kClientName); }

std::chrono::milliseconds RegistryHooks::Pulse() {
  // The registry's pulse number is taken as milliseconds.
  return std::chrono::milliseconds(registry_.GetPulse());
}

}  // namespace game
