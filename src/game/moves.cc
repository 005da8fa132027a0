// A move of the player: the position and the move count in the player databank.
#include "game/moves.h"

#include "game/game_keys.h"
#include "game/game_text.h"
#include "platform/error.h"

namespace game {

namespace {

// Adds `step` to the leading number of `key` and writes it back.
void Count(databank::Store& store, const std::string& databank, const char* key,
           double step) {
  double value =
      LeadingCount(store.Query(databank, key),
                   "The player databank " + databank + " \"" + key + "\"");
  std::string written = NumberText(value + step);
  store.Set(databank, key, written);
}

}  // namespace

void MakeMove(databank::Store& store, ClientState& state, Move move) {
  store.InvalidateCaches(state.PlayerDatabank);
  const std::string& player = state.PlayerDatabank;
  // The move reads and writes the databank as one step for every other
  // writer, and takes its lock once for both values; a missing databank (or
  // a folder in its place) is not held.
  const std::string path =
      player.empty() ? std::string() : store.ResolveDatabankPath(player);
  databank::Store::WriteHold hold(store, path, false);
  if (hold.file() == nullptr) {
    throw platform::Error("There is no player databank" +
                          (player.empty() ? std::string() : " " + player) +
                          ".");
  }
  bool vertical = move == Move::kUp || move == Move::kDown;
  double step = (move == Move::kUp || move == Move::kLeft) ? -1 : 1;
  Count(store, player, vertical ? kRowKey : kColumnKey, step);
  Count(store, player, kMovedKey, 1);
}

}  // namespace game
