// The demo world: its text sources, its bitmaps, a world the window loads
// without a complaint, never a world written over another, and the entry
// that makes the window's start run the demo's game program.
#include "demo/demo_world.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <filesystem>
#include <map>

#include "demo/bitmap.h"
#include "demo/embedded_sources.h"
#include "demo/game_program.h"
#include "demo/legend_text.h"
#include "game_fixture.h"

namespace game_test {
namespace {

class DemoWorldTest : public GameTest {
 protected:
  demo::Outcome Create() {
    databank::Store store(platform());
    return demo::CreateDemoWorld(store);
  }
  // What demo-world records: the built korvan-turns as the registry starts
  // it.
  std::string TurnsPath() {
    return platform().ToWindowsPath(KORVAN_TURNS) + ".EXE";
  }
  bool Register(const std::string& program) {
    databank::Store store(platform());
    return demo::RegisterGameProgram(store, program);
  }
  std::string Value(const std::string& databank, const std::string& key) {
    databank::Store store(platform());
    return store.Query(databank, key);
  }
  // The lines of a databank's bytes without the "Korvan path" entry.
  static std::vector<std::string> WithoutGameProgram(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
      std::size_t end = bytes.find("\r\n", begin);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(begin, end - begin);
      if (line.rfind("Korvan path=", 0) != 0) lines.push_back(line);
      begin = end + 2;
    }
    return lines;
  }
  // Every file under the drives, by host path.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(drives_root())) {
      if (!entry.is_regular_file()) continue;
      files[entry.path().string()] =
          ReadFile(platform().ToWindowsPath(entry.path().string()));
    }
    return files;
  }
};

TEST_F(DemoWorldTest, BitmapsDecodeToTheirPixels) {
  demo::Picture picture;
  picture.width = 3;  // rows of 9 bytes, padded to 12
  picture.height = 2;
  picture.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  std::string bytes = demo::EncodeBitmap(picture);
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                 static_cast<int>(bytes.size()), "BMP"));
  ASSERT_EQ(image.size(), QSize(3, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, picture.pixels[y * 3 + x])
          << x << "," << y;
    }
  }
}

TEST_F(DemoWorldTest, EveryTileIs32By32AndTheMapIsWhole) {
  int tiles = 0;
  for (const demo::Source& source : demo::EmbeddedSources()) {
    std::string name(source.name);
    if (name == "world_map") {
      demo::LegendText map = demo::ParseLegendText(source.text, name);
      EXPECT_EQ(map.rows.size(), 48u);
      EXPECT_EQ(map.rows.front().size(), 64u);
      continue;
    }
    demo::Picture tile = demo::DrawTile(source.text, name);
    EXPECT_EQ(tile.width, 32) << name;
    EXPECT_EQ(tile.height, 32) << name;
    ++tiles;
  }
  EXPECT_GE(tiles, 10);
}

TEST_F(DemoWorldTest, MalformedSourcesAreRefusedWithTheirName) {
  const char* sources[] = {
      "x ff0000\n",             // no "--"
      "x ff0000\n--\nxx\nx\n",  // rows of unequal length
      "x ff0000\n--\nxy\n",     // y has no legend line
      "xff0000\n--\nx\n",       // legend line without a blank
      "x red\n--\nx\n",         // not a colour
  };
  for (const char* source : sources) {
    try {
      demo::DrawTile(source, "Broken.txt");
      ADD_FAILURE() << "accepted: " << source;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("Broken.txt"),
                std::string::npos);
    }
  }
}

TEST_F(DemoWorldTest, TheWindowLoadsTheDemoWithoutAComplaint) {
  ASSERT_EQ(Create(), demo::Outcome::kCreated);
  game::Window& window = OpenWindow();
  EXPECT_TRUE(interaction_.messages.empty())
      << (interaction_.messages.empty() ? "" : interaction_.messages[0]);
  EXPECT_EQ(Control<QLineEdit>("yName")->text(), "Ann the human");
  EXPECT_EQ(Control<QScrollBar>("HScroll")->maximum(), 64 - 12);
  EXPECT_EQ(Control<QScrollBar>("VScroll")->maximum(), 48 - 10);
  for (int k = 0; k < 120; ++k) {
    EXPECT_FALSE(window.WorldIcon(k)->pixmap().isNull()) << k;
    EXPECT_EQ(window.WorldIcon(k)->size(), QSize(32, 32)) << k;
  }
  EXPECT_EQ(window.Tag(12 * 5 + 5), "Ann the human in a/the grass");
  // Both forms of "Picture" are in use.
  databank::Store store(platform());
  EXPECT_EQ(store.Query("C:\\Korvan\\Grass.lnd", "Picture"), "Grass.bmp");
  EXPECT_EQ(store.Query("C:\\Korvan\\Snow.lnd", "Picture"),
            "C:\\Korvan\\Art\\Snow.bmp");
  // A new locator keeps swap files on the demo's own drive.
  EXPECT_EQ(store.Query(databank::kLocator, "Temporary path"), demo::kDemoTemp);
  EXPECT_TRUE(store.platform().Stat(demo::kDemoTemp).is_directory);
}

