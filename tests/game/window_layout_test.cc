// The window's controls: kind, place, size, caption and settings.
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "game/float_progress_bar.h"
#include "game/hatched_shape.h"
#include "game/qt_text.h"
#include "game_fixture.h"

namespace game_test {
namespace {

// Checks the window that CreateWindow builds against its designed layout. Each control is found by
// its object name through the fixture's Control helper, and its geometry is compared with the
// designed twips after Pixels converts them. Labels are held to their designed position and to a
// size that follows their text. The remaining tests check the window's fixed size and title-bar
// flags, the kind and settings of each control, the 120-cell map grid and the hatching's pixels.
// The last two tests create no window: they exercise the fractional progress bar and the
// Windows-1252 text conversion on their own.
class WindowLayoutTest : public GameTest {};

// Place and size in twips, as the window was designed.
struct Designed {
  const char* name;
  int left, top, width, height;
};

// Integer division at 15 twips a pixel truncates: yName's (240, 360, 1815, 285) becomes (16, 24,
// 121, 19).
QRect Pixels(const Designed& d) {
  return QRect(d.left / 15, d.top / 15, d.width / 15, d.height / 15);
}

TEST_F(WindowLayoutTest, ControlsOfFixedSizeStandWhereDesigned) {
  CreateWindow();
  // Geometry is relative to the parent, so the buttons inside cFrame are given in the frame's
  // coordinates; MoveUp's (720, 240) becomes (48, 16) inside the frame.
  const Designed controls[] = {
      {"yName", 240, 360, 1815, 285},     {"Travel", 240, 960, 1815, 315},
      {"cFrame", 120, 2400, 2055, 1335},  {"Shape2", 360, 360, 1335, 855},
      {"MoveUp", 720, 240, 615, 375},     {"MoveLeft", 120, 600, 615, 375},
      {"MoveRight", 1320, 600, 615, 375}, {"MoveDown", 720, 960, 615, 375},
      {"lAttack", 1440, 3840, 585, 195},  {"OnLoc", 240, 4080, 1815, 840},
      {"Loading", 2280, 0, 5775, 135},    {"Picture1", 2280, 120, 5775, 4815},
      {"VScroll", 8040, 120, 255, 4815},  {"HScroll", 2280, 4920, 5775, 255},
      {"Refresh", 8040, 4920, 255, 255},
  };
  for (const Designed& d : controls) {
    QWidget* control = Control<QWidget>(d.name);
    // ASSERT_NE ends the test at the first missing name, so geometry() is never called through a
    // null pointer.
    ASSERT_NE(control, nullptr) << d.name;
    EXPECT_EQ(control->geometry(), Pixels(d)) << d.name;
  }
}

TEST_F(WindowLayoutTest, LabelsStandWhereDesignedAndSizeToTheirText) {
  CreateWindow();
  const struct {
    Designed place;
    const char* caption;
  } labels[] = {
      {{"Label1", 120, 120, 465, 195}, "Name:"},
      {{"Label2", 120, 720, 915, 195}, "Traveling by:"},
      {{"Label4", 120, 1320, 975, 195}, "Food reserve:"},
      {{"lFood", 240, 1560, 90, 195}, "?"},
      {{"Label5", 120, 1800, 1380, 195}, "Moves left this turn:"},
      {{"lMoves", 240, 2040, 90, 195}, "?"},
      {{"Label8", 0, 0, 450, 195}, "Move:"},
      {{"Label3", 120, 3840, 1140, 195}, "On this location:"},
  };
  for (const auto& l : labels) {
    auto* label = Control<QLabel>(l.place.name);
    ASSERT_NE(label, nullptr) << l.place.name;
    EXPECT_EQ(label->text(), QString::fromLatin1(l.caption));
    // Only the position has to match the design exactly; the size is held to the label's own size
    // hint.
    EXPECT_EQ(label->pos(), Pixels(l.place).topLeft()) << l.place.name;
    EXPECT_EQ(label->size(), label->sizeHint()) << l.place.name;
    // The designed size is the text's size in the designer's font; ours is
    // within a few pixels of it.
    EXPECT_NEAR(label->width(), l.place.width / 15, 12) << l.place.name;
    // Both bounds are inclusive: Label5's 1380 twips make 92 pixels, so any width from 80 to 104
    // passes.
    EXPECT_NEAR(label->height(), l.place.height / 15, 3) << l.place.name;
  }
}

TEST_F(WindowLayoutTest, WindowIsFixedWithCaptionAndNoMaximiseButton) {
  game::Window& window = CreateWindow();
  EXPECT_EQ(window.windowTitle(), "Korvan game -- World traveler");
  // 8415 x 5295 twips outside, less a border of 4 pixels a side.
  EXPECT_EQ(window.size(), QSize(561 - 8, 353 - 8));
  // Equal minimum and maximum sizes are how the test sees that the window cannot be resized.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  Qt::WindowFlags flags = window.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  // Every control lies inside the window.
  for (QWidget* child :
       window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Only direct children are checked, so the buttons inside cFrame count through the frame's
    // rectangle. Refresh ends at 536 + 17 = 553 and HScroll at 328 + 17 = 345, touching the right
    // and bottom edges exactly. This still passes, because contains() without the proper flag
    // accepts edges that touch.
    EXPECT_TRUE(window.rect().contains(child->geometry()))
        << child->objectName().toStdString();
  }
}

TEST_F(WindowLayoutTest, ControlsHaveTheirKindsAndSettings) {
  CreateWindow();
  auto* name = Control<QLineEdit>("yName");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->isReadOnly());
  // The read-only name box is required to have a Base colour equal to its Button colour.
  EXPECT_EQ(name->palette().color(QPalette::Base),
            name->palette().color(QPalette::Button));

