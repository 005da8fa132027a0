// The map drawing: tags, pictures, the player's cell, the side panel,
// tooltips, scrolling, Refresh and the "Attack!!" label.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "game/qt_text.h"
#include "game_fixture.h"

namespace game_test {
namespace {

// Checks what drawing puts into the 120 cell images and the side panel after OpenWindow on the
// fixture: tags, picture colours read through CellColour, the player's cell, tooltips, scrolling,
// Refresh, databanks in subfolders, the Attack label's pressed border and a grab of the whole
// window. MarkAllImages paints every image with one marker colour, so a later redraw shows which
// images it replaced. OnLocItems reads the OnLoc list as strings. pictures().decodes() counts
// picture files decoded, which shows whether pictures are shared between cells and between
// redraws.
class WindowMapTest : public GameTest {
 protected:
  // Marks every image with a picture of its own, so that a test sees which
  // images a redraw loaded again.
  void MarkAllImages() {
    QPixmap marker(32, 32);
    marker.fill(kMarker);
    // The pixmap is set directly on each image, so any cell still showing kMarker was not loaded
    // again by the redraw.
    for (int k = 0; k < 120; ++k) window_->WorldIcon(k)->setPixmap(marker);
  }
  std::vector<std::string> OnLocItems() {
    std::vector<std::string> items;
    auto* list = Control<QListWidget>("OnLoc");
    for (int n = 0; n < list->count(); ++n) {
      items.push_back(list->item(n)->text().toStdString());
    }
    return items;
  }

