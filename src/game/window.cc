// The window's events: Load, Unload, the map drawing, the handlers and errors.
#include "game/window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <exception>

#include "game/captions.h"
#include "game/float_progress_bar.h"
#include "game/game_keys.h"
#include "game/move_keys.h"
#include "game/qt_text.h"
#include "game/world_loader.h"

namespace game {

namespace {

void SetAutoText(QLabel* label, const std::string& text) {
  label->setText(ToQt(text));
  label->adjustSize();
}

// A cell's pixels a side.
constexpr int kCellPixels = 32;

// The marker of another player over a cell's own picture: a silver ring
// with a dark edge and a dot, seen on every land of the demo.
QPixmap MarkedPicture(const QPixmap& base) {
  QPixmap marked = base.copy();
  QPainter painter(&marked);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(marked.width() / 2.0, marked.height() / 2.0);
  const double radius = std::min(marked.width(), marked.height()) * 0.34;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0x1a, 0x23, 0x30), 5));
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(QPen(QColor(0xe8, 0xee, 0xf5), 3));
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(QPen(QColor(0x1a, 0x23, 0x30), 1));
  painter.setBrush(QColor(0x3a, 0x70, 0xd0));
  painter.drawEllipse(centre, radius * 0.4, radius * 0.4);
  return marked;
}

}  // namespace

Window::Window(platform::Platform& platform, databank::Store& store,
               StartupHooks& hooks, QWidget* parent)
    : QWidget(parent),
      platform_(platform),
      store_(store),
      hooks_(hooks),
      pictures_(platform) {
  BuildControls();
  Connect();
}

Window::~Window() { StopFollowing(); }

void Window::Connect() {
  connect(VScroll_, &QScrollBar::valueChanged, this, &Window::xMapScroll);
  connect(HScroll_, &QScrollBar::valueChanged, this, &Window::xMapScroll);
  connect(Refresh_, &QPushButton::clicked, this, &Window::xMapScroll);
  connect(MoveUp_, &QPushButton::clicked, this,
          [this] { DoMove(Move::kUp, "moving up"); });
  connect(MoveDown_, &QPushButton::clicked, this,
          [this] { DoMove(Move::kDown, "moving down"); });
  connect(MoveLeft_, &QPushButton::clicked, this,
          [this] { DoMove(Move::kLeft, "moving left"); });
  connect(MoveRight_, &QPushButton::clicked, this,
          [this] { DoMove(Move::kRight, "moving right"); });
  new MoveKeys(Picture1_, MoveUp_, MoveDown_, MoveLeft_, MoveRight_);
}

// --- Load and Unload ---------------------------------------------------------

void Window::Load() {
  Busy busy(*this);
  Guarded("starting", [this] { hooks_.AtLoad(); });
  if (unloaded_) return;
  Guarded("loading the world", [this] { LoadWorld(); });
  if (unloaded_) return;
  show();
  Loading_->hide();
}

void Window::LoadWorld() {
  platform_.ProcessPendingEvents();
  if (unloaded_) return;
  // The whole load, its first drawing included, reads one version of each
  // databank, each looked at once.
  databank::Store::View one_look(store_);
  WorldLoader loader(store_, state_);
  loader.LocateDatabanks();
  platform_.ProcessPendingEvents();
  if (unloaded_) return;
  show();
  Picture1_->setFocus();
  std::string problem = loader.PlayerDatabankProblem();
  if (!problem.empty()) throw platform::Error(problem);
  WorldSize size;
  try {
    size = loader.ReadWorldSize();
  } catch (const platform::Error& error) {
    // A world that cannot be loaded is shown as an empty one, with the
    // player's name and side panel, so the player sees the window at work.
    Tell(error.what());
  }
  Loading_->SetMin(0);
  Loading_->SetMax(size.height);
  for (int row = 0; row < size.height; ++row) {
    Loading_->SetValue(row);
    platform_.ProcessPendingEvents();
    if (unloaded_) return;
    loader.LoadRow(size, row);
  }
  HScroll_->setRange(0, std::max(0, size.width - kViewColumns));
  VScroll_->setRange(0, std::max(0, size.height - kViewRows));
  name_box_ = loader.NameBoxText();
  yName_->setText(ToQt(name_box_));
  others_due_ = state_.ShowOthers;
  if (state_.FollowChanges) StartFollowing();
  xMapScroll();
}

