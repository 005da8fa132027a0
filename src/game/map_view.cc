// What each map cell and the side panel show, from the grid and the databanks.
#include "game/map_view.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "game/captions.h"
#include "game/game_keys.h"
#include "game/game_text.h"
#include "platform/error.h"
#include "text/text.h"

namespace game {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A name from a databank as a message shows it: quoted, and cut short when
// it is too long to read.
std::string QuotedName(const std::string& name) {
  // Length counts bytes: a 100-byte name shows as its first 60 bytes, "...", and "(100
  // characters)".
  constexpr std::size_t kLongest = 60;
  if (name.size() <= kLongest) return Quoted(name);
  return Quoted(name.substr(0, kLongest) + "...") + " (" +
         text::Decimal(static_cast<std::int64_t>(name.size())) + " characters)";
}

bool FileExists(databank::Store& store, const std::string& databank) {
  // Only a plain file counts; a folder at the resolved path gives false, as does a path with
  // nothing there.
  platform::FileStatus status =
      store.LookAt(store.ResolveDatabankPath(databank));
  return status.exists && !status.is_directory;
}

}  // namespace

MapView::MapView(databank::Store& store, const ClientState& state,
                 const OtherPlayers* others)
    : store_(store), state_(state), others_(others) {}

std::string MapView::NamedDatabank(const std::string& name,
                                   const char* extension) const {
  // "" stands for no databank, and callers test for it rather than for a path.
  if (!CanNameAFile(name, extension)) return "";
  return state_.DatabankRoot + "\\" + text::Trim(name) + extension;
}

std::string MapView::PicturePath(const std::string& land_databank) const {
  std::string picture = text::Trim(store_.Query(land_databank, kPictureKey));
  if (picture.empty()) return "";
  // A second character ':' marks a drive path, which is kept as it stands; any other name, a
  // one-character name too, is taken below DatabankRoot.
  if (picture.size() < 2 || picture[1] != ':') {
    picture = state_.DatabankRoot + "\\" + picture;
  }
  return picture;
}

CellDrawing MapView::DrawCell(int h_value, int v_value, int i, int j,
                              const std::string& tag,
                              const std::string& name_box) {
  // With h_value 3 and j 0 the world column is 4; rows start at v_value itself.
  int row = WorldRow(v_value, i);
  int column = WorldColumn(h_value, j);
  static const std::string kNoLand;
  // A cell outside the grid reads as the empty land: blank, or kept when its tag is already empty.
  const std::string& land = LandTypeGrid::Holds(column, row)
                                ? state_.LandGrid.At(column, row)
                                : kNoLand;
  CellDrawing drawing;
  // Both keys are read for every cell, as the position may change between
  // redraws; the store's caches answer all but the first of each.
  std::string player_row = store_.Query(state_.PlayerDatabank, kRowKey);
  std::string player_column = store_.Query(state_.PlayerDatabank, kColumnKey);
  // The stored texts are compared, not numbers, so the player is drawn only where "World X" and
  // "World Y" equal the decimal texts of row and column exactly.
  if (player_row == text::Decimal(row) &&
      player_column == text::Decimal(column)) {
    // This returns before the tag test, so the player's cell is drawn anew at each redraw even
    // when its tag is unchanged.
    drawing.kind = CellDrawing::Kind::kPlayer;
    drawing.tag = name_box + kPlayerTagJoin + LowerCase(land);
    drawing.picture = state_.DatabankRoot + "\\" + kPlayerPicture;
    return drawing;
  }
  if (others_ != nullptr) {
    if (const OtherPlayer* other = others_->At(row, column)) {
      // Drawn anew at every redraw, as the player's own cell is.
      drawing.kind = CellDrawing::Kind::kOther;
      drawing.tag = other->name + kPlayerTagJoin + LowerCase(land);
      drawing.picture = state_.DatabankRoot + "\\" + kOtherPlayerPicture;
      const CellDrawing& under = LandDrawing(land);
      // The land's picture goes under the marker only for a readable land that names one;
      // otherwise Blank.bmp does.
      drawing.under =
          under.kind == CellDrawing::Kind::kLand && under.problem.empty()
              ? under.picture
              : state_.DatabankRoot + "\\" + kBlankPicture;
      return drawing;
    }
  }
  // kKeep: the tag already equals the land text, so neither picture nor tag changes.
  if (tag == land) return drawing;  // kKeep
  return LandDrawing(land);
}

