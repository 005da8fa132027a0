// A window on each of two computers, on one world of the shared disk: a move
// made on one shows on the other after Refresh, and without any click as the
// windows follow each other's changes. Each registers in its own STATUS
// databank; Bob's runs from a program directory on the share.
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databank/store.h"
#include "files/file_access.h"
#include "game/registry_hooks.h"
#include "game/window.h"
#include "status/registry.h"
#include "two_computers.h"

namespace shared_test {
namespace {

const QColor kGrass{0x20, 0xA0, 0x20};
const QColor kForest{0x00, 0x50, 0x00};
const QColor kPlayer{0xFF, 0x00, 0xFF};

class RecordingInteraction final : public platform::Interaction {
 public:
  void MessageBox(const std::string&, const std::string& text) override {
    messages.push_back(text);
  }
  void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
  std::vector<std::string> messages;
};

// One computer's korvan-world: its platform and modules and the window.
class Player {
 public:
  Player(Computer& computer, const std::string& program_directory)
      : platform_(computer.Platform(program_directory)),
        store_(*platform_),
        files_(*platform_, store_),
        registry_(*platform_, store_, files_),
        hooks_(registry_),
        window_(std::make_unique<game::Window>(*platform_, store_, hooks_)) {
    platform_->SetInteraction(&interaction_);
  }
  ~Player() {
    window_.reset();
    platform_->SetInteraction(nullptr);
  }

  game::Window& window() { return *window_; }
  const std::vector<std::string>& messages() const {
    return interaction_.messages;
  }
  void Click(const char* button) {
    QTest::mouseClick(
        window_->findChild<QPushButton*>(QString::fromLatin1(button)),
        Qt::LeftButton);
  }
  // The colour at the top-left pixel of cell k; invalid when it is empty.
  QColor CellColour(int k) {
    QPixmap pixmap = window_->WorldIcon(k)->pixmap();
    if (pixmap.isNull()) return QColor();
    return pixmap.toImage().pixelColor(0, 0);
  }

 private:
  RecordingInteraction interaction_;
  std::unique_ptr<platform::HostPlatform> platform_;
  databank::Store store_;
  files::FileAccess files_;
  status::Registry registry_;
  game::RegistryHooks hooks_;
  std::unique_ptr<game::Window> window_;
};

// Runs the event loop until `done` holds; false after a time-out that only
// fails a hang.
bool AwaitWindows(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 60000) return false;
    QTest::qWait(10);
  }
  return true;
}

class TwoComputersWindows : public TwoComputers {
 protected:
  TwoComputersWindows() {
    WriteShared("Korvan/People", "I=S:\\Korvan\\Ann.plr\r\n");
    WriteShared("Korvan/Ann.plr",
                "World=S:\\Korvan\\Small.wld\r\nSide=Human\r\nWorld X=2\r\n"
                "World Y=3\r\nFood=12\r\nTravelBy=Horse\r\nMoved=1\r\n");
    WriteShared("Korvan/Horse.trv", "Move=5\r\n");
    WriteShared("Korvan/Grass.lnd", "Picture=Grass.bmp\r\n");
    WriteShared("Korvan/Forest.lnd", "Picture=s:\\art\\FOREST.BMP\r\n");
    std::string world = "World width=20\r\nWorld height=15\r\n";
    for (int row = 0; row < 15; ++row) {
      for (int column = 1; column <= 20; ++column) {
        world += std::to_string(20 * row + column) +
                 "Land=" + (column == 5 ? "Forest" : "Grass") + "\r\n";
      }
    }
    WriteShared("Korvan/Small.wld", world);
    WritePicture("Korvan/Grass.bmp", kGrass);
    WritePicture("Art/Forest.bmp", kForest);
    WritePicture("Korvan/I.bmp", kPlayer);
    WritePicture("Korvan/Blank.bmp", Qt::black);
  }

  void WritePicture(const std::string& below, const QColor& colour) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    WriteShared(below, std::string(bytes.constData(), bytes.size()));
  }
};

