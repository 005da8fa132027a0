// The databank work of the window's Load: finding the game's databanks,
// reading the world's size, filling the land grid row by row and composing
// the name box text. The window drives these steps and shows the progress.
#ifndef KORVAN_GAME_WORLD_LOADER_H_
#define KORVAN_GAME_WORLD_LOADER_H_

#include <string>

#include "databank/store.h"
#include "game/client_state.h"

namespace game {

struct WorldSize {
  int width = 0;   // columns 1 to width
  int height = 0;  // rows 0 to height - 1
};

class WorldLoader {
 public:
  // Both must outlive the loader.
  WorldLoader(databank::Store& store, ClientState& state);

  // DatabankRoot, FollowChanges and ShowOthers from the locator, PlayerDatabank
  // from "People", WorldDatabank from the player databank. Absent values stay
  // "".
  void LocateDatabanks();

  // Why the player databank cannot be used, in words for the player (which
  // databank and key lead to it); empty when its file is there.
  std::string PlayerDatabankProblem();

  // "World width" and "World height" of the world databank. Throws
  // platform::Error, in words for the player, when either is absent, not a
  // whole number, below 1 or more than LandGrid holds (255 columns, 256
  // rows).
  WorldSize ReadWorldSize();

  // Fills LandGrid[c, row] for c = 1 to size.width from the keys
  // (width x row + c) + "Land", each value as Query gives it.
  void LoadRow(const WorldSize& size, int row);

  // The world's size and the whole grid read again, at once: after another
  // program changed the world databank. Throws as ReadWorldSize does, and
  // then leaves the grid as it was.
  WorldSize ReloadGrid();

  // The player's file name without its directory and its last four
  // characters, " the ", and "Side" in lower case ("Ann the human"). Throws
  // platform::Error when the player databank's file does not exist.
  std::string NameBoxText();

 private:
  int ReadDimension(const char* key, int largest, const char* unit);

  databank::Store& store_;
  ClientState& state_;
};

}  // namespace game

#endif  // KORVAN_GAME_WORLD_LOADER_H_