  const QColor kMarker{0x12, 0x34, 0x56};
};

TEST_F(WindowMapTest, FirstDrawingShowsLandPlayerAndBlanks) {
  WriteFixture();
  game::Window& window = OpenWindow();
  EXPECT_EQ(window.Tag(0), "Grass");  // row 0, column 1
  EXPECT_EQ(CellColour(0), kGrassColour);
  EXPECT_EQ(window.Tag(4), "Forest");  // column 5: a picture on drive C:
  EXPECT_EQ(CellColour(4), kForestColour);
  EXPECT_EQ(window.Tag(9), "");  // Swamp has no land databank
  EXPECT_EQ(CellColour(9), kBlankColour);
  EXPECT_EQ(window.Tag(26), "Ann the human in a/the grass");  // row 2, col 3
  EXPECT_EQ(CellColour(26), kPlayerColour);
  EXPECT_EQ(window.WorldIcon(26)->size(), QSize(32, 32));
  int players = 0;
  for (int k = 0; k < 120; ++k) players += CellColour(k) == kPlayerColour;
  EXPECT_EQ(players, 1);
  // Many cells share a picture, yet each file is decoded only once.
  EXPECT_EQ(window.pictures().decodes(), 4u);  // each file once
}

TEST_F(WindowMapTest, SidePanelShowsTheDatabanksValues) {
  WriteFixture();
  OpenWindow();
  EXPECT_EQ(Control<QLabel>("lFood")->text(), "12");
  EXPECT_EQ(Control<QComboBox>("Travel")->currentText(), "Horse");
  // The means of travel shows as the current text while the list itself has no items.
  EXPECT_EQ(Control<QComboBox>("Travel")->count(), 0);
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "4");
  auto* moves = Control<QLabel>("lMoves");
  // The moves label is resized to its text.
  EXPECT_EQ(moves->size(), moves->sizeHint());
  EXPECT_EQ(OnLocItems(), std::vector<std::string>{"Grass"});
}

TEST_F(WindowMapTest, PicturesShowAtTheirOwnSize) {
  WriteFixture();
  WritePicture("C:\\Art\\Forest.bmp", kForestColour, 40);
  WritePicture("C:\\Korvan\\Grass.bmp", kGrassColour, 16);
  game::Window& window = OpenWindow();
  EXPECT_EQ(window.WorldIcon(4)->pixmap().size(), QSize(40, 40));
  // A 40-pixel picture grows its image to 40 x 40, and a 16-pixel one shrinks it, while the image
  // keeps its place.
  EXPECT_EQ(window.WorldIcon(4)->size(), QSize(40, 40));
  EXPECT_EQ(window.WorldIcon(0)->size(), QSize(16, 16));
  EXPECT_EQ(window.WorldIcon(0)->pos(), QPoint(0, 0));
}

TEST_F(WindowMapTest, TooltipFollowsTheTagOnMouseMove) {
  WriteFixture();
  game::Window& window = OpenWindow();
  QLabel* player = window.WorldIcon(26);
  // The tooltip is copied from the tag only when the mouse moves over the image.
  EXPECT_EQ(player->toolTip(), "");  // set only when the mouse moves
  QTest::mouseMove(player, QPoint(5, 5));
  EXPECT_EQ(player->toolTip(), "Ann the human in a/the grass");
  QTest::mouseMove(window.WorldIcon(4), QPoint(5, 5));
  EXPECT_EQ(window.WorldIcon(4)->toolTip(), "Forest");
}

TEST_F(WindowMapTest, ScrollingOneColumnReloadsOnlyChangedImages) {
  WriteFixture();
  game::Window& window = OpenWindow();
  MarkAllImages();
  // With the view one column to the right, cell k shows column k % 12 + 2.
  Control<QScrollBar>("HScroll")->setValue(1);  // columns 2 to 13
  for (int k = 0; k < 120; ++k) {
    int row = k / 12;
    int column = k % 12 + 2;
    bool player = row == 2 && column == 3;
    bool was_player = row == 2 && column - 1 == 3;
    bool changed = FixtureLand(row, column) != FixtureLand(row, column - 1);
    // An image is loaded again only when its land differs from the column it showed before, or
    // when the player arrives or leaves. Cell 3 goes from column 4 (Grass) to column 5 (Forest)
    // and is reloaded; a Grass cell next to Grass keeps the marker.
    EXPECT_EQ(CellColour(k) != kMarker, changed || player || was_player)
        << "row " << row << ", column " << column;
  }
  EXPECT_EQ(window.Tag(3), "Forest");  // column 5
  EXPECT_EQ(window.Tag(5), "Grass");   // column 7
  EXPECT_EQ(window.Tag(25), "Ann the human in a/the grass");
  // Scrolling reuses pictures already decoded; the count stays at 4.
  EXPECT_EQ(window.pictures().decodes(), 4u);
}

TEST_F(WindowMapTest, BlankPictureOnlyWhereSomethingElseWasShown) {
  WriteFixture();
  game::Window& window = OpenWindow();
  // View over rows 5 to 14 and columns 9 to 20: row 14, column 20 is empty
  // and its image showed Grass before.
  Control<QScrollBar>("HScroll")->setValue(8);
  // The horizontal value 8 and the vertical value 5 put columns 9 to 20 and rows 5 to 14 in view.
  Control<QScrollBar>("VScroll")->setValue(5);
  // Cell 119 is the view's last cell: row 14, column 20.
  EXPECT_EQ(window.Tag(119), "");
  EXPECT_EQ(CellColour(119), kBlankColour);
  EXPECT_EQ(window.Tag(84), "Hill");  // row 12, column 9; " Hill.bmp "
  EXPECT_EQ(CellColour(84), kHillColour);
  // The player stands outside the view: no image shows I.bmp, and OnLoc
  // still tells the land at the player's position.
  for (int k = 0; k < 120; ++k) EXPECT_NE(CellColour(k), kPlayerColour) << k;
  EXPECT_EQ(OnLocItems(), std::vector<std::string>{"Grass"});
}

TEST_F(WindowMapTest, RefreshReadsThePlayerAfresh) {
  WriteFixture();
  game::Window& window = OpenWindow();
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=3",
                 "World Y=5", "Food=twelve", "TravelBy=Horse", "Moved=7"});
  QTest::mouseClick(Control<QPushButton>("Refresh"), Qt::LeftButton);
  EXPECT_EQ(window.Tag(40), "Ann the human in a/the forest");  // row 3, col 5
  EXPECT_EQ(CellColour(40), kPlayerColour);
  EXPECT_EQ(window.Tag(26), "Grass");  // the old cell shows its land again
  EXPECT_EQ(CellColour(26), kGrassColour);
  // The food is shown as written even when it is not a number.
  EXPECT_EQ(Control<QLabel>("lFood")->text(), "twelve");
  // The moves shown are the means of travel's Move less Moved: the subfolder test gives 3 - 1 = 2,
  // and here Moved=7 gives -2.
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "-2");
  EXPECT_EQ(OnLocItems(), std::vector<std::string>{"Forest"});
}

