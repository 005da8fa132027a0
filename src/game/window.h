// The game window: its controls, the Load and Unload events, the map drawing
// and the handlers of the scroll bars, the Refresh button, the cells, the
// "Attack!!" label and the move buttons, and the redraws that follow other
// programs' changes. It holds no databank logic: the store, WorldLoader,
// MapView, MakeMove and WorldWatch answer, the window shows.
#ifndef KORVAN_GAME_WINDOW_H_
#define KORVAN_GAME_WINDOW_H_

#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "databank/store.h"
#include "game/client_state.h"
#include "game/map_view.h"
#include "game/moves.h"
#include "game/other_players.h"
#include "game/picture_cache.h"
#include "game/startup_hooks.h"
#include "game/world_watch.h"
#include "platform/platform.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSocketNotifier;
class QTimer;

namespace game {

class FloatProgressBar;
class HatchedShape;

// Every error that reaches an event of the window is caught there and shown
// through platform.MessageBox, in words naming the databank or file and the
// key; the window stays usable. Problems met while drawing the map are shown
// once per redraw in one message, and not again while they stay the same.
// A databank that another program holds locked is waited for a bounded time
// (the platform's), then shown like any other error; a wait that the
// window's close gave up (platform::WaitGivenUp) is not shown.
class Window final : public QWidget {
  Q_OBJECT

 public:
  // All three must outlive the window.
  Window(platform::Platform& platform, databank::Store& store,
         StartupHooks& hooks, QWidget* parent = nullptr);
  ~Window() override;

  // The Load event: the hooks' AtLoad (registration), then the game's
  // databanks, the land grid row by row with the progress bar and pending
  // events processed, the scroll limits, the name box and the first drawing.
  // Shows the window. Stops early when the window is closed meanwhile.
  void Load();

  // Redraws the 120 cells and the side panel from the scroll values, the land
  // grid and the databanks.
  void xMapScroll();

  // True once the window has closed (Unload has run).
  bool unloaded() const { return unloaded_; }

  // How long after the first change heard the window redraws: the changes
  // of a burst (a game program's turn, a rewrite in several steps) make
  // one redraw.
  static constexpr std::chrono::milliseconds kSettle{100};
  // Redraws of the map so far, whatever made them (for tests and benches).
  int redraws() const { return redraws_; }
  // Whether the window follows other programs' changes; looking once a
  // pulse when some of the files it shows are not heard.
  bool following() const { return watch_ != nullptr; }
  bool looking_once_a_pulse() const { return watch_ && watch_->looks(); }

  const ClientState& state() const { return state_; }
  // The other players of the world as the map last drew them.
  const OtherPlayers& others() const { return others_; }
  // The tag of WorldIcon element k: what the image shows now.
  const std::string& Tag(int k) const { return tags_.at(k); }
  QLabel* WorldIcon(int k) const { return world_icons_.at(k); }
  PictureCache& pictures() { return pictures_; }

 Q_SIGNALS:
  // Emitted once, after Unload, so that the program's entry can end.
  void Unloaded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Marks the window's own work (Load, a move, a redraw): a redraw that
  // follows a change falls due after it, never within it (a message box or
  // a wait processes events meanwhile).
  class Busy {
   public:
    explicit Busy(Window& window) : window_(window) { ++window_.busy_; }
    ~Busy() {
      if (--window_.busy_ == 0) window_.BusyEnded();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    Window& window_;
  };

  void BuildControls();
  void BuildSidePanel();
  void BuildMoveFrame();
  void BuildMap();
  void Connect();

  void LoadWorld();
  void DrawMap();
  // Loads the picture of `drawing` into image k and sets its tag; a picture
  // that cannot be loaded leaves the cell blank and adds a problem.
  void Render(int k, const CellDrawing& drawing,
              std::vector<std::string>& problems);
  // Shows the blank picture in image k, or nothing when it cannot be loaded.
  void ShowBlank(int k, std::vector<std::string>& problems);
  // Another player in image k: Other.bmp, else a marker drawn over the
  // cell's own picture.
  void RenderOther(int k, const CellDrawing& drawing,
                   std::vector<std::string>& problems);
  // Reads the other players of the world, when the map draws them and they
  // are due: at the start, when their files changed, and, while the window
  // does not follow changes, at a redraw a pulse after the last reading.
  void ReadOthersWhenDue();
  void ShowSidePanel(const SidePanel& panel);
  void DoMove(Move move, const char* action);

