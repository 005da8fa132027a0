// The other players of the world, from its "Players" databank.
#include "game/other_players.h"

#include <exception>
#include <set>

#include "databank/databank_lines.h"
#include "game/captions.h"
#include "game/game_keys.h"
#include "game/game_text.h"
#include "text/text.h"

namespace game {

namespace {

std::string CellKey(const std::string& row, const std::string& column) {
  return row + "," + column;
}

// How two names of databanks compare: as the store resolves them, in one
// case.
std::string Compared(databank::Store& store, const std::string& databank) {
  return text::UpperCase(store.ResolveDatabankPath(databank));
}

}  // namespace

std::string OtherPlayers::PlayersDatabank(databank::Store& store,
                                          const std::string& player_databank) {
  if (text::Trim(player_databank).empty()) return "";
  const std::string path = store.ResolveDatabankPath(player_databank);
  return path.substr(0, path.rfind('\\')) + "\\" + kPlayersDatabank;
}

void OtherPlayers::Clear() {
  players_.clear();
  files_.clear();
  at_.clear();
  listed_status_.reset();
}

void OtherPlayers::Read(databank::Store& store, const ClientState& state) {
  Clear();
  const std::string list = PlayersDatabank(store, state.PlayerDatabank);
  if (list.empty()) return;
  // The entries of the list, each key once (its first line), in order.
  std::vector<std::pair<std::string, std::string>> entries;
  try {
    const std::string path = store.ResolveDatabankPath(list);
    listed_status_ = platform::FileStatus();
    const bool listed =
        store.ReadDatabank(path, [&](databank::DatabankLines& lines) {
          listed_status_ = lines.status();
          std::set<std::string> keys;
          lines.ForEachEntry([&](const databank::ScannedLine& line) {
            const std::optional<std::string_view> key =
                databank::DatabankLines::Key(line);
            if (!key || key->empty() ||
                !keys.insert(text::UpperCase(*key)).second) {
              return true;
            }
            std::string value = lines.Value(line);
            if (!value.empty()) entries.emplace_back(std::string(*key), value);
            return true;
          });
        });
    // A world without a list is played by one computer alone: nothing to
    // watch (demo-world --share writes the list before anyone joins).
    if (!listed) {
      listed_status_.reset();
      return;
    }
    files_.push_back(list);
  } catch (const std::exception&) {
    // A list that cannot be read lists no one; the map shows the player.
    // It is watched all the same, so that the next version is read.
    listed_status_.reset();
    files_.push_back(list);
    return;
  }
  const std::string me = Compared(store, state.PlayerDatabank);
  const std::string world = Compared(store, state.WorldDatabank);
  std::set<std::string> seen = {me};
  for (const auto& [name, databank] : entries) {
    try {
      if (!seen.insert(Compared(store, databank)).second) continue;
      files_.push_back(databank);
      // Only a player of this very world stands on its map.
      if (Compared(store, store.Query(databank, kWorldKey)) != world) continue;
      OtherPlayer player;
      player.databank = databank;
      player.name =
          name + kNameBoxJoin + LowerCase(store.Query(databank, kSideKey));
      player.row = store.Query(databank, kRowKey);
      player.column = store.Query(databank, kColumnKey);
      at_.emplace(CellKey(player.row, player.column), players_.size());
      players_.push_back(std::move(player));
    } catch (const std::exception&) {
      // A player whose databank cannot be read is not drawn this time.
    }
  }
}

const OtherPlayer* OtherPlayers::At(int row, int column) const {
  if (at_.empty()) return nullptr;
  auto found = at_.find(CellKey(text::Decimal(row), text::Decimal(column)));
  return found == at_.end() ? nullptr : &players_[found->second];
}

const platform::FileStatus* OtherPlayers::SeenList(
    const std::string& path) const {
  if (!listed_status_ || files_.empty() || path != files_.front()) {
    return nullptr;
  }
  return &*listed_status_;
}

}  // namespace game
