// A move of the player by one cell, written straight into the player
// databank; the window disables its move buttons around it and redraws.
#ifndef KORVAN_GAME_MOVES_H_
#define KORVAN_GAME_MOVES_H_

#include "databank/store.h"
#include "game/client_state.h"

namespace game {

enum class Move { kUp, kDown, kLeft, kRight };

// Drops the store's caches of the player databank (so PlayerDatabank holds
// its trimmed upper-case form afterwards: the store finds the file case-blind
// all the same), then adds -1 or +1 to "World X" (up, down) or "World Y"
// (left, right) and 1 to "Moved", each read as its leading number (absent
// counts as 0). No rule of the game is checked: edges, moves left and food
// are the game program's business.
//
// Throws platform::Error, before writing anything, when the player databank's
// file does not exist: a move must not create a stray player databank.
void MakeMove(databank::Store& store, ClientState& state, Move move);

}  // namespace game

#endif  // KORVAN_GAME_MOVES_H_
