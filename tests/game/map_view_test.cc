// What each cell and the side panel are to show, worked out without widgets.
#include "game/map_view.h"

#include "game/world_loader.h"
#include "game_fixture.h"

namespace game_test {
namespace {

using Kind = game::CellDrawing::Kind;

// Drives a MapView over its own store and client state, with no window, so each drawing can be
// checked as plain data.
class MapViewTest : public GameTest {
 protected:
  // store and state are declared before view, so both exist when view is built over them.
  MapViewTest() : store(platform()), view(store, state) {}

  // Fills the land grid as loading does: find the databanks, read the size, then load every row;
  // tests call it after WriteFixture.
  void Load() {
    game::WorldLoader loader(store, state);
    loader.LocateDatabanks();
    game::WorldSize size = loader.ReadWorldSize();
    for (int row = 0; row < size.height; ++row) loader.LoadRow(size, row);
  }
  // The drawing of world row r, column c with the view at its origin.
  game::CellDrawing Draw(int row, int column, const std::string& tag = "") {
    // Columns are numbered from 1, so column c goes to DrawCell as c - 1 and Draw(0, 1) is the
    // first cell of row 0; the player's name is passed so the player's cell can be recognised.
    return view.DrawCell(0, 0, row, column - 1, tag, "Ann the human");
  }

