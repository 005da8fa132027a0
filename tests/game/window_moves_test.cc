// The four move buttons: what they write, the redraw and the disabled frame.
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "game_fixture.h"

namespace game_test {
namespace {

// Records the frame's enabled state at each change.
class EnabledRecorder final : public QObject {
 public:
  // Qt delivers EnabledChange after the state has changed, so isEnabled() here gives the new
  // state; returning false lets the frame handle the event as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      states.push_back(static_cast<QWidget*>(watched)->isEnabled());
    }
    return false;
  }
  // Holds states in the order they arrived: one disable followed by one re-enable gives {false,
  // true}.
  std::vector<bool> states;
};

class WindowMovesTest : public GameTest {
 protected:
  // Finds the push button by its object name and clicks it with the left mouse button.
  void Click(const char* button) {
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
  }
};

// Cells are numbered 12 to a row as 12 * row + column - 1, and the fixture starts Ann at row 2,
// column 3. So Up writes World X 1 (cell 14), Down writes 3 (cell 38), Left writes World Y 2 (cell
// 25) and Right writes 4 (cell 27).
TEST_F(WindowMovesTest, EachButtonWritesItsKeyAndCountsTheMove) {
  const struct {
    const char* button;
    const char* key;
    const char* written;
    int player_cell;  // the image that shows the player afterwards
  } cases[] = {
      {"MoveUp", "World X", "1", 14},
      {"MoveDown", "World X", "3", 38},
      {"MoveLeft", "World Y", "2", 25},
      {"MoveRight", "World Y", "4", 27},
  };
  for (const auto& c : cases) {
    // The databanks are rewritten and a window is opened for every case, so each button starts
    // from row 2, column 3 with Moved 1.
    WriteFixture();
    game::Window& window = OpenWindow();
    Click(c.button);
    EXPECT_EQ(PlayerValue(c.key), c.written) << c.button;
    // Moved goes from 1 to 2. In every move test here, lMoves shows 5 minus Moved.
    EXPECT_EQ(PlayerValue("Moved"), "2") << c.button;
    EXPECT_EQ(window.Tag(c.player_cell), "Ann the human in a/the grass")
        << c.button;
    EXPECT_EQ(CellColour(c.player_cell), kPlayerColour) << c.button;
    // Cell 26, the starting cell, is tagged as plain land again, so the old position is cleared
    // when the map is redrawn.
    EXPECT_EQ(window.Tag(26), "Grass") << c.button;
    EXPECT_EQ(Control<QLabel>("lMoves")->text(), "3") << c.button;
    EXPECT_TRUE(interaction_.messages.empty()) << c.button;
  }
}

// The keypad case shows that KeypadModifier alone still counts as a plain arrow key.
TEST_F(WindowMovesTest, TheArrowKeysOnTheMapMoveAsTheButtonsDo) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* row;
    const char* column;
  } cases[] = {
      {"Up", Qt::Key_Up, Qt::NoModifier, "1", "3"},
      {"Down", Qt::Key_Down, Qt::NoModifier, "3", "3"},
      {"Left", Qt::Key_Left, Qt::NoModifier, "2", "2"},
      {"Right", Qt::Key_Right, Qt::NoModifier, "2", "4"},
      {"Right on the keypad", Qt::Key_Right, Qt::KeypadModifier, "2", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFixture();
    game::Window& window = OpenWindow();
    auto* map = Control<QWidget>("Picture1");
    EXPECT_EQ(window.focusWidget(), map);  // the map has the keys at start
    QTest::keyClick(map, c.key, c.modifiers);
    EXPECT_EQ(PlayerValue("World X"), c.row);
    EXPECT_EQ(PlayerValue("World Y"), c.column);
    EXPECT_EQ(PlayerValue("Moved"), "2");
    EXPECT_EQ(Control<QLabel>("lMoves")->text(), "3");
    EXPECT_TRUE(interaction_.messages.empty());
  }
}

// The click moves Ann from column 3 to 4 and the key moves her to 5. The three key presses that
// follow must leave her at column 5 with Moved at 3.
TEST_F(WindowMovesTest, TheKeysStayWithTheMapAndMoveOnlyAsAButtonWould) {
  WriteFixture();
  game::Window& window = OpenWindow();
  auto* map = Control<QWidget>("Picture1");
  Click("MoveRight");
  EXPECT_EQ(window.focusWidget(), map);  // a click leaves the keys there
  QTest::keyClick(map, Qt::Key_Right);
  EXPECT_EQ(PlayerValue("World Y"), "5");
  // Not while the buttons are disabled, nor with Ctrl, nor another key.
  Control<QFrame>("cFrame")->setEnabled(false);
  // This press comes while cFrame is disabled.
  QTest::keyClick(map, Qt::Key_Right);
  // The frame is enabled again first, so only the Ctrl modifier can be what stops the next press.
  Control<QFrame>("cFrame")->setEnabled(true);
  QTest::keyClick(map, Qt::Key_Right, Qt::ControlModifier);
  QTest::keyClick(map, Qt::Key_D);
  EXPECT_EQ(PlayerValue("World Y"), "5");
  EXPECT_EQ(PlayerValue("Moved"), "3");
}

