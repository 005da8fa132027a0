// The other players of the world on the map: each at its cell with the
// picture for the others (or a marker where the root has none), moving as
// its player moves without any click; a world of one player drawn exactly as
// before; a setting that turns them off; and on a network disk the players'
// databanks read when they changed, never at a redraw.
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "game_fixture.h"
#include "platform/platform_wrapper.h"

namespace game_test {
namespace {

constexpr int kPatienceMs = 60000;
const QColor kOtherColour{0x00, 0xC0, 0xFF};
constexpr char kBob[] = "C:\\Korvan\\Bob.plr";

// Cells are numbered row by row, 12 to a row: Ann stands at row 2, column 3
// (cell 26), Bob at row 4, column 7 (cell 54), both on Grass.
constexpr int kAnnCell = 26;
constexpr int kBobCell = 54;

// A network disk: no change is heard, every file is looked at once a pulse.
// Counts the opens of each path for a read.
class NetworkPlatform final : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  std::unique_ptr<platform::FileWatch> NewFileWatch() override {
    return std::make_unique<platform::DeafFileWatch>();
  }
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create) override {
    if (mode == platform::LockMode::kShared) ++reads[path];
    return PlatformWrapper::OpenLocked(path, mode, create);
  }
  std::map<std::string, int> reads;
};

class ShortPulse final : public game::StartupHooks {
 public:
  std::chrono::milliseconds Pulse() override {
    return std::chrono::milliseconds(50);
  }
};

class WindowOthersTest : public GameTest {
 protected:
  WindowOthersTest() {
    WriteFixture();
    WriteDatabank(kBob, {"World=C:\\Korvan\\Small.wld", "Side=Elf", "World X=4",
                         "World Y=7", "Food=3", "TravelBy=Horse"});
    // A player of another world, beside Bob, and a name of no file.
    WriteDatabank("C:\\Korvan\\Cem.plr",
                  {"World=C:\\Korvan\\Other.wld", "World X=4", "World Y=8"});
    WriteDatabank("C:\\Korvan\\Players",
                  {"Ann=C:\\Korvan\\Ann.plr", "Bob=C:\\Korvan\\Bob.plr",
                   "Cem=C:\\Korvan\\Cem.plr", "Ghost=C:\\Korvan\\Ghost.plr"});
    WritePicture("C:\\Korvan\\Other.bmp", kOtherColour);
  }

  static bool AwaitWindow(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > kPatienceMs) return false;
      QTest::qWait(10);
    }
    return true;
  }
  void Set(const std::string& databank, const std::string& key,
           std::string value) {
    databank::Store other(platform());
    other.Set(databank, key, value);
  }
  // What each cell shows: its tag and its top-left and middle pixels.
  std::vector<std::string> Cells(game::Window& window) {
    std::vector<std::string> cells;
    for (int k = 0; k < game::kViewCells; ++k) {
      const QImage image = window.WorldIcon(k)->pixmap().toImage();
      cells.push_back(
          window.Tag(k) + "|" +
          (image.isNull() ? std::string("empty")
                          : image.pixelColor(0, 0).name().toStdString() +
                                image.pixelColor(16, 16).name().toStdString()));
    }
    return cells;
  }
};

TEST_F(WindowOthersTest, TheOtherPlayersOfTheWorldStandOnTheirCells) {
  game::Window& window = OpenWindow();
  EXPECT_EQ(CellColour(kAnnCell), kPlayerColour);
  EXPECT_EQ(CellColour(kBobCell), kOtherColour);
  EXPECT_EQ(window.Tag(kBobCell), "Bob the elf in a/the grass");
  EXPECT_EQ(window.Tag(kAnnCell), "Ann the human in a/the grass");
  // Cem plays another world: not on this map.
  EXPECT_EQ(CellColour(kBobCell + 1), kGrassColour);
  ASSERT_EQ(window.others().players().size(), 1u);
  EXPECT_TRUE(interaction_.messages.empty()) << interaction_.messages.front();

  // On this computer's own cell, its own player is drawn.
  Set(kBob, "World Y", "3");
  Set(kBob, "World X", "2");
  EXPECT_TRUE(
      AwaitWindow([&] { return CellColour(kBobCell) == kGrassColour; }));
  EXPECT_EQ(CellColour(kAnnCell), kPlayerColour);
  EXPECT_EQ(window.Tag(kAnnCell), "Ann the human in a/the grass");
}