  auto* travel = Control<QComboBox>("Travel");
  ASSERT_NE(travel, nullptr);
  // No items are put into the Travel box when the window is created.
  EXPECT_EQ(travel->count(), 0);

  auto* frame = Control<QFrame>("cFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
  for (const char* inside :
       {"Label8", "Shape2", "MoveUp", "MoveLeft", "MoveRight", "MoveDown"}) {
    EXPECT_EQ(Control<QWidget>(inside)->parentWidget(), frame) << inside;
  }
  // The hatched shape lies behind the buttons.
  const QObjectList& order = frame->children();
  // Qt keeps a widget's children in stacking order, with the last on top, so a smaller index means
  // Shape2 is painted under MoveUp.
  EXPECT_LT(order.indexOf(Control<QWidget>("Shape2")),
            order.indexOf(Control<QWidget>("MoveUp")));
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {{"MoveUp", "Up"},
                 {"MoveLeft", "Left"},
                 {"MoveRight", "Right"},
                 {"MoveDown", "Down"},
                 {"Refresh", ""}};
  for (const auto& b : buttons) {
    EXPECT_EQ(Control<QPushButton>(b.name)->text(), b.caption) << b.name;
  }

  auto* attack = Control<QLabel>("lAttack");
  EXPECT_EQ(attack->text(), "Attack!!");
  EXPECT_EQ(attack->alignment(), Qt::AlignCenter);
  EXPECT_EQ(attack->frameShape(), QFrame::NoFrame);

  EXPECT_NE(Control<QListWidget>("OnLoc"), nullptr);
  auto* loading = Control<QProgressBar>("Loading");
  ASSERT_NE(loading, nullptr);
  // The window is not shown at this point, so isVisibleTo asks whether the bar would show along
  // with the window, which isVisible could not.
  EXPECT_TRUE(loading->isVisibleTo(window_.get()));

  auto* vertical = Control<QScrollBar>("VScroll");
  auto* horizontal = Control<QScrollBar>("HScroll");
  EXPECT_EQ(vertical->orientation(), Qt::Vertical);
  EXPECT_EQ(horizontal->orientation(), Qt::Horizontal);
  // No world has been loaded yet, so both ranges are empty; the page steps are 10 vertically and
  // 11 horizontally.
  EXPECT_EQ(vertical->maximum(), 0);
  EXPECT_EQ(horizontal->maximum(), 0);
  EXPECT_EQ(vertical->pageStep(), 10);
  EXPECT_EQ(horizontal->pageStep(), 11);
}

TEST_F(WindowLayoutTest, MapHas120CellsOf32PixelsRowByRow) {
  game::Window& window = CreateWindow();
  auto* map = Control<QWidget>("Picture1");
  for (int k = 0; k < 120; ++k) {
    QLabel* icon = window.WorldIcon(k);
    EXPECT_EQ(icon->parentWidget(), map);
    EXPECT_EQ(icon->objectName(), QString("WorldIcon(%1)").arg(k));
    // Cell k sits at column k % 12 and row k / 12: cell 26 is at (64, 64).
    EXPECT_EQ(icon->geometry(), QRect(32 * (k % 12), 32 * (k / 12), 32, 32))
        << k;
    EXPECT_EQ(window.Tag(k), "");
    EXPECT_TRUE(icon->pixmap().isNull());
  }
}

TEST_F(WindowLayoutTest, HatchingRunsUpwardDiagonally) {
  CreateWindow();
  QImage shape = Control<QWidget>("Shape2")->grab().toImage();
  ASSERT_FALSE(shape.isNull());
  int dark = 0;
  int upward = 0;
  int downward = 0;
  // The two-pixel margin leaves out the shape's edge and keeps the neighbours at x + 1 and y ± 1
  // inside the image.
  for (int y = 2; y < shape.height() - 2; ++y) {
    for (int x = 2; x < shape.width() - 2; ++x) {
      if (qGray(shape.pixel(x, y)) > 64) continue;
      ++dark;
      // Image rows grow downward, so the pixel at (x + 1, y - 1) is the one up and to the right.
      if (qGray(shape.pixel(x + 1, y - 1)) < 64) ++upward;
      if (qGray(shape.pixel(x + 1, y + 1)) < 64) ++downward;
    }
  }
  EXPECT_GT(dark, 100);
  // With 200 dark pixels, more than 180 must continue up-right and fewer than 20 down-right.
  EXPECT_GT(upward, dark * 9 / 10);
  EXPECT_LT(downward, dark / 10);
}

TEST_F(WindowLayoutTest, ProgressBarKeepsEveryFractionalStep) {
  game::FloatProgressBar bar;
  bar.SetMin(0);
  bar.SetMax(10);
  int last = -1;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 12; ++j) {
      // The value i + j / 11 runs from 0 to 10 in steps of 1/11.
      bar.SetValue(i + j / 11.0);
      // Row i ends at i + 1, where row i + 1 begins.
      if (j == 0) {
        EXPECT_GE(bar.ShownValue(), last) << i << "," << j;
      } else {
        // Each of the 110 steps that is not a row's start must raise the shown value, so the bar
        // needs at least 110 distinct shown positions between 0 and 10.
        EXPECT_GT(bar.ShownValue(), last) << i << "," << j;
      }
      last = bar.ShownValue();
    }
  }
  // The last value set is 9 + 11 / 11 = 10, which must fill the bar.
  EXPECT_EQ(bar.ShownValue(), bar.maximum());
  EXPECT_DOUBLE_EQ(bar.Value(), 10.0);
  bar.SetMax(256);
  bar.SetValue(255);
  // With 255 of 256 the bar must not show full, so the shown value is never rounded up to the
  // maximum.
  EXPECT_LT(bar.ShownValue(), bar.maximum());
  // What the bar paints is the value shown, however soon after another.
  bar.resize(200, 12);
  bar.SetMax(10);
  bar.SetValue(0);
  QImage empty = bar.grab().toImage();
  bar.SetValue(10);
  QImage full = bar.grab().toImage();
  EXPECT_NE(empty, full);
}

TEST_F(WindowLayoutTest, TextsCrossTheEdgeAsWindows1252) {
  EXPECT_EQ(game::ToQt("\x80 caf\xE9"), QString::fromUtf8("€ café"));
  // In Windows-1252, byte 0x80 is the euro sign and 0xE9 is é. The check mark has no code in that
  // page and comes back as '?'.
  EXPECT_EQ(game::FromQt(QString::fromUtf8("€ café ✓")), "\x80 caf\xE9 ?");
}

}  // namespace
}  // namespace game_test
