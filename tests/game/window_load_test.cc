// Load: the grid row by row with the progress bar, the scroll limits, the
// name box and the first drawing; Unload.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "game/float_progress_bar.h"
#include "game_fixture.h"
#include "text/text.h"

namespace game_test {
namespace {

// Runs Window::Load on a fixture world and checks what it leaves behind: the client state's
// databank paths and land grid, the scroll maxima, the name box, the hidden progress bar, the
// first drawing and the hooks' load and unload counts. Load calls interaction_.on_pending_events
// twice before the window shows and then once per row. Tests hook that call to read the progress
// bar, to click Refresh or to close the window partway through loading. Where a test needs its
// hook in place first, it calls CreateWindow and then window_->Load() itself instead of
// OpenWindow.
class WindowLoadTest : public GameTest {};

TEST_F(WindowLoadTest, LoadsTheGridAndSetsTheLimitsAndTheNameBox) {
  WriteFixture();
  game::Window& window = OpenWindow();
  EXPECT_EQ(hooks_.loads, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(interaction_.messages.empty());
  const game::ClientState& state = window.state();
  EXPECT_EQ(state.DatabankRoot, kRoot);
  EXPECT_EQ(state.PlayerDatabank, kPlayer);
  EXPECT_EQ(state.WorldDatabank, kWorld);
  for (int row = 0; row < 15; ++row) {
    for (int column = 1; column <= 20; ++column) {
      // LandGrid.At takes the column first, counting columns from 1 and rows from 0, over the
      // fixture's 20 columns by 15 rows.
      EXPECT_EQ(state.LandGrid.At(column, row), FixtureLand(row, column))
          << row << "," << column;
    }
  }
  // Each maximum is the world's size less the 12 columns and 10 rows in view: 20 - 12 = 8 and 15 -
  // 10 = 5.
  EXPECT_EQ(Control<QScrollBar>("HScroll")->maximum(), 20 - 12);
  EXPECT_EQ(Control<QScrollBar>("VScroll")->maximum(), 15 - 10);
  EXPECT_EQ(Control<QLineEdit>("yName")->text(), "Ann the human");
  EXPECT_FALSE(Control<QWidget>("Loading")->isVisible());
  // Tags are set only by drawing, so a filled first cell shows that Load drew the map.
  EXPECT_EQ(window.Tag(0), "Grass");  // drawn
}

TEST_F(WindowLoadTest, ProgressBarCountsTheRowsWhileEventsAreProcessed) {
  WriteFixture();
  CreateWindow();
  auto* loading = Control<game::FloatProgressBar>("Loading");
  std::vector<std::string> seen;
  interaction_.on_pending_events = [&] {
    seen.push_back(text::Decimal(static_cast<int>(loading->Value())) + "/" +
                   text::Decimal(static_cast<int>(loading->Max())) +
                   (loading->isVisible() ? "" : " hidden"));
  };
  window_->Load();
  // Twice before the window shows, then once per row.
  ASSERT_EQ(seen.size(), 2u + 15u);
  // The first per-row call sees 0 of 15, the last sees 14 of 15, and no " hidden" suffix means the
  // bar stays visible while rows are read.
  EXPECT_EQ(seen[2], "0/15");
  EXPECT_EQ(seen[16], "14/15");
}

TEST_F(WindowLoadTest, ScrollLimitsFollowTheWorldsSize) {
  const struct {
    int width, height, h_max, v_max;
  } cases[] = {
      {12, 10, 0, 0}, {13, 11, 1, 1}, {5, 3, 0, 0}, {255, 256, 243, 246}};
  for (const auto& c : cases) {
    WriteFixture();
    // WriteWorld replaces the fixture's world, so each case loads a new window on its own size.
    WriteWorld(c.width, c.height, [](int, int) { return "Grass"; });
    OpenWindow();
    EXPECT_EQ(Control<QScrollBar>("HScroll")->maximum(), c.h_max) << c.width;
    EXPECT_EQ(Control<QScrollBar>("VScroll")->maximum(), c.v_max) << c.height;
  }
}

TEST_F(WindowLoadTest, CellsBeyondASmallWorldStayEmpty) {
  WriteFixture();
  WriteWorld(5, 3, [](int, int) { return "Grass"; });
  game::Window& window = OpenWindow();
  for (int k = 0; k < 120; ++k) {
    // Cell k shows world column k % 12 + 1 and row k / 12, so cell 14 (row 1, second column) is
    // inside and cell 5 is not.
    bool inside = k % 12 < 5 && k / 12 < 3;
    bool player = k == 26;  // row 2, column 3
    // The player's cell carries the player's tag, not the land's, so it is skipped.
    if (player) continue;
    EXPECT_EQ(window.Tag(k), inside ? "Grass" : "") << k;
    EXPECT_EQ(CellColour(k).isValid(), inside) << k;
  }
}

TEST_F(WindowLoadTest, AClickWhileLoadingIsHandledAgainstThePartialGrid) {
  WriteFixture();
  CreateWindow();
  int calls = 0;
  interaction_.on_pending_events = [&] {
    if (++calls == 2 + 5) {  // row 5 is next
      QTest::mouseClick(Control<QPushButton>("Refresh"), Qt::LeftButton);
    }
  };
  window_->Load();
  EXPECT_TRUE(interaction_.messages.empty());
  EXPECT_EQ(window_->Tag(0), "Grass");
  EXPECT_EQ(window_->state().LandGrid.At(1, 14), "Grass");
}

TEST_F(WindowLoadTest, ClosingRunsUnloadOnceAndClosingWhileLoadingStops) {
  WriteFixture();
  game::Window& window = OpenWindow();
  bool signalled = false;
  QObject::connect(&window, &game::Window::Unloaded, [&] { signalled = true; });
  window.close();
  EXPECT_TRUE(window.unloaded());
  EXPECT_TRUE(signalled);
  EXPECT_EQ(hooks_.unloads, 1);
  // A second close must not run Unload again; the count stays at 1.
  window.close();
  EXPECT_EQ(hooks_.unloads, 1);

  CreateWindow();
  int calls = 0;
  interaction_.on_pending_events = [&] {
    // Closing from inside the fifth call stops loading: the assertions show that row 1 was stored
    // and row 2 was not, and that nothing was drawn.
    if (++calls == 2 + 3) window_->close();
  };
  window_->Load();
  EXPECT_TRUE(window_->unloaded());
  EXPECT_EQ(window_->state().LandGrid.At(1, 1), "Grass");
  EXPECT_EQ(window_->state().LandGrid.At(1, 2), "");  // loading stopped
  EXPECT_EQ(window_->Tag(0), "");                     // nothing drawn
}

}  // namespace
}  // namespace game_test