TEST_F(WindowOthersTest, AnotherPlayersMoveShowsWithoutAClick) {
  game::Window& window = OpenWindow();
  ASSERT_TRUE(window.following());
  const int redraws = window.redraws();
  Set(kBob, "World Y", "8");
  EXPECT_TRUE(
      AwaitWindow([&] { return CellColour(kBobCell + 1) == kOtherColour; }));
  EXPECT_EQ(CellColour(kBobCell), kGrassColour);
  EXPECT_EQ(window.Tag(kBobCell + 1), "Bob the elf in a/the grass");
  EXPECT_GT(window.redraws(), redraws);
  // A player who joins shows too.
  WriteDatabank(
      "C:\\Korvan\\Dan.plr",
      {"World=C:\\Korvan\\Small.wld", "Side=Dwarf", "World X=0", "World Y=1"});
  Set("C:\\Korvan\\Players", "Dan", "C:\\Korvan\\Dan.plr");
  EXPECT_TRUE(AwaitWindow([&] { return CellColour(0) == kOtherColour; }));
  EXPECT_EQ(window.Tag(0), "Dan the dwarf in a/the grass");
}

TEST_F(WindowOthersTest,
       AWorldOfOnePlayerIsDrawnAsItWasAndTheSettingTurnsThemOff) {
  // The map as it was drawn before there were other players.
  WriteDatabank("C:\\FileLoc", {"Korvan databanks at=C:\\Korvan",
                                "Korvan show other players= no "});
  std::vector<std::string> before = Cells(OpenWindow());
  EXPECT_EQ(CellColour(kBobCell), kGrassColour) << "turned off";
  EXPECT_TRUE(window_->others().players().empty());
  // A list of one, this computer's own player; and no list at all.
  WriteDatabank("C:\\FileLoc", {"Korvan databanks at=C:\\Korvan"});
  WriteDatabank("C:\\Korvan\\Players", {"Ann=C:\\Korvan\\Ann.plr"});
  EXPECT_EQ(Cells(OpenWindow()), before);
  std::filesystem::remove(HostFile("C:\\Korvan\\Players"));
  EXPECT_EQ(Cells(OpenWindow()), before);
  EXPECT_TRUE(interaction_.messages.empty()) << interaction_.messages.front();
}

TEST_F(WindowOthersTest, WithoutThePictureForOthersAMarkerStandsOnTheLand) {
  std::filesystem::remove(HostFile("C:\\Korvan\\Other.bmp"));
  game::Window& window = OpenWindow();
  const QImage image = window.WorldIcon(kBobCell)->pixmap().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(0, 0), kGrassColour);    // the land around it
  EXPECT_NE(image.pixelColor(16, 16), kGrassColour);  // the marker
  EXPECT_EQ(window.Tag(kBobCell), "Bob the elf in a/the grass");
  EXPECT_TRUE(interaction_.messages.empty()) << interaction_.messages.front();
  // Once the picture is there, the cell shows it.
  WritePicture("C:\\Korvan\\Other.bmp", kOtherColour);
  Set(kBob, "Food", "4");  // a change of Bob's brings the redraw
  EXPECT_TRUE(
      AwaitWindow([&] { return CellColour(kBobCell) == kOtherColour; }));
}

TEST_F(WindowOthersTest,
       OnANetworkDiskThePlayersAreReadWhenTheyChangeNotAtRedraws) {
  NetworkPlatform network(platform());
  ShortPulse pulse;
  databank::Store store(network);
  game::Window window(network, store, pulse);
  window.Load();
  ASSERT_TRUE(window.looking_once_a_pulse());
  const std::string bob = store.ResolveDatabankPath(kBob);
  const std::string players = store.ResolveDatabankPath("C:\\Korvan\\Players");
  EXPECT_EQ(network.reads[bob], 1);
  EXPECT_EQ(network.reads[players], 1);
  // Redraws of the window's own, and pulses that find nothing changed.
  for (int i = 0; i < 5; ++i) {
    QTest::mouseClick(window.findChild<QPushButton*>("Refresh"),
                      Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>("MoveRight"),
                      Qt::LeftButton);
  }
  QTest::qWait(300);
  EXPECT_EQ(network.reads[bob], 1);
  EXPECT_EQ(network.reads[players], 1);
  // Bob moves: the next pulse sees it, and the list is read again.
  Set(kBob, "World X", "5");
  EXPECT_TRUE(AwaitWindow([&] {
    const QImage image = window.WorldIcon(kBobCell + 12)->pixmap().toImage();
    return !image.isNull() && image.pixelColor(0, 0) == kOtherColour;
  }));
  EXPECT_EQ(network.reads[bob], 2);
}

}  // namespace
}  // namespace game_test
