// The client's shared state: where the game's databanks are and the land
// grid that start-up loads once.
#ifndef KORVAN_GAME_CLIENT_STATE_H_
#define KORVAN_GAME_CLIENT_STATE_H_

#include <string>
#include <vector>

namespace game {

// 256 x 256 land type texts indexed [column, row], both 0 to 255. A world
// uses columns from 1 and rows from 0, so it has at most 255 columns and
// 256 rows. Every cell starts as "".
class LandTypeGrid {
 public:
  static constexpr int kSize = 256;

  LandTypeGrid() : cells_(kSize * kSize) {}

  static bool Holds(int column, int row) {
    return column >= 0 && column < kSize && row >= 0 && row < kSize;
  }
  // Throws std::out_of_range outside 0 to 255: nothing is ever written past
  // the grid.
  const std::string& At(int column, int row) const {
    return cells_.at(Index(column, row));
  }
  std::string& At(int column, int row) { return cells_.at(Index(column, row)); }

 private:
  static std::size_t Index(int column, int row) {
    if (!Holds(column, row)) return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(row) * kSize + column;
  }
  std::vector<std::string> cells_;
};

// Empty at start; set by Load only (a move upper-cases PlayerDatabank).
struct ClientState {
  std::string DatabankRoot;
  std::string PlayerDatabank;
  std::string WorldDatabank;
  LandTypeGrid LandGrid;
  // Whether the window redraws by itself when another program changes what
  // it shows (the locator's "Korvan follow changes").
  bool FollowChanges = true;
  // Whether the map draws the other players of the world (the locator's
  // "Korvan show other players").
  bool ShowOthers = true;
};

}  // namespace game

#endif  // KORVAN_GAME_CLIENT_STATE_H_