  databank::Store store;
  game::ClientState state;
  game::MapView view;
};

// The player's cell is found by comparing the row and column as decimal texts with the player's
// "World X" and "World Y", before any tag comparison, so it is drawn even when its tag is already
// known.
TEST_F(MapViewTest, ThePlayerIsTestedFirstByComparingTexts) {
  WriteFixture();
  Load();
  game::CellDrawing player = Draw(2, 3, "Ann the human in a/the grass");
  EXPECT_EQ(player.kind, Kind::kPlayer);  // redrawn though its tag is known
  EXPECT_EQ(player.tag, "Ann the human in a/the grass");
  EXPECT_EQ(player.picture, "C:\\Korvan\\I.bmp");

  // "02" is not the decimal text of row 2.
  WriteDatabank(kPlayer, {"World X=02", "World Y=3"});
  // With "02" no text matches, so the same cell is drawn as land.
  EXPECT_EQ(Draw(2, 3).kind, Kind::kLand);
}

// A cell whose old tag equals the text it would show needs no redraw, and the comparison is
// case-sensitive.
TEST_F(MapViewTest, ACellWhoseTagEqualsItsTextIsKept) {
  WriteFixture();
  Load();
  EXPECT_EQ(Draw(0, 1, "Grass").kind, Kind::kKeep);
  EXPECT_EQ(Draw(0, 1, "grass").kind, Kind::kLand);  // case counts
  // Cells beyond the world hold "", which equals a first drawing's tag.
  EXPECT_EQ(view.DrawCell(20, 10, 0, 0, "", "").kind, Kind::kKeep);
  // The same cell beyond the world, still carrying an old tag, is cleared to blank because "Grass"
  // differs from "".
  EXPECT_EQ(view.DrawCell(20, 10, 0, 0, "Grass", "").kind, Kind::kBlank);
}

// A picture path without a drive is joined to the root; one with a drive is used as written;
// spaces around the value are trimmed.
TEST_F(MapViewTest, PicturesAreRelativeToTheRootUnlessTheyHaveADrive) {
  WriteFixture();
  Load();
  game::CellDrawing grass = Draw(0, 1);
  EXPECT_EQ(grass.kind, Kind::kLand);
  EXPECT_EQ(grass.tag, "Grass");
  EXPECT_EQ(grass.picture, "C:\\Korvan\\Grass.bmp");
  EXPECT_EQ(Draw(0, 5).picture, "C:\\Art\\Forest.bmp");
  EXPECT_EQ(Draw(12, 1).picture, "C:\\Korvan\\Hill.bmp");  // value trimmed
  // A view reads a land type's databank once a redraw; the next redraw (a
  // new view) reads it again.
  WriteDatabank("C:\\Korvan\\Grass.lnd", {"Picture=Art\\Grass.bmp"});
  // This view read Grass.lnd at its first drawing, so the rewritten databank is not seen yet.
  EXPECT_EQ(Draw(0, 1).picture, "C:\\Korvan\\Grass.bmp");
  // A fresh MapView stands for the next redraw and reads the land databank anew.
  game::MapView next_redraw(store, state);
  EXPECT_EQ(next_redraw.DrawCell(0, 0, 0, 0, "", "").picture,
            "C:\\Korvan\\Art\\Grass.bmp");
}

// A land type with no databank draws the root's Blank.bmp with an empty tag.
TEST_F(MapViewTest, ALandTypeWithoutDatabankIsBlank) {
  WriteFixture();
  Load();
  game::CellDrawing swamp = Draw(0, 10);  // no Swamp.lnd
  EXPECT_EQ(swamp.kind, Kind::kBlank);
  EXPECT_EQ(swamp.tag, "");
  EXPECT_EQ(swamp.picture, "C:\\Korvan\\Blank.bmp");
}

// Separators in a land type lead to a databank in a subfolder of the root, but the picture it
// names is still joined to the root, not to that subfolder; spaces around the name are trimmed to
// find the databank while the tag keeps the name as written.
TEST_F(MapViewTest, LandTypesInSubfoldersReadTheirDatabanks) {
  WriteFixture();
  WriteDatabank("C:\\Korvan\\Sub\\Hill.lnd", {"Picture=Art\\Hill.bmp"});
  WriteDatabank("C:\\Korvan\\Deep\\Sub\\Hill.lnd", {"Picture=Hill.bmp"});
  Load();
  const struct {
    const char* land;
    const char* picture;
  } cases[] = {
      {"Sub\\Hill", "C:\\Korvan\\Art\\Hill.bmp"},  // relative to the root
      {"Sub/Hill", "C:\\Korvan\\Art\\Hill.bmp"},
      {" Deep\\Sub\\Hill ", "C:\\Korvan\\Hill.bmp"},
  };
  for (const auto& c : cases) {
    // Overwriting the grid after Load puts each name in the cell that Draw(0, 1) reads.
    state.LandGrid.At(1, 0) = c.land;
    game::CellDrawing drawing = Draw(0, 1);
    EXPECT_EQ(drawing.kind, Kind::kLand) << c.land;
    EXPECT_EQ(drawing.tag, c.land);
    EXPECT_EQ(drawing.picture, c.picture);
    EXPECT_EQ(drawing.problem, "") << drawing.problem;
  }
}

// A rejected name is never joined to the root, so the databanks written where those names would
// lead are not read and no problem is reported.
TEST_F(MapViewTest, ALandTypeThatCannotBeAFileNameIsABlankCell) {
  WriteFixture();
  // Land databanks that such names would reach if they were put in a path.
  WriteDatabank("C:\\Secret.lnd", {"Picture=C:\\Korvan\\Grass.bmp"});
  WriteDatabank("C:\\Korvan\\...lnd", {"Picture=Hill.bmp"});
  Load();
  for (const std::string& name :
       {std::string("..\\Secret"), std::string("../Secret"),
        std::string("Sub\\..\\..\\Secret"), std::string("C:\\Korvan\\Grass"),
        std::string(".."), std::string(300, 'x')}) {
    state.LandGrid.At(1, 0) = name;
    game::CellDrawing drawing = Draw(0, 1);
    // As a land type without databank: blank, and nothing to tell.
    EXPECT_EQ(drawing.kind, Kind::kBlank) << name;
    EXPECT_EQ(drawing.tag, "") << name;
    EXPECT_EQ(drawing.picture, "C:\\Korvan\\Blank.bmp") << name;
    EXPECT_EQ(drawing.problem, "") << name;
  }
}

// A land databank without a "Picture" key still gives a land drawing, with a problem naming the
// databank's path and the key.
TEST_F(MapViewTest, ALandTypeWithoutPictureIsAProblem) {
  WriteFixture();
  WriteDatabank("C:\\Korvan\\Grass.lnd", {"Colour=green"});
  Load();
  game::CellDrawing grass = Draw(0, 1);
  EXPECT_EQ(grass.kind, Kind::kLand);
  EXPECT_NE(grass.problem.find("C:\\Korvan\\Grass.lnd"), std::string::npos);
  EXPECT_NE(grass.problem.find("\"Picture\""), std::string::npos);
}

// ReadSidePanel reads the player's databank at each call, so rewriting it between calls changes
// the panel; moves left are the means of travel's Move less Moved: 5 - 1 = 4, then 5 - 7 = -2,
// then Sub\Horse's 3 - 1 = 2, and row 12 gives Hill.
TEST_F(MapViewTest, SidePanelReadsThePlayerAfresh) {
  WriteFixture();
  Load();
  game::SidePanel panel = view.ReadSidePanel();
  EXPECT_EQ(panel.food, "12");
  EXPECT_EQ(panel.travel, "Horse");
  EXPECT_EQ(panel.moves_left, "4");
  EXPECT_EQ(panel.on_location, "Grass");
  EXPECT_TRUE(panel.problems.empty());

  WriteDatabank(kPlayer, {"Food=lots", "TravelBy=Horse", "Moved=7",
                          "World X=12", "World Y=5"});
  panel = view.ReadSidePanel();
  EXPECT_EQ(panel.food, "lots");
  EXPECT_EQ(panel.moves_left, "-2");
  EXPECT_EQ(panel.on_location, "Hill");

  // A means of travel in a subfolder reads its databank there.
  WriteDatabank("C:\\Korvan\\Sub\\Horse.trv", {"Move=3"});
  WriteDatabank(kPlayer,
                {"TravelBy=Sub\\Horse", "Moved=1", "World X=2", "World Y=3"});
  panel = view.ReadSidePanel();
  EXPECT_EQ(panel.moves_left, "2");
  EXPECT_TRUE(panel.problems.empty());
}

// Moved counts by its leading number, and absent or without one it counts as 0: 5 - 0 = 5, 5 - 3 =
// 2, 5 - 2.5 = 2.5.
TEST_F(MapViewTest, MovesLeftReadsMovedAsALeadingNumber) {
  WriteFixture();
  Load();
  struct Case {
    const char* moved;  // nullptr: absent
    const char* moves_left;
  };
  const Case cases[] = {{nullptr, "5"},
                        {"7", "-2"},
                        {"3 so far", "2"},
                        {"none", "5"},
                        {"2.5", "2.5"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"TravelBy=Horse", "World X=2",
                                      "World Y=3"};
    if (c.moved) lines.push_back(std::string("Moved=") + c.moved);
    WriteDatabank(kPlayer, lines);
    EXPECT_EQ(view.ReadSidePanel().moves_left, c.moves_left)
        << (c.moved ? c.moved : "absent");
  }
}

// Every way of not knowing the Move allowance shows "?" with exactly one problem; a name too long
// for a file is cut short in the message and given with its length.
TEST_F(MapViewTest, AnUnknownMeansOfTravelShowsAQuestionMark) {
  WriteFixture();
  Load();
  const std::string long_travel = "TravelBy=" + std::string(300, 'y');
  struct Case {
    const char* travel_line;
    const char* move_line;
    const char* problem;
  };
  const Case cases[] = {
      {"TravelBy=Horse", "Speed=5", "C:\\Korvan\\Horse.trv gives no number"},
      {"TravelBy=Horse", "Move=fast", "gives no number for \"Move\""},
      {"TravelBy=Camel", "Move=5", "\"Camel\" has no databank"},
      {"Food=1", "Move=5", "names no means of travel (key \"TravelBy\")"},
      {"TravelBy=..\\Horse", "Move=5",
       "\"..\\Horse\" cannot be a file name below C:\\Korvan"},
      {"TravelBy=C:\\Korvan\\Horse", "Move=5", "cannot be a file name"},
      {long_travel.c_str(), "Move=5",
       "...\" (300 characters) cannot be a file name"},
  };
  for (const Case& c : cases) {
    // Both databanks are rewritten in each case, so no value carries over from the case before.
    WriteDatabank(kPlayer, {c.travel_line, "World X=2", "World Y=3"});
    WriteDatabank("C:\\Korvan\\Horse.trv", {c.move_line});
    game::SidePanel panel = view.ReadSidePanel();
    EXPECT_EQ(panel.moves_left, "?") << c.travel_line << " " << c.move_line;
    ASSERT_EQ(panel.problems.size(), 1u);
    EXPECT_NE(panel.problems[0].find(c.problem), std::string::npos)
        << panel.problems[0];
  }
}

// A missing or non-numeric position is reported, while a number outside the world only leaves the
// location empty, with nothing reported.
TEST_F(MapViewTest, APositionThatCannotBeUsedLeavesTheLocationEmpty) {
  WriteFixture();
  Load();
  struct Case {
    const char* row;
    const char* column;
    bool told;  // whether a problem is reported
  };
  const Case cases[] = {
      {nullptr, "3", true}, {"2", nullptr, true}, {"north", "3", true},
      {"2", "3rd", true},   {"-1", "3", false},   {"2", "256", false},
      {"256", "3", false},  {"1e9", "3", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"TravelBy=Horse"};
    if (c.row) lines.push_back(std::string("World X=") + c.row);
    if (c.column) lines.push_back(std::string("World Y=") + c.column);
    WriteDatabank(kPlayer, lines);
    game::SidePanel panel = view.ReadSidePanel();
    std::string label = std::string(c.row ? c.row : "absent") + "," +
                        (c.column ? c.column : "absent");
    EXPECT_EQ(panel.on_location, "") << label;
    EXPECT_EQ(panel.problems.size(), c.told ? 1u : 0u) << label;
  }
}

}  // namespace
}  // namespace game_test
