// The game window: its controls, the Load and Unload events, the map drawing
// and the handlers of the scroll bars, the Refresh button, the cells, the
// "Attack!!" label and the move buttons. It holds no databank logic: the
// store, WorldLoader, MapView and MakeMove answer, the window shows.
#ifndef KORVAN_GAME_WINDOW_H_
#define KORVAN_GAME_WINDOW_H_

#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "databank/store.h"
#include "game/client_state.h"
#include "game/map_view.h"
#include "game/moves.h"
#include "game/picture_cache.h"
#include "game/startup_hooks.h"
#include "platform/platform.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace game {

class FloatProgressBar;
class HatchedShape;

// Every error that reaches an event of the window is caught there and shown
// through platform.MessageBox, in words naming the databank or file and the
// key; the window stays usable. Problems met while drawing the map are shown
// once per redraw in one message, and not again while they stay the same.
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

  const ClientState& state() const { return state_; }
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

 private:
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
  void ShowSidePanel(const SidePanel& panel);
  void DoMove(Move move, const char* action);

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
