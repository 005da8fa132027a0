// A small fixture world for the window's tests: the locator, "People", the
// player Ann, a 20 x 15 world of Grass, Forest and Hill with their land
// databanks, a means of travel and solid-colour 32 x 32 pictures that tell
// at a glance which picture a cell shows.
#ifndef KORVAN_TESTS_GAME_GAME_FIXTURE_H_
#define KORVAN_TESTS_GAME_GAME_FIXTURE_H_

#include <QColor>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databank/store.h"
#include "game/startup_hooks.h"
#include "game/window.h"
#include "platform/posix/host_platform.h"
#include "test_machine.h"

namespace game_test {

// Records the message boxes instead of showing them, and lets Qt handle
// pending events as the real window does.
class RecordingInteraction final : public platform::Interaction {
 public:
  void MessageBox(const std::string& title, const std::string& text) override;
  void ProcessPendingEvents() override;

  std::vector<std::string> messages;
  int pending_event_calls = 0;
  // Runs at each ProcessPendingEvents, before Qt's events.
  std::function<void()> on_pending_events;
};

// Counts the hooks' calls.
class CountingHooks final : public game::StartupHooks {
 public:
  void AtLoad() override { ++loads; }
  void AtUnload() override { ++unloads; }
  int loads = 0;
  int unloads = 0;
};

inline constexpr char kRoot[] = "C:\\Korvan";
inline constexpr char kPlayer[] = "C:\\Korvan\\Ann.plr";
inline constexpr char kWorld[] = "C:\\Korvan\\Small.wld";

// Colours of the fixture's pictures.
inline const QColor kGrassColour{0x20, 0xA0, 0x20};
inline const QColor kForestColour{0x00, 0x50, 0x00};
inline const QColor kHillColour{0xA0, 0x80, 0x40};
inline const QColor kBlankColour{0x00, 0x00, 0x00};
inline const QColor kPlayerColour{0xFF, 0x00, 0xFF};

class GameTest : public test_support::TestMachine {
 protected:
  GameTest();
  ~GameTest() override;

  // The land type the fixture world gives row r, column c: Swamp (which has
  // no land databank) at row 0 column 10, nothing at row 14 column 20, Hill
  // in row 12, Forest in columns 5 and 6, Grass elsewhere.
  static std::string FixtureLand(int row, int column);

  // Writes the fixture world: Ann the human at row 2, column 3 on Grass,
  // Food 12, travelling by Horse (Move 5) with Moved 1.
  void WriteFixture();
  // A databank of the given lines, each ended by CR LF.
  void WriteDatabank(const std::string& path,
                     const std::vector<std::string>& lines);
  // A world databank of width x height cells from `land`.
  void WriteWorld(int width, int height,
                  const std::function<std::string(int row, int column)>& land);
  // A solid 32 x 32 bitmap.
  void WritePicture(const std::string& path, const QColor& colour,
                    int size = 32);

  // Creates the window over a fresh store and runs Load.
  game::Window& OpenWindow();
  // Creates the window without loading.
  game::Window& CreateWindow();

  // The value of a key as the player's file holds it, read through a fresh
  // store (so no cache of the window's store answers).
  std::string PlayerValue(const std::string& key);

  // The colour at the top-left pixel of image k; invalid when it is empty.
  QColor CellColour(int k);
  // A widget of the window by its name.
  template <typename T>
  T* Control(const char* name) {
    return window_->findChild<T*>(QString::fromLatin1(name));
  }

  RecordingInteraction interaction_;
  CountingHooks hooks_;
  std::unique_ptr<databank::Store> store_;
  std::unique_ptr<game::Window> window_;
};

}  // namespace game_test

#endif  // KORVAN_TESTS_GAME_GAME_FIXTURE_H_
