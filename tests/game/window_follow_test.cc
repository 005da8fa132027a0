// The window follows what other programs change in what it shows: the
// panel and the cells show a change made by another process without any
// event of the window, a burst makes a handful of redraws, following can be
// turned off, and on a network disk (played by a watch that hears nothing)
// the window looks once a pulse, only while it is on screen.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <string>

#include "child_process.h"
#include "game_fixture.h"
#include "platform/platform_wrapper.h"

namespace game_test {
namespace {

// The generous time-out of every wait: it fails a hang, it measures nothing.
constexpr int kPatienceMs = 60000;

// A network disk: no change is heard, every file is looked at. Counts the
// status calls on each path.
class NetworkPlatform final : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  std::unique_ptr<platform::FileWatch> NewFileWatch() override {
    return std::make_unique<platform::DeafFileWatch>();
  }
  platform::FileStatus Stat(const std::string& path) override {
    ++stats[path];
    return PlatformWrapper::Stat(path);
  }
  int AllStats() const {
    int all = 0;
    for (const auto& [path, count] : stats) all += count;
    return all;
  }
  std::map<std::string, int> stats;
};

class ShortPulse final : public game::StartupHooks {
 public:
  static constexpr std::chrono::milliseconds kPulse{50};
  std::chrono::milliseconds Pulse() override {
    ++asked;
    return kPulse;
  }
  int asked = 0;
};

// A window loaded on a network disk whose pulse is short.
struct OnANetworkDisk {
  explicit OnANetworkDisk(platform::Platform& host)
      : network(host), store(network), window(network, store, pulse) {
    window.Load();
  }
  NetworkPlatform network;
  ShortPulse pulse;
  databank::Store store;
  game::Window window;
};

class WindowFollowTest : public GameTest {
 protected:
  WindowFollowTest() { WriteFixture(); }

  test_support::ChildProcess::Options VeqOptions() {
    test_support::ChildProcess::Options options;
    options.environment = {{"VEQ_DRIVES", drives_root()},
                           {"VEQ_PROGRAM_DIR", HostFile("C:\\Program")}};
    return options;
  }
  // Another program sets a key: veq, in a process of its own.
  void OtherProgramSets(const std::string& databank, const std::string& key,
                        const std::string& value) {
    test_support::ChildProcess::Options options = VeqOptions();
    options.arguments = {"Set", databank, key, value};
    test_support::ChildProcess veq(VEQ, options);
    ASSERT_EQ(veq.AwaitExit(), 0) << key;
  }
  // Runs the event loop until `done` holds; false after the time-out.
  static bool AwaitWindow(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > kPatienceMs) return false;
      QTest::qWait(10);
    }
    return true;
  }
  static QString Text(game::Window& window, const char* label) {
    return window.findChild<QLabel*>(QString::fromLatin1(label))->text();
  }
  static QColor Colour(game::Window& window, int k) {
    QPixmap pixmap = window.WorldIcon(k)->pixmap();
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
  }
};

// Cells are numbered row by row, 12 to a row: Ann stands at row 2, column 3
// (cell 26); column 5 is Forest (cells 4, 16, 28 ...), the rest Grass.
TEST_F(WindowFollowTest, AnotherProgramsChangesShowWithoutAnyEventOfTheWindow) {
  game::Window& window = OpenWindow();
  ASSERT_TRUE(window.following());
  EXPECT_FALSE(window.looking_once_a_pulse()) << "a local disk is heard";
  const struct {
    const char* what;
    std::function<void()> change;
    std::function<bool()> shown;
  } cases[] = {
      {"\"Moved\" back to 0 by a new turn",
       [&] { OtherProgramSets(kPlayer, "Moved", "0"); },
       [&] { return Text(window, "lMoves") == "5"; }},
      {"the food", [&] { OtherProgramSets(kPlayer, "Food", "7"); },
       [&] { return Text(window, "lFood") == "7"; }},
      {"the position", [&] { OtherProgramSets(kPlayer, "World X", "3"); },
       [&] {
         return Colour(window, 38) == kPlayerColour &&
                Colour(window, 26) == kGrassColour;
       }},
      {"a land type's picture",
       [&] {
         OtherProgramSets("C:\\Korvan\\Grass.lnd", "Picture", "Hill.bmp");
       },
       [&] {
         return Colour(window, 25) == kHillColour &&
                Colour(window, 28) == kForestColour;
       }},
      {"a picture file",
       [&] { WritePicture("C:\\Art\\Forest.bmp", kBlankColour); },
       [&] { return Colour(window, 28) == kBlankColour; }},
      {"a cell of the world",
       [&] { OtherProgramSets(kWorld, "25Land", "Hill"); },  // row 1, col 5
       [&] { return Colour(window, 16) == kHillColour; }},
  };
  for (const auto& c : cases) {
    const int redraws = window.redraws();
    c.change();
    EXPECT_TRUE(AwaitWindow(c.shown)) << c.what;
    EXPECT_GT(window.redraws(), redraws) << c.what;
  }
  EXPECT_EQ(Text(window, "lMoves"), "5");
  EXPECT_TRUE(interaction_.messages.empty()) << interaction_.messages.front();
}