void Window::closeEvent(QCloseEvent* event) {
  if (!unloaded_) {
    unloaded_ = true;
    StopFollowing();
    Guarded("closing", [this] { hooks_.AtUnload(); });
    Q_EMIT Unloaded();
  }
  event->accept();
}

// --- The map -----------------------------------------------------------------

void Window::xMapScroll() {
  Busy busy(*this);
  // One version of each databank, and one look at each picture file, for the
  // whole picture and the watch of what it shows.
  databank::Store::View one_look(store_);
  PictureCache::Look one_look_at_pictures(pictures_);
  Guarded("drawing the map", [this] { DrawMap(); });
  // Also after a failed redraw: the change that mends it is to be heard.
  Guarded("watching the world", [this] { WatchShown(); });
}

void Window::DrawMap() {
  TakeChangesBeforeRedraw();
  ++redraws_;
  ReadOthersWhenDue();
  Loading_->SetMin(0);
  Loading_->SetMax(10);
  Loading_->show();
  MapView view(store_, state_, state_.ShowOthers ? &others_ : nullptr);
  std::vector<std::string> problems;
  for (int i = 0; i < kViewRows; ++i) {
    for (int j = 0; j < kViewColumns; ++j) {
      Loading_->SetValue(i + j / 11.0);
      int k = kViewColumns * i + j;
      Render(k,
             view.DrawCell(HScroll_->value(), VScroll_->value(), i, j, tags_[k],
                           name_box_),
             problems);
    }
  }
  OnLoc_->clear();
  SidePanel panel = view.ReadSidePanel();
  travel_shown_ = panel.travel;
  ShowSidePanel(panel);
  problems.insert(problems.end(), panel.problems.begin(), panel.problems.end());
  Loading_->hide();
  TellOnce(problems);
}

void Window::ReadOthersWhenDue() {
  if (!state_.ShowOthers) return;
  const auto now = std::chrono::steady_clock::now();
  const bool pulse_passed =
      !following() && now - others_read_at_ >= PulseInterval();
  if (!others_due_ && !pulse_passed) return;
  // Within the redraw's view: the player databanks are read once each.
  others_.Read(store_, state_);
  others_due_ = false;
  others_read_at_ = now;
}

void Window::Render(int k, const CellDrawing& drawing,
                    std::vector<std::string>& problems) {
  if (drawing.kind == CellDrawing::Kind::kKeep) return;
  if (drawing.kind == CellDrawing::Kind::kOther) {
    RenderOther(k, drawing, problems);
    return;
  }
  pictures_wanted_[k] = drawing.picture;
  if (!drawing.problem.empty()) problems.push_back(drawing.problem);
  if (drawing.kind == CellDrawing::Kind::kBlank) {
    tags_[k] = "";
    ShowBlank(k, problems);
    return;
  }
  if (drawing.problem.empty()) {
    std::string failure;
    try {
      QPixmap picture = pictures_.Load(drawing.picture);
      world_icons_[k]->setPixmap(picture);
      world_icons_[k]->resize(picture.size());
      tags_[k] = drawing.tag;
      return;
    } catch (const platform::Error& error) {
      failure = error.what();
    }
    // A file refused under several spellings or land types is told once, by
    // the first land databank that named it.
    bool told = std::any_of(problems.begin(), problems.end(),
                            [&](const std::string& problem) {
                              return problem.starts_with(failure);
                            });
    if (!told) {
      std::string source = drawing.picture_source.empty()
                               ? std::string()
                               : " (" + drawing.picture_source + ")";
      problems.push_back(failure + source + "; its cells are left blank.");
    }
  }
  // The player's cell keeps its tag, so that its tooltip still tells where
  // the player is; a land cell is tried again at the next redraw.
  tags_[k] = drawing.kind == CellDrawing::Kind::kPlayer ? drawing.tag : "";
  ShowBlank(k, problems);
}