// Cells are numbered row by row, 12 to a row; the player starts at row 2,
// column 3 of the world, which is cell 26 of a view scrolled to the top left.
TEST_F(TwoComputersWindows, AMoveOnOneComputerShowsOnTheOtherAfterRefresh) {
  Player ann_plays(ann(), "C:\\Program");
  Player bob_plays(bob(), "\\\\fileserver\\games\\Programs");
  ann_plays.window().Load();
  bob_plays.window().Load();
  for (Player* player : {&ann_plays, &bob_plays}) {
    EXPECT_EQ(player->CellColour(26), kPlayer);
    EXPECT_EQ(player->CellColour(25), kGrass);
    EXPECT_EQ(player->CellColour(28), kForest);  // column 5, through S:
  }
  const std::string player_tag = ann_plays.window().Tag(26);

  bob_plays.Click("MoveRight");
  EXPECT_EQ(bob_plays.window().Tag(27), player_tag);
  EXPECT_EQ(ann_plays.window().Tag(26), player_tag) << "not redrawn yet";
  ann_plays.Click("Refresh");
  EXPECT_EQ(ann_plays.window().Tag(27), player_tag);
  EXPECT_EQ(ann_plays.CellColour(27), kPlayer);
  EXPECT_EQ(ann_plays.CellColour(26), kGrass);

  ann_plays.Click("MoveDown");
  bob_plays.Click("Refresh");
  EXPECT_EQ(bob_plays.window().Tag(39), player_tag);
  EXPECT_EQ(bob_plays.CellColour(39), kPlayer);
  EXPECT_NE(ReadShared("Korvan/Ann.plr").find("Moved=3\r\n"),
            std::string::npos);

  EXPECT_TRUE(ann_plays.messages().empty()) << ann_plays.messages().front();
  EXPECT_TRUE(bob_plays.messages().empty()) << bob_plays.messages().front();
  // Each registered in its own STATUS databank, none on the share; Bob's
  // from its program directory on the share.
  const std::string program = "shared_disk_tests";
  EXPECT_NE(ann()
                .ReadLocal("Temp/STATUS")
                .find("Korvan World path=C:\\Program\\" + program),
            std::string::npos);
  EXPECT_NE(bob()
                .ReadLocal("Temp/STATUS")
                .find("Korvan World path=\\\\fileserver\\games\\Programs\\" +
                      program),
            std::string::npos);
  for (const std::string& file : SharedFiles()) {
    EXPECT_EQ(file.find("STATUS"), std::string::npos) << file;
  }
}

TEST_F(TwoComputersWindows, EachWindowShowsTheOtherComputersMoveWithoutAClick) {
  Player ann_plays(ann(), "C:\\Program");
  Player bob_plays(bob(), "\\\\fileserver\\games\\Programs");
  ann_plays.window().Load();
  bob_plays.window().Load();
  ASSERT_TRUE(ann_plays.window().following());
  ASSERT_TRUE(bob_plays.window().following());
  const std::string player_tag = ann_plays.window().Tag(26);
  const auto moves_left = [](Player& player) {
    return player.window().findChild<QLabel*>(QStringLiteral("lMoves"))->text();
  };

  bob_plays.Click("MoveRight");
  EXPECT_TRUE(
      AwaitWindows([&] { return ann_plays.window().Tag(27) == player_tag; }));
  EXPECT_EQ(ann_plays.CellColour(27), kPlayer);
  EXPECT_EQ(ann_plays.CellColour(26), kGrass);
  EXPECT_EQ(moves_left(ann_plays), "3");

  ann_plays.Click("MoveDown");
  EXPECT_TRUE(
      AwaitWindows([&] { return bob_plays.window().Tag(39) == player_tag; }));
  EXPECT_EQ(bob_plays.CellColour(39), kPlayer);
  EXPECT_EQ(bob_plays.CellColour(27), kGrass);
  EXPECT_EQ(moves_left(bob_plays), "2");
  EXPECT_TRUE(ann_plays.messages().empty()) << ann_plays.messages().front();
  EXPECT_TRUE(bob_plays.messages().empty()) << bob_plays.messages().front();
}

}  // namespace
}  // namespace shared_test