const CellDrawing& MapView::LandDrawing(const std::string& land) {
  // The cache is keyed by the untrimmed text, so " Hill" and "Hill" are looked up separately.
  auto known = lands_.find(land);
  if (known != lands_.end()) return known->second;
  CellDrawing drawing;
  try {
    DrawLand(land, drawing);
  } catch (const platform::Error& error) {
    // One land type that cannot be read leaves its cells blank; the rest of
    // the map and the side panel are drawn all the same.
    drawing = CellDrawing();
    // The blank answer is cached like a good one, so an unreadable land's databank is tried once
    // per view.
    drawing.kind = CellDrawing::Kind::kBlank;
    drawing.picture = state_.DatabankRoot + "\\" + kBlankPicture;
    drawing.problem = "The land type " + QuotedName(text::Trim(land)) +
                      " cannot be read (" + error.what() +
                      "); its cells are left blank.";
  }
  // The find above missed, so emplace inserts; the returned reference stays valid since std::map
  // nodes do not move on later inserts.
  return lands_.emplace(land, drawing).first->second;
}

void MapView::DrawLand(const std::string& land, CellDrawing& drawing) {
  std::string land_databank = NamedDatabank(land, kLandExtension);
  // An empty land, an unusable name or an absent file all give a plain blank cell with no problem.
  if (land.empty() || land_databank.empty() ||
      !FileExists(store_, land_databank)) {
    drawing.kind = CellDrawing::Kind::kBlank;
    drawing.picture = state_.DatabankRoot + "\\" + kBlankPicture;
    return;
  }
  drawing.kind = CellDrawing::Kind::kLand;
  drawing.tag = land;
  drawing.picture = PicturePath(land_databank);
  drawing.picture_source =
      "the picture named by " + Quoted(kPictureKey) + " in " + land_databank;
  // A land without a picture still has kind kLand, with an empty picture and the problem telling
  // the window why.
  if (drawing.picture.empty()) {
    drawing.problem = "The land type " + QuotedName(text::Trim(land)) + " (" +
                      land_databank + ") names no picture (key " +
                      Quoted(kPictureKey) + ").";
  }
}

std::string MapView::MovesLeft(const std::string& travel,
                               std::vector<std::string>& problems) {
  std::string travel_databank = NamedDatabank(travel, kTravelExtension);
  // Every problem below ends with this clause, and the panel then shows kUnknown.
  std::string unknown =
      std::string(", so the moves left are shown as ") + Quoted(kUnknown) + ".";
  // A blank TravelBy gets its own message; a name that cannot be a file name reaches the next
  // test.
  if (text::Trim(travel).empty()) {
    problems.push_back("The player databank " + state_.PlayerDatabank +
                       " names no means of travel (key " +
                       Quoted(kTravelByKey) + ")" + unknown);
    return kUnknown;
  }
  if (travel_databank.empty()) {
    problems.push_back("The means of travel " + QuotedName(travel) +
                       " cannot be a file name below " + state_.DatabankRoot +
                       unknown);
    return kUnknown;
  }
  std::optional<double> allowed;
  try {
    allowed = NumberOf(store_.Query(travel_databank, kMoveKey));
    if (!allowed) {
      // With no number, FileExists tells the two cases apart: a file without a usable "Move", or
      // no file at all.
      problems.push_back(
          FileExists(store_, travel_databank)
              ? "The databank " + travel_databank + " gives no number for " +
                    Quoted(kMoveKey) + unknown
              : "The means of travel " + QuotedName(travel) +
                    " has no databank " + travel_databank + unknown);
      return kUnknown;
    }
  } catch (const platform::Error& error) {
    problems.push_back("The means of travel " + QuotedName(travel) +
                       " cannot be read (" + error.what() + ")" + unknown);
    return kUnknown;
  }
  try {
    // "Moved" is taken by its leading number, absent as 0: "Move" 5 and "Moved" "3 steps" give
    // "2"; a negative result such as "-1" is shown as it is.
    double moved = LeadingCount(
        store_.Query(state_.PlayerDatabank, kMovedKey),
        "The player databank " + state_.PlayerDatabank + " \"Moved\"");
    return NumberText(*allowed - moved);
  } catch (const platform::Error& error) {
    problems.push_back(error.what());
    return kUnknown;
  }
}