void Window::ShowBlank(int k, std::vector<std::string>& problems) {
  std::string blank = state_.DatabankRoot + "\\" + kBlankPicture;
  try {
    const QPixmap& picture = pictures_.Load(blank);
    world_icons_[k]->setPixmap(picture);
    world_icons_[k]->resize(picture.size());
  } catch (const platform::Error& error) {
    world_icons_[k]->clear();
    problems.push_back(error.what() + std::string("; such cells stay empty."));
  }
}

void Window::RenderOther(int k, const CellDrawing& drawing,
                         std::vector<std::string>& problems) {
  pictures_wanted_[k] = drawing.picture;
  tags_[k] = drawing.tag;
  try {
    QPixmap picture = pictures_.Load(drawing.picture);
    world_icons_[k]->setPixmap(picture);
    world_icons_[k]->resize(picture.size());
    return;
  } catch (const platform::Error& error) {
    // A root without Other.bmp is no problem: the marker stands in for it.
    const platform::FileStatus* looked = pictures_.Looked(drawing.picture);
    if (looked == nullptr || looked->exists) {
      problems.push_back(error.what() +
                         std::string("; a marker shows the other players."));
    }
  }
  QPixmap base;
  for (const std::string& path :
       {drawing.under, state_.DatabankRoot + "\\" + kBlankPicture}) {
    try {
      base = pictures_.Load(path);
      break;
    } catch (const platform::Error&) {
      // The next, or a bare cell.
    }
  }
  if (base.isNull()) {
    base = QPixmap(kCellPixels, kCellPixels);
    base.fill(Qt::black);
  }
  world_icons_[k]->setPixmap(MarkedPicture(base));
  world_icons_[k]->resize(base.size());
}

void Window::ShowSidePanel(const SidePanel& panel) {
  SetAutoText(lFood_, panel.food);
  Travel_->setEditText(ToQt(panel.travel));
  SetAutoText(lMoves_, panel.moves_left);
  OnLoc_->addItem(ToQt(panel.on_location));
}

// --- Small handlers
// ------------------------------------------------------------

bool Window::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lAttack_) {
    if (event->type() == QEvent::MouseButtonPress) {
      lAttack_->setFrameStyle(QFrame::Box | QFrame::Plain);
      lAttack_->setLineWidth(1);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      lAttack_->setFrameStyle(QFrame::NoFrame);
    }
  } else if (event->type() == QEvent::MouseMove) {
    QVariant k = watched->property("WorldIcon");
    if (k.isValid()) {
      world_icons_.at(k.toInt())->setToolTip(ToQt(tags_.at(k.toInt())));
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Window::DoMove(Move move, const char* action) {
  Busy busy(*this);
  cFrame_->setEnabled(false);
  bool written = false;
  // The move and the redraw that shows it look at each databank once.
  databank::Store::View one_look(store_);
  Guarded(action, [&] {
    MakeMove(store_, state_, move);
    written = true;
  });
  if (written) xMapScroll();
  cFrame_->setEnabled(true);
}

// --- Errors ------------------------------------------------------------------

void Window::Guarded(const char* action, const std::function<void()>& work) {
  std::string heading = std::string("Korvan could not finish ") + action + ".";
  try {
    work();
    return;
  } catch (const platform::WaitGivenUp&) {
    // The window closed while the work waited for a databank: no one is
    // left to tell.
  } catch (const std::exception& error) {
    Tell(heading + "\n\n" + error.what());
  } catch (...) {
    Tell(heading);
  }
  Loading_->hide();
}

void Window::Tell(const std::string& text) {
  platform_.MessageBox(kWindowCaption, text);
}

void Window::TellOnce(const std::vector<std::string>& problems) {
  std::vector<std::string> distinct;
  for (const std::string& problem : problems) {
    if (std::find(distinct.begin(), distinct.end(), problem) ==
        distinct.end()) {
      distinct.push_back(problem);
    }
  }
  std::string text;
  for (const std::string& problem : distinct) {
    if (!text.empty()) text += "\n\n";
    text += problem;
  }
  if (text.empty() || text == last_told_) {
    last_told_ = text;
    return;
  }
  last_told_ = text;
  Tell(text);
}

}  // namespace game