// The recorder is installed after OpenWindow, so any enabled changes made while loading are not
// counted. Only the click's disable and re-enable should appear.
TEST_F(WindowMovesTest, TheFrameIsDisabledDuringTheMoveOnly) {
  WriteFixture();
  OpenWindow();
  EnabledRecorder recorder;
  auto* frame = Control<QFrame>("cFrame");
  frame->installEventFilter(&recorder);
  Click("MoveRight");
  EXPECT_EQ(recorder.states, (std::vector<bool>{false, true}));
  // The button lies inside the frame and ends up enabled once the frame is enabled again.
  EXPECT_TRUE(Control<QPushButton>("MoveRight")->isEnabled());
  frame->removeEventFilter(&recorder);
}

// After one move the stored path is upper case, and two further moves must still read and write
// the same player. World Y goes 3→4→5, World X goes 2→3 and Moved goes 1→4, so lMoves shows 1. The
// player is at cell 12 * 3 + 5 - 1 = 40.
TEST_F(WindowMovesTest, MovesKeepFindingThePlayerByItsUpperCasePath) {
  WriteFixture();
  game::Window& window = OpenWindow();
  Click("MoveRight");
  EXPECT_EQ(window.state().PlayerDatabank, "C:\\KORVAN\\ANN.PLR");
  Click("MoveRight");
  Click("MoveDown");
  EXPECT_EQ(PlayerValue("World Y"), "5");
  EXPECT_EQ(PlayerValue("World X"), "3");
  EXPECT_EQ(PlayerValue("Moved"), "4");
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "1");
  EXPECT_EQ(window.Tag(40), "Ann the human in a/the forest");  // row 3, col 5
  EXPECT_TRUE(interaction_.messages.empty());
}

TEST_F(WindowMovesTest, AMoveReadsWhatAnotherProgramWrote) {
  WriteFixture();
  OpenWindow();  // the store's caches now hold "World X" = 2
  // The rewrite sets World X to 7. Down must write 8, which shows the move read the file rather
  // than the cached 2.
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=7",
                 "World Y=3", "Food=12", "TravelBy=Horse", "Moved=1"});
  Click("MoveDown");
  EXPECT_EQ(PlayerValue("World X"), "8");
}

// Here the player has no World Y and no Moved. Both are taken as 0, so Right writes World Y 1 and
// Moved 1, lMoves shows 4, and the player is at cell 12 * 2 + 1 - 1 = 24.
TEST_F(WindowMovesTest, AbsentValuesCountAsZero) {
  WriteFixture();
  WriteDatabank(kPlayer, {"World=C:\\Korvan\\Small.wld", "Side=Human",
                          "World X=2", "Food=12", "TravelBy=Horse"});
  OpenWindow();
  // Anything reported while opening is cleared, so only the move's own messages are checked.
  interaction_.messages.clear();
  Click("MoveRight");
  EXPECT_EQ(PlayerValue("World Y"), "1");
  EXPECT_EQ(PlayerValue("Moved"), "1");
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "4");
  EXPECT_EQ(window_->Tag(24), "Ann the human in a/the grass");  // row 2, col 1
}

TEST_F(WindowMovesTest, AMoveOffTheWorldIsWrittenAndShowsNoPlayer) {
  WriteFixture();
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=0",
                 "World Y=3", "Food=12", "TravelBy=Horse", "Moved=0"});
  OpenWindow();
  Click("MoveUp");
  // Moving up from row 0 writes -1. The value is stored even though no cell of the map matches it.
  EXPECT_EQ(PlayerValue("World X"), "-1");
  EXPECT_EQ(PlayerValue("Moved"), "1");
  for (int k = 0; k < 120; ++k) EXPECT_NE(CellColour(k), kPlayerColour) << k;
  auto* on_location = Control<QListWidget>("OnLoc");
  ASSERT_EQ(on_location->count(), 1);
  // Off the world, the location list holds a single empty entry.
  EXPECT_EQ(on_location->item(0)->text(), "");
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "4");
  // Walking off the map is the game's business, not an error.
  EXPECT_TRUE(interaction_.messages.empty());
}

TEST_F(WindowMovesTest, DownOutOfTheViewShowsNoPlayer) {
  WriteFixture();
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=9",
                 "World Y=3", "Food=12", "TravelBy=Horse", "Moved=0"});
  OpenWindow();
  // World X 9 with World Y 3 puts the player in cell 110, which lies on the last row of the 120
  // cells checked here.
  EXPECT_EQ(CellColour(12 * 9 + 2), kPlayerColour);
  Click("MoveDown");
  EXPECT_EQ(PlayerValue("World X"), "10");
  for (int k = 0; k < 120; ++k) EXPECT_NE(CellColour(k), kPlayerColour) << k;
  ASSERT_EQ(Control<QListWidget>("OnLoc")->count(), 1);
  // The player has left the drawn view but is still inside the world, so the list names the land
  // at row 10, Grass.
  EXPECT_EQ(Control<QListWidget>("OnLoc")->item(0)->text(), "Grass");
}

}  // namespace
}  // namespace game_test