TEST_F(WindowFollowTest, ABurstOfChangesMakesAHandfulOfRedrawsNotOneEach) {
  game::Window& window = OpenWindow();
  std::string lines;
  for (int food = 1; food <= 100; ++food) {
    lines += R"(["Set", "C:\\Korvan\\Ann.plr", "Food", ")" +
             std::to_string(food) + "\"]\n";
  }
  WriteFile("C:\\Program\\burst.json", lines);
  const int before = window.redraws();
  test_support::ChildProcess::Options options = VeqOptions();
  options.arguments = {"-c", "exec \"$0\" batch < \"$1\" > /dev/null", VEQ,
                       HostFile("C:\\Program\\burst.json")};
  test_support::ChildProcess batch("/bin/sh", options);
  EXPECT_TRUE(AwaitWindow([&] { return Text(window, "lFood") == "100"; }));
  EXPECT_EQ(batch.AwaitExit(), 0);
  // Whatever is still due falls due within a few settling times.
  QTest::qWait(5 * game::Window::kSettle.count());
  const int redraws = window.redraws() - before;
  RecordProperty("redraws", redraws);
  EXPECT_GE(redraws, 1);
  EXPECT_LE(redraws, 20) << "100 changes, " << redraws << " redraws";
  EXPECT_EQ(PlayerValue("Food"), "100");
}

TEST_F(WindowFollowTest, TheWindowsOwnMoveMakesOneRedrawNotTwo) {
  game::Window& window = OpenWindow();
  for (const char* button : {"MoveRight", "MoveDown"}) {
    const int redraws = window.redraws();
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    EXPECT_EQ(window.redraws(), redraws + 1) << button;
    // What the move wrote was heard; the redraw after it showed it already.
    QTest::qWait(5 * game::Window::kSettle.count());
    EXPECT_EQ(window.redraws(), redraws + 1) << button;
  }
  EXPECT_EQ(Text(window, "lMoves"), "2");
}

// A message box of the window's own redraw runs the event loop while it is
// open, as a modal box does.
class ModalBoxes final : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  void MessageBox(const std::string& title, const std::string& text) override {
    PlatformWrapper::MessageBox(title, text);
    if (while_open) while_open();
  }
  std::function<void()> while_open;
};

TEST_F(WindowFollowTest, NoRedrawFollowsAChangeInTheMiddleOfTheWindowsOwn) {
  // No databank for the means of travel: each first redraw tells it.
  WriteDatabank("C:\\Korvan\\Horse.trv", {});
  ModalBoxes boxes(platform());
  databank::Store store(boxes);
  game::StartupHooks hooks;
  game::Window window(boxes, store, hooks);
  int redraws_while_open = -1;
  boxes.while_open = [&] {
    if (redraws_while_open != -1) return;
    const int redraws = window.redraws();
    OtherProgramSets(kPlayer, "Food", "7");
    QTest::qWait(5 * game::Window::kSettle.count());
    redraws_while_open = window.redraws() - redraws;
  };
  window.Load();
  EXPECT_EQ(redraws_while_open, 0);
  EXPECT_EQ(window.redraws(), 1);
  EXPECT_TRUE(AwaitWindow([&] { return Text(window, "lFood") == "7"; }));
  EXPECT_EQ(interaction_.messages.size(), 1u);
}

