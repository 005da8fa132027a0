// The window tests' fixture world.
#include "game_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>

#include "text/text.h"

namespace game_test {

void RecordingInteraction::MessageBox(const std::string& title,
                                      const std::string& text) {
  EXPECT_EQ(title, "Korvan game -- World traveler");
  messages.push_back(text);
}

void RecordingInteraction::ProcessPendingEvents() {
  ++pending_event_calls;
  if (on_pending_events) on_pending_events();
  QCoreApplication::processEvents();
}

GameTest::GameTest() { platform().SetInteraction(&interaction_); }

// The window goes first, so it is gone before the platform loses the interaction it was given.
GameTest::~GameTest() {
  window_.reset();
  platform().SetInteraction(nullptr);
}

// Land of each cell in the fixture world. Row 0 column 10 names a land with no databank, and row
// 14 column 20 gets no key at all. Row 12 is checked before the columns, so row 12 column 5 is
// Hill, not Forest.
std::string GameTest::FixtureLand(int row, int column) {
  if (row == 0 && column == 10) return "Swamp";  // no Swamp.lnd
  if (row == 14 && column == 20) return "";      // no key at all
  if (row == 12) return "Hill";
  if (column == 5 || column == 6) return "Forest";
  return "Grass";
}

void GameTest::WriteDatabank(const std::string& path,
                             const std::vector<std::string>& lines) {
  // Each line ends in CR LF; an empty list writes an empty file.
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  WriteFile(path, bytes);
}

void GameTest::WriteWorld(
    int width, int height,
    const std::function<std::string(int row, int column)>& land) {
  std::vector<std::string> lines = {"World width=" + text::Decimal(width),
                                    "World height=" + text::Decimal(height)};
  for (int row = 0; row < height; ++row) {
    for (int column = 1; column <= width; ++column) {
      std::string type = land(row, column);
      if (type.empty()) continue;
      // Cells are numbered from 1, row by row: width 20, row 2, column 3 gives the key "43Land".
      lines.push_back(text::Decimal(width * row + column) + "Land=" + type);
    }
  }
  WriteDatabank(kWorld, lines);
}

// Writes a square BMP of one colour. A failed encoding fails the test through ASSERT and writes no
// file.
void GameTest::WritePicture(const std::string& path, const QColor& colour,
                            int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "BMP"));
  WriteFile(path, std::string(bytes.constData(), bytes.size()));
}

void GameTest::WriteFixture() {
  // The player stands at 2,3 and travels by Horse, which gives Move=5. Grass, Forest and Hill name
  // their pictures in a relative path, an absolute path and a form with spaces around the key and
  // value.
  WriteDatabank("C:\\FileLoc", {"Korvan databanks at=C:\\Korvan"});
  WriteDatabank("C:\\Korvan\\People", {"I=C:\\Korvan\\Ann.plr"});
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=2",
                 "World Y=3", "Food=12", "TravelBy=Horse", "Moved=1"});
  WriteDatabank("C:\\Korvan\\Horse.trv", {"Move=5"});
  WriteDatabank("C:\\Korvan\\Grass.lnd", {"Picture=Grass.bmp"});
  WriteDatabank("C:\\Korvan\\Forest.lnd", {"Picture=C:\\Art\\Forest.bmp"});
  WriteDatabank("C:\\Korvan\\Hill.lnd", {"Picture = Hill.bmp "});
  WriteWorld(20, 15, FixtureLand);
  WritePicture("C:\\Korvan\\Grass.bmp", kGrassColour);
  WritePicture("C:\\Art\\Forest.bmp", kForestColour);
  WritePicture("C:\\Korvan\\Hill.bmp", kHillColour);
  WritePicture("C:\\Korvan\\Blank.bmp", kBlankColour);
  WritePicture("C:\\Korvan\\I.bmp", kPlayerColour);
}

game::Window& GameTest::CreateWindow() {
  store_ = std::make_unique<databank::Store>(platform());
  window_ = std::make_unique<game::Window>(platform(), *store_, hooks_);
  return *window_;
}

game::Window& GameTest::OpenWindow() {
  CreateWindow().Load();
  return *window_;
}

// Reads through a new Store, not the window's, so the value comes from the player databank as it
// is now.
std::string GameTest::PlayerValue(const std::string& key) {
  databank::Store fresh(platform());
  return fresh.Query(kPlayer, key);
}

// Colour of the top-left pixel of cell k's icon, or an invalid QColor when the cell shows no
// picture.
QColor GameTest::CellColour(int k) {
  QPixmap pixmap = window_->WorldIcon(k)->pixmap();
  if (pixmap.isNull()) return QColor();
  return pixmap.toImage().pixelColor(0, 0);
}

}  // namespace game_test
