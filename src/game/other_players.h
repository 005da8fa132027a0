// The other players of the world: who they are and where they stand, as the
// world's "Players" databank lists them (in the folder of this computer's
// player databank, where demo-world puts the world's players). Read through
// the store without any widget; the window reads them at its start and when
// the files change (heard, or seen once a pulse on a share), never at a
// redraw of its own.
#ifndef KORVAN_GAME_OTHER_PLAYERS_H_
#define KORVAN_GAME_OTHER_PLAYERS_H_

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "databank/store.h"
#include "game/client_state.h"

namespace game {

struct OtherPlayer {
  std::string databank;  // as "Players" names it
  // "Bob the human": the name in "Players" and the player's "Side" in lower
  // case, as the name box shows a player.
  std::string name;
  std::string row;     // "World X" as stored
  std::string column;  // "World Y" as stored
};

class OtherPlayers {
 public:
  // "Players" beside this computer's player databank; empty when there is
  // no player databank.
  static std::string PlayersDatabank(databank::Store& store,
                                     const std::string& player_databank);

  // Reads "Players" and each player's databank it names but this
  // computer's own player, within the caller's view: the players of the
  // same world (their "World" names the same databank) with their names and
  // places. A list or a player's databank that cannot be read gives no
  // player: the map is drawn all the same.
  void Read(databank::Store& store, const ClientState& state);
  void Clear();

  // The other player who stands on the cell; nullptr when none does. As
  // for this computer's own player, the stored texts are compared with the
  // cell's decimal texts.
  const OtherPlayer* At(int row, int column) const;
  const std::vector<OtherPlayer>& players() const { return players_; }
  // The files the last Read read: "Players" and each listed player's
  // databank; none when the world has no "Players" (a world of one
  // computer: watching a missing list would cost a search of its folder at
  // every look on a share).
  const std::vector<std::string>& files() const { return files_; }
  // What the last Read saw of the list at `path` (resolved), so that the
  // window's watch of it starts from that version; nullptr for any other
  // file.
  const platform::FileStatus* SeenList(const std::string& path) const;

 private:
  std::vector<OtherPlayer> players_;
  std::vector<std::string> files_;
  // The first player at each cell, by its row and column texts.
  std::unordered_map<std::string, std::size_t> at_;
  std::optional<platform::FileStatus> listed_status_;
};

}  // namespace game

#endif  // KORVAN_GAME_OTHER_PLAYERS_H_