TEST_F(WindowFollowTest, FollowingTurnedOffInTheLocatorRedrawsOnlyOnClicks) {
  WriteDatabank("C:\\FileLoc", {"Korvan databanks at=C:\\Korvan",
                                "Korvan follow changes= no "});
  game::Window& still = OpenWindow();
  EXPECT_FALSE(still.following());
  // A window that follows, beside it, tells when the change has been heard.
  WriteDatabank("C:\\FileLoc", {"Korvan databanks at=C:\\Korvan"});
  databank::Store store(platform());
  game::StartupHooks hooks;
  game::Window witness(platform(), store, hooks);
  witness.Load();
  ASSERT_TRUE(witness.following());
  const int redraws = still.redraws();
  OtherProgramSets(kPlayer, "Moved", "0");
  EXPECT_TRUE(AwaitWindow([&] { return Text(witness, "lMoves") == "5"; }));
  QTest::qWait(3 * game::Window::kSettle.count());
  EXPECT_EQ(still.redraws(), redraws);
  EXPECT_EQ(Text(still, "lMoves"), "4");
  QTest::mouseClick(Control<QPushButton>("Refresh"), Qt::LeftButton);
  EXPECT_EQ(Text(still, "lMoves"), "5");
}

TEST_F(WindowFollowTest, OnANetworkDiskItLooksOnceAPulseWhileOnScreen) {
  OnANetworkDisk open(platform());
  NetworkPlatform& network = open.network;
  game::Window& window = open.window;
  ASSERT_TRUE(window.looking_once_a_pulse());
  OtherProgramSets(kPlayer, "Moved", "0");
  EXPECT_TRUE(AwaitWindow([&] { return Text(window, "lMoves") == "5"; }));
  OtherProgramSets("C:\\Korvan\\Grass.lnd", "Picture", "Hill.bmp");
  EXPECT_TRUE(AwaitWindow([&] { return Colour(window, 25) == kHillColour; }));
  EXPECT_EQ(open.pulse.asked, 1) << "the pulse is read once";

  // Idle: no redraw, and no more than one status call on each file a pulse.
  const int redraws = window.redraws();
  network.stats.clear();
  QElapsedTimer idle;
  idle.start();
  QTest::qWait(10 * ShortPulse::kPulse.count());
  const auto pulses = idle.elapsed() / ShortPulse::kPulse.count() + 1;
  EXPECT_EQ(window.redraws(), redraws);
  EXPECT_GT(network.stats.count("C:\\Korvan\\Ann.plr"), 0u) << "no look";
  for (const auto& [path, count] : network.stats) {
    EXPECT_LE(count, pulses) << path;
  }

  // Off screen it does not look; a change made meanwhile shows when it is
  // back.
  window.hide();
  network.stats.clear();
  OtherProgramSets(kPlayer, "Food", "7");
  QTest::qWait(4 * ShortPulse::kPulse.count());
  EXPECT_EQ(network.AllStats(), 0);
  EXPECT_EQ(Text(window, "lFood"), "12");
  window.show();
  EXPECT_TRUE(AwaitWindow([&] { return Text(window, "lFood") == "7"; }));
  EXPECT_TRUE(interaction_.messages.empty()) << interaction_.messages.front();
}

TEST_F(WindowFollowTest, OnANetworkDiskARedrawLooksOnlyAtWhatItReads) {
  OnANetworkDisk open(platform());
  NetworkPlatform& network = open.network;
  game::Window& window = open.window;
  ASSERT_TRUE(window.looking_once_a_pulse());
  auto* refresh = window.findChild<QPushButton*>("Refresh");
  auto* right = window.findChild<QPushButton*>("MoveRight");
  ASSERT_TRUE(refresh != nullptr && right != nullptr);
  // A redraw reads the panel's databanks and looks at the pictures it
  // needs; the land databanks and pictures it only watches wait for the
  // pulse, each looked at once there.
  network.stats.clear();
  QTest::mouseClick(refresh, Qt::LeftButton);
  EXPECT_EQ(network.stats.count("C:\\Korvan\\Grass.lnd"), 0u);
  EXPECT_EQ(network.stats.count("C:\\Korvan\\Korvan.wld"), 0u);
  for (const auto& [path, count] : network.stats) {
    EXPECT_EQ(count, 1) << path;
  }
  // The window's own move is not taken for another program's change at the
  // next pulse: what the redraw after it read is what the pulse compares.
  const int redraws = window.redraws();
  QTest::mouseClick(right, Qt::LeftButton);
  EXPECT_EQ(window.redraws(), redraws + 1);
  QTest::qWait(6 * ShortPulse::kPulse.count());
  EXPECT_EQ(window.redraws(), redraws + 1);
  EXPECT_EQ(Text(window, "lMoves"), "3");
  EXPECT_TRUE(interaction_.messages.empty()) << interaction_.messages.front();
}

}  // namespace
}  // namespace game_test