std::string MapView::LandAtPlayer(std::vector<std::string>& problems) {
  std::optional<double> position[2];
  const char* keys[2] = {kRowKey, kColumnKey};
  for (int n = 0; n < 2; ++n) {
    std::string value = store_.Query(state_.PlayerDatabank, keys[n]);
    // Unlike "Moved", each coordinate must be wholly a number: "" and "5 west" both end the lookup
    // with a problem and no land.
    position[n] = NumberOf(value);
    if (!position[n]) {
      problems.push_back("The player databank " + state_.PlayerDatabank +
                         (value.empty()
                              ? " has no " + Quoted(keys[n])
                              : " gives " + Quoted(keys[n]) + " as " +
                                    Quoted(value) + ", which is not a number") +
                         ", so the player's position is unknown.");
      return "";
    }
  }
  // Beyond the grid the player is off the map: nothing lies there.
  if (std::fabs(*position[0]) > 1e6 || std::fabs(*position[1]) > 1e6) {
    return "";
  }
  // Rounded: a row of "4.6" reads the land of row 5.
  int row = text::RoundToInt32(*position[0]);
  int column = text::RoundToInt32(*position[1]);
  if (!LandTypeGrid::Holds(column, row)) return "";
  return state_.LandGrid.At(column, row);
}

ShownFiles MapView::ShownDatabanks(int h_value, int v_value,
                                   const std::string& travel) const {
  ShownFiles shown;
  shown.player = state_.PlayerDatabank;
  shown.world = state_.WorldDatabank;
  shown.travel = NamedDatabank(travel, kTravelExtension);
  // Raw land texts are collected here, so a land type filling many cells is listed once; names
  // that cannot be file names add nothing.
  std::set<std::string> lands;
  for (int i = 0; i < kViewRows; ++i) {
    for (int j = 0; j < kViewColumns; ++j) {
      const int row = WorldRow(v_value, i);
      const int column = WorldColumn(h_value, j);
      if (!LandTypeGrid::Holds(column, row)) continue;
      const std::string& land = state_.LandGrid.At(column, row);
      if (land.empty() || !lands.insert(land).second) continue;
      std::string databank = NamedDatabank(land, kLandExtension);
      if (!databank.empty()) shown.lands.push_back(std::move(databank));
    }
  }
  return shown;
}

SidePanel MapView::ReadSidePanel() {
  SidePanel panel;
  // Without a player databank nothing more is read: food, travel and land stay empty, and only
  // moves_left is set.
  if (state_.PlayerDatabank.empty() ||
      !FileExists(store_, state_.PlayerDatabank)) {
    panel.moves_left = kUnknown;
    panel.problems.push_back("There is no player databank" +
                             (state_.PlayerDatabank.empty()
                                  ? std::string()
                                  : " " + state_.PlayerDatabank) +
                             ", so nothing is known of the player.");
    return panel;
  }
  panel.food = store_.Query(state_.PlayerDatabank, kFoodKey);
  panel.travel = store_.Query(state_.PlayerDatabank, kTravelByKey);
  // MovesLeft runs before LandAtPlayer, so its problem comes first in the list.
  panel.moves_left = MovesLeft(panel.travel, panel.problems);
  panel.on_location = LandAtPlayer(panel.problems);
  return panel;
}

}  // namespace game
