// The window's controls, placed as designed in twips (15 twips make one
// pixel).
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "game/captions.h"
#include "game/float_progress_bar.h"
#include "game/hatched_shape.h"
#include "game/qt_text.h"
#include "game/window.h"

namespace game {

namespace {

constexpr int kTwipsPerPixel = 15;
// The window's outer size less a fixed single border of 4 pixels a side; the
// title bar comes on top of it. The controls fill exactly this area.
constexpr int kOuterWidthTwips = 8415;
constexpr int kOuterHeightTwips = 5295;
constexpr int kBorderTwips = 4 * kTwipsPerPixel;
constexpr int kCellTwips = 480;

QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel,
               width / kTwipsPerPixel, height / kTwipsPerPixel);
}

template <typename T>
T* Place(T* control, const char* name, QRect place) {
  control->setObjectName(name);
  control->setGeometry(place);
  return control;
}

// A label that sizes itself to its text, at (left, top) in twips.
QLabel* AutoLabel(QWidget* parent, const char* name, const char* caption,
                  int left, int top) {
  auto* label =
      Place(new QLabel(ToQt(caption), parent), name, Twips(left, top, 0, 0));
  label->adjustSize();
  return label;
}

}  // namespace

void Window::BuildControls() {
  setObjectName("Window");
  setWindowTitle(ToQt(kWindowCaption));
  // A fixed single border: no maximise button, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize((kOuterWidthTwips - 2 * kBorderTwips) / kTwipsPerPixel,
               (kOuterHeightTwips - 2 * kBorderTwips) / kTwipsPerPixel);
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPixelSize(11);
  setFont(font);
  BuildSidePanel();
  BuildMoveFrame();
  BuildMap();
}

void Window::BuildSidePanel() {
  label1_ = AutoLabel(this, "Label1", kNameCaption, 120, 120);
  yName_ = Place(new QLineEdit(this), "yName", Twips(240, 360, 1815, 285));
  yName_->setReadOnly(true);
  QPalette face = yName_->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  yName_->setPalette(face);

  label2_ = AutoLabel(this, "Label2", kTravelingByCaption, 120, 720);
  Travel_ = Place(new QComboBox(this), "Travel", Twips(240, 960, 1815, 315));
  Travel_->setEditable(true);
  Travel_->setInsertPolicy(QComboBox::NoInsert);

  label4_ = AutoLabel(this, "Label4", kFoodReserveCaption, 120, 1320);
  lFood_ = AutoLabel(this, "lFood", kUnknown, 240, 1560);
  label5_ = AutoLabel(this, "Label5", kMovesLeftCaption, 120, 1800);
  lMoves_ = AutoLabel(this, "lMoves", kUnknown, 240, 2040);

  label3_ = AutoLabel(this, "Label3", kOnThisLocationCaption, 120, 3840);
  lAttack_ = Place(new QLabel(ToQt(kAttackCaption), this), "lAttack",
                   Twips(1440, 3840, 585, 195));
  lAttack_->setAlignment(Qt::AlignCenter);
  lAttack_->setFrameStyle(QFrame::NoFrame);
  lAttack_->installEventFilter(this);
  OnLoc_ = Place(new QListWidget(this), "OnLoc", Twips(240, 4080, 1815, 840));
}

void Window::BuildMoveFrame() {
  cFrame_ = Place(new QFrame(this), "cFrame", Twips(120, 2400, 2055, 1335));
  cFrame_->setFrameStyle(QFrame::NoFrame);
  label8_ = AutoLabel(cFrame_, "Label8", kMoveCaption, 0, 0);
  // Made first, so that the buttons lie above it.
  Shape2_ =
      Place(new HatchedShape(cFrame_), "Shape2", Twips(360, 360, 1335, 855));
  MoveUp_ = Place(new QPushButton(ToQt(kUpCaption), cFrame_), "MoveUp",
                  Twips(720, 240, 615, 375));
  MoveLeft_ = Place(new QPushButton(ToQt(kLeftCaption), cFrame_), "MoveLeft",
                    Twips(120, 600, 615, 375));
  MoveRight_ = Place(new QPushButton(ToQt(kRightCaption), cFrame_), "MoveRight",
                     Twips(1320, 600, 615, 375));
  MoveDown_ = Place(new QPushButton(ToQt(kDownCaption), cFrame_), "MoveDown",
                    Twips(720, 960, 615, 375));
}

void Window::BuildMap() {
  Loading_ =
      Place(new FloatProgressBar(this), "Loading", Twips(2280, 0, 5775, 135));
  Picture1_ =
      Place(new QWidget(this), "Picture1", Twips(2280, 120, 5775, 4815));
  Picture1_->setAutoFillBackground(true);
  // The map takes the focus, as a picture box does, so that the read-only
  // name box is not shown as the field being edited.
  Picture1_->setFocusPolicy(Qt::StrongFocus);
  for (int k = 0; k < kViewCells; ++k) {
    auto* icon = new QLabel(Picture1_);
    icon->setObjectName(QStringLiteral("WorldIcon(%1)").arg(k));
    icon->setGeometry(Twips(kCellTwips * (k % kViewColumns),
                            kCellTwips * (k / kViewColumns), kCellTwips,
                            kCellTwips));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setMouseTracking(true);
    icon->setProperty("WorldIcon", k);
    icon->installEventFilter(this);
    world_icons_[k] = icon;
  }
  // The progress bar lies over the map's top edge.
  Loading_->raise();

  VScroll_ = Place(new QScrollBar(Qt::Vertical, this), "VScroll",
                   Twips(8040, 120, 255, 4815));
  HScroll_ = Place(new QScrollBar(Qt::Horizontal, this), "HScroll",
                   Twips(2280, 4920, 5775, 255));
  for (QScrollBar* bar : {VScroll_, HScroll_}) {
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    // Change events only: the view follows a dragged box when it is let go.
    bar->setTracking(false);
  }
  VScroll_->setPageStep(10);
  HScroll_->setPageStep(11);
  Refresh_ =
      Place(new QPushButton(this), "Refresh", Twips(8040, 4920, 255, 255));
}

}  // namespace game