TEST_F(WindowMapTest, LandTypesAndMeansOfTravelInSubfoldersAreRead) {
  WriteFixture();
  WriteDatabank("C:\\Korvan\\Sub\\Hill.lnd", {"Picture=Hill.bmp"});
  WriteDatabank("C:\\Korvan\\Sub\\Horse.trv", {"Move=3"});
  WriteWorld(20, 15, [](int row, int column) {
    // Only row 0, column 1 names a land type in a subfolder; every other cell keeps the fixture's
    // land.
    return row == 0 && column == 1 ? "Sub\\Hill" : FixtureLand(row, column);
  });
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=2",
                 "World Y=3", "Food=12", "TravelBy=Sub\\Horse", "Moved=1"});
  game::Window& window = OpenWindow();
  EXPECT_EQ(window.Tag(0), "Sub\\Hill");
  EXPECT_EQ(CellColour(0), kHillColour);
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "2");
  EXPECT_TRUE(interaction_.messages.empty());
}

TEST_F(WindowMapTest, OnePictureUnderManySpellingsIsDecodedOnce) {
  WriteFixture();
  WriteDatabank("C:\\Korvan\\Forest.lnd", {"Picture=.\\Grass.bmp"});
  // A relative path and an upper-case absolute path both name Grass.bmp under C:\Korvan, and the
  // pictures are compared by the file they resolve to.
  WriteDatabank("C:\\Korvan\\Hill.lnd", {"Picture=C:\\KORVAN\\grass.BMP"});
  game::Window& window = OpenWindow();
  Control<QScrollBar>("VScroll")->setValue(5);  // Hill in row 12
  EXPECT_EQ(CellColour(84), kGrassColour);      // row 12, column 1
  EXPECT_EQ(CellColour(0), kGrassColour);       // row 5, column 1
  EXPECT_EQ(CellColour(4), kGrassColour);       // row 5, column 5: Forest
  // Grass, Blank and I.
  EXPECT_EQ(window.pictures().decodes(), 3u);
}

TEST_F(WindowMapTest, PlayerOnAnEmptyCellHasATagEndingInTheJoin) {
  WriteFixture();
  WriteWorld(20, 15, [](int row, int column) {
    // The player's cell has no land, so its tag ends right after the join and OnLoc gets one empty
    // item.
    return row == 2 && column == 3 ? "" : "Grass";
  });
  game::Window& window = OpenWindow();
  EXPECT_EQ(window.Tag(26), "Ann the human in a/the ");
  EXPECT_EQ(OnLocItems(), std::vector<std::string>{""});
}

TEST_F(WindowMapTest, AttackLabelHasABorderOnlyWhilePressed) {
  WriteFixture();
  OpenWindow();
  auto* attack = Control<QLabel>("lAttack");
  QTest::mousePress(attack, Qt::LeftButton);
  // Pressing the label gives it a box border one pixel wide, and releasing takes the border away.
  EXPECT_EQ(attack->frameShape(), QFrame::Box);
  EXPECT_EQ(attack->lineWidth(), 1);
  QTest::mouseRelease(attack, Qt::LeftButton);
  EXPECT_EQ(attack->frameShape(), QFrame::NoFrame);
}

TEST_F(WindowMapTest, WindowGrabsToAPicture) {
  WriteFixture();
  game::Window& window = OpenWindow();
  std::string path = root() + "/window.png";
  // The window is grabbed and saved as a PNG, then read back to check the size and pixels of the
  // file written.
  ASSERT_TRUE(window.grab().save(QString::fromStdString(path), "PNG"));
  QImage image(QString::fromStdString(path));
  EXPECT_EQ(image.size(), window.size());
  // The map's first cell, inside Picture1 at (152, 8).
  EXPECT_EQ(image.pixelColor(152 + 1, 8 + 1), kGrassColour);
}

}  // namespace
}  // namespace game_test