  // Following changes (window_follow.cc).
  void StartFollowing();
  void StopFollowing();
  // Watches what the last redraw showed.
  void WatchShown();
  // Before a redraw, which reads everything afresh: takes the changes heard
  // or seen so far, keeping only what a plain redraw does not show.
  void TakeChangesBeforeRedraw();
  void Heard();
  void LookOncePerPulse();
  void Settle();
  // The redraw that follows changes: the grid read again when the world
  // changed, every cell drawn again when a land type or picture changed,
  // then the same redraw as Refresh.
  void Follow();
  void ReloadWorld();
  void ArmPulse();
  std::chrono::milliseconds PulseInterval();
  bool OnScreen() const;
  // Makes the follow that fell due while busy or off screen.
  void BusyEnded();

  // Runs an event's work; an error is shown and the window goes on.
  void Guarded(const char* action, const std::function<void()>& work);
  void Tell(const std::string& text);
  // Tells the distinct problems of one redraw in one message, unless they
  // are the ones told last time.
  void TellOnce(const std::vector<std::string>& problems);

  platform::Platform& platform_;
  databank::Store& store_;
  StartupHooks& hooks_;
  ClientState state_;
  PictureCache pictures_;
  std::array<std::string, kViewCells> tags_;
  std::string name_box_;   // the name box's text, as bytes
  std::string last_told_;  // the last redraw's problems, as told
  bool unloaded_ = false;
  // The picture each image was to show at its last drawing (Blank.bmp when
  // the cell is blank), and the means of travel the panel showed.
  std::array<std::string, kViewCells> pictures_wanted_;
  std::string travel_shown_;
  int redraws_ = 0;
  OtherPlayers others_;
  bool others_due_ = false;
  std::chrono::steady_clock::time_point others_read_at_;

  // Following changes: null while the window does not follow.
  std::unique_ptr<WorldWatch> watch_;
  QSocketNotifier* heard_ = nullptr;
  QTimer* settle_ = nullptr;
  QTimer* pulse_ = nullptr;
  std::optional<std::chrono::milliseconds> pulse_interval_;
  ShownChanges pending_;  // changes heard or seen, not yet redrawn
  int busy_ = 0;
  bool owed_ = false;  // a follow fell due while busy or off screen

  // Controls, named as in the window's design; owned by their parents.
  QLabel* label1_ = nullptr;
  QLineEdit* yName_ = nullptr;
  QLabel* label2_ = nullptr;
  QComboBox* Travel_ = nullptr;
  QLabel* label4_ = nullptr;
  QLabel* lFood_ = nullptr;
  QLabel* label5_ = nullptr;
  QLabel* lMoves_ = nullptr;
  QFrame* cFrame_ = nullptr;
  QLabel* label8_ = nullptr;
  HatchedShape* Shape2_ = nullptr;
  QPushButton* MoveUp_ = nullptr;
  QPushButton* MoveLeft_ = nullptr;
  QPushButton* MoveRight_ = nullptr;
  QPushButton* MoveDown_ = nullptr;
  QLabel* label3_ = nullptr;
  QLabel* lAttack_ = nullptr;
  QListWidget* OnLoc_ = nullptr;
  FloatProgressBar* Loading_ = nullptr;
  QWidget* Picture1_ = nullptr;
  std::array<QLabel*, kViewCells> world_icons_{};
  QScrollBar* VScroll_ = nullptr;
  QScrollBar* HScroll_ = nullptr;
  QPushButton* Refresh_ = nullptr;
};

}  // namespace game

#endif  // KORVAN_GAME_WINDOW_H_
