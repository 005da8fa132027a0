// What the map view shows, worked out from the land grid and the databanks
// without any widget: for each of the 120 cells the picture and tag it is to
// get, and the side panel's texts. The window only renders the answers.
#ifndef KORVAN_GAME_MAP_VIEW_H_
#define KORVAN_GAME_MAP_VIEW_H_

#include <map>
#include <string>
#include <vector>

#include "databank/store.h"
#include "game/client_state.h"
#include "game/other_players.h"
#include "game/world_watch.h"

namespace game {

inline constexpr int kViewColumns = 12;
inline constexpr int kViewRows = 10;
inline constexpr int kViewCells = kViewColumns * kViewRows;

// What one image is to do at a redraw.
struct CellDrawing {
  enum class Kind {
    kKeep,    // its tag already equals the cell text: left as it is
    kPlayer,  // the player stands here: I.bmp
    kOther,   // another player of the world stands here: Other.bmp
    kBlank,   // empty cell text or no land databank: Blank.bmp
    kLand,    // the land type's picture
  };
  Kind kind = Kind::kKeep;
  std::string tag;      // the image's new tag (unused for kKeep)
  std::string picture;  // Windows-form path of the picture file to load
  // Where the picture's name comes from, for messages ("the picture named by
  // "Picture" in C:\Korvan\Hill.lnd"); empty for the fixed pictures.
  std::string picture_source;
  // Set when the picture cannot even be named; the cell is then drawn blank.
  std::string problem;
  // For kOther: the cell's own picture (its land's, or Blank.bmp), on which
  // the window draws a marker where the root has no Other.bmp.
  std::string under;
};

// The side panel after a redraw.
struct SidePanel {
  std::string food;         // "Food" exactly as stored
  std::string travel;       // "TravelBy"
  std::string moves_left;   // "Move" less "Moved", or "?"
  std::string on_location;  // LandGrid at the player's position, or ""
  std::vector<std::string> problems;  // in words for the player
};

// A view serves one redraw: what it reads of a land type's databank holds
// for that redraw, and a new redraw takes a new view.
class MapView {
 public:
  // All must outlive the view. `others`: the other players to draw, or
  // nullptr to draw none.
  MapView(databank::Store& store, const ClientState& state,
          const OtherPlayers* others = nullptr);

  // The world cell under view row i, view column j for the scroll values.
  static int WorldRow(int v_value, int i) { return v_value + i; }
  static int WorldColumn(int h_value, int j) { return h_value + j + 1; }

  // Steps of one cell: the player test first (the position's texts compared
  // with the decimal texts of row and column), then whether another player
  // stands there, then the tag test, then blank or land. `tag` is the image's
  // tag now, `name_box` the name box text. A land databank that cannot be read
  // gives a blank cell with a problem.
  CellDrawing DrawCell(int h_value, int v_value, int i, int j,
                       const std::string& tag, const std::string& name_box);

  // Food, travel means, moves left and the land at the player's position,
  // read afresh from the databanks.
  SidePanel ReadSidePanel();

  // The databanks a redraw at these scroll values reads, with the means of
  // travel `travel` (the side panel's): the player's, the world's, the
  // travel databank and the land databanks of the land types in view, each
  // once. No file is touched; the pictures are the window's to add.
  ShownFiles ShownDatabanks(int h_value, int v_value,
                            const std::string& travel) const;

  // DatabankRoot + "\" + name (trimmed) + extension; empty when `name`
  // cannot be a file name (see CanNameAFile), so that it names no databank.
  std::string NamedDatabank(const std::string& name,
                            const char* extension) const;

 private:
  // The land databank's "Picture", trimmed, made absolute unless its second
  // character is ":".
  std::string PicturePath(const std::string& land_databank) const;
  // Blank or land for a land type whose cell is to be drawn again; throws
  // platform::Error when its land databank cannot be read.
  void DrawLand(const std::string& land, CellDrawing& drawing);
  // DrawLand's answer for `land`, read once per view; a land databank that
  // cannot be read gives a blank cell with a problem.
  const CellDrawing& LandDrawing(const std::string& land);
  std::string MovesLeft(const std::string& travel,
                        std::vector<std::string>& problems);
  std::string LandAtPlayer(std::vector<std::string>& problems);

  databank::Store& store_;
  const ClientState& state_;
  const OtherPlayers* others_;
  // What DrawLand gave each land type in this redraw: a land type stands in
  // many cells, and its databank is read once for them all.
  std::map<std::string, CellDrawing> lands_;
};

}  // namespace game

#endif  // KORVAN_GAME_MAP_VIEW_H_