TEST_F(DemoWorldTest, AnExistingWorldIsNeverWrittenOver) {
  ASSERT_EQ(Create(), demo::Outcome::kCreated);
  WriteDatabank(demo::kDemoPlayer, {"World X=40", "Food=1"});
  std::string world = ReadFile(demo::kDemoWorld);
  EXPECT_EQ(Create(), demo::Outcome::kKept);
  EXPECT_EQ(ReadFile(demo::kDemoPlayer), "World X=40\r\nFood=1\r\n");
  EXPECT_EQ(ReadFile(demo::kDemoWorld), world);
}

TEST_F(DemoWorldTest, ANewWorldRegistersKorvanTurnsAsTheGameProgram) {
  ASSERT_EQ(Create(), demo::Outcome::kCreated);
  EXPECT_TRUE(Register(TurnsPath()));
  // The STATUS databank is placed as the registry places it.
  EXPECT_EQ(Value(databank::kLocator, "STATUS"), "C:\\Temp\\STATUS");
  EXPECT_EQ(Value("C:\\Temp\\STATUS", "Korvan path"), TurnsPath());
  EXPECT_FALSE(Register(TurnsPath()));  // once there, it stays
  // Where no program stands, none is registered.
  WriteDatabank("C:\\Temp\\STATUS", {});
  EXPECT_FALSE(Register("C:\\Gone\\korvan-turns.EXE"));
  EXPECT_EQ(Value("C:\\Temp\\STATUS", "Korvan path"), "");
}

TEST_F(DemoWorldTest, AnOlderWorldGainsTheEntryAndNothingElseChanges) {
  const struct {
    const char* registered;  // "Korvan path" before; "" for none
    bool written;
  } cases[] = {
      {"", true},
      {"C:\\Gone\\korvan-turns.EXE", true},  // names no file
      {"C:\\Bin\\korvan.EXE", false},        // another game program
  };
  WriteFile("C:\\Bin\\korvan", "#!/bin/sh\n");
  ASSERT_EQ(Create(), demo::Outcome::kCreated);
  const std::string fresh = root() + "/fresh";
  std::filesystem::copy(drives_root(), fresh,
                        std::filesystem::copy_options::recursive);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.registered);
    std::filesystem::remove_all(drives_root());
    std::filesystem::copy(fresh, drives_root(),
                          std::filesystem::copy_options::recursive);
    // As a window's run leaves a world of an older demo-world.
    WriteDatabank(databank::kLocator,
                  {"Temporary path=C:\\Temp", "Korvan databanks at=C:\\Korvan",
                   "STATUS=C:\\Temp\\STATUS"});
    std::vector<std::string> status = {"Korvan World running=No",
                                       "Korvan World ID=v100"};
    if (*c.registered != '\0') {
      status.push_back(std::string("Korvan path=") + c.registered);
    }
    status.push_back("Pulse=1000");
    WriteDatabank("C:\\Temp\\STATUS", status);
    std::map<std::string, std::string> before = Files();

    EXPECT_EQ(Create(), demo::Outcome::kKept);
    EXPECT_EQ(Register(TurnsPath()), c.written);
    std::map<std::string, std::string> after = Files();
    EXPECT_EQ(Value("C:\\Temp\\STATUS", "Korvan path"),
              c.written ? TurnsPath() : std::string(c.registered));
    // Every other line of STATUS, and every other file, is as it was.
    const std::string status_file = HostFile("C:\\Temp\\STATUS");
    EXPECT_EQ(WithoutGameProgram(after[status_file]),
              WithoutGameProgram(before[status_file]));
    after.erase(status_file);
    before.erase(status_file);
    EXPECT_EQ(after, before);
  }
}

TEST_F(DemoWorldTest, AFolderTheLocatorDoesNotNameIsLeftAlone) {
  WriteDatabank("C:\\Korvan\\Notes", {"Mine=yes"});
  EXPECT_THROW(Create(), std::runtime_error);
  EXPECT_FALSE(FileExists(demo::kDemoWorld));
  EXPECT_FALSE(FileExists(demo::kDemoPlayer));
  EXPECT_EQ(ReadFile("C:\\Korvan\\Notes"), "Mine=yes\r\n");
}

}  // namespace
}  // namespace game_test
