// What the player sees when something is missing or wrong: a message box
// that names the databank or file and the key, and a window that goes on.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "game_fixture.h"
#include "platform/platform_wrapper.h"
#include "text/text.h"

namespace game_test {
namespace {

// Opens the real window over the fixture, then checks the message boxes RecordingInteraction kept
// and that the window can still be used.
class WindowErrorsTest : public GameTest {
 protected:
  void Click(const char* button) {
    // QTest clicks the button, so its handler runs as it would for a user's click.
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
  }
  // The one message shown so far, or a failure.
  std::string OnlyMessage() {
    // A count other than one fails the test, but the first message, or "", is still returned so
    // the caller's checks run.
    EXPECT_EQ(interaction_.messages.size(), 1u);
    return interaction_.messages.empty() ? "" : interaction_.messages[0];
  }
  // The window still draws, scrolls and moves.
  void ExpectUsable() {
    EXPECT_TRUE(window_->isVisible());
    // The "Loading" widget must be hidden again once loading ends, even when it ended with an
    // error.
    EXPECT_FALSE(Control<QWidget>("Loading")->isVisible());
    EXPECT_TRUE(Control<QWidget>("cFrame")->isEnabled());
  }
};

// Messages hold more text than any one check, so checks look for a part of them.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A bad or absent size stops the map's load: one message names the world databank and the key, the
// grid stays empty though "1Land=Grass" is present, and there is nothing to scroll; an empty value
// counts as absent.
TEST_F(WindowErrorsTest, AWorldThatCannotBeLoadedIsShownEmpty) {
  const struct {
    const char* width_line;
    const char* height_line;
    const char* told;
  } cases[] = {
      {"Size=20", "World height=15", "has no \"World width\""},
      {"World width=twenty", "World height=15",
       "\"World width\" as \"twenty\", which is not a whole number"},
      {"World width=300", "World height=15", "a world has 1 to 255 columns"},
      {"World width=20", "World height=257", "a world has 1 to 256 rows"},
      {"World width=20", "World height=", "has no \"World height\""},
  };
  for (const auto& c : cases) {
    WriteFixture();
    WriteDatabank(kWorld, {c.width_line, c.height_line, "1Land=Grass"});
    // Each case opens a new window that tells its problem again, so older messages are dropped
    // first.
    interaction_.messages.clear();
    game::Window& window = OpenWindow();
    std::string told = OnlyMessage();
    EXPECT_TRUE(Has(told, c.told)) << told;
    EXPECT_TRUE(Has(told, kWorld)) << told;
    EXPECT_EQ(window.state().LandGrid.At(1, 0), "") << c.width_line;
    EXPECT_EQ(Control<QScrollBar>("HScroll")->maximum(), 0);
    // The rest of the start goes on: the name box and the side panel.
    EXPECT_EQ(Control<QLineEdit>("yName")->text(), "Ann the human");
    EXPECT_EQ(Control<QLabel>("lFood")->text(), "12");
    // Cell 26 is the player's: the window shows rows of 12 cells, and row 2, column 3 is 2 * 12 +
    // 2; with no land loaded its tag ends after "the ".
    EXPECT_EQ(window.Tag(26), "Ann the human in a/the ");
    ExpectUsable();
  }
}

TEST_F(WindowErrorsTest, AMissingPlayerDatabankIsToldAndNothingIsCreated) {
  WriteFixture();
  WriteDatabank("C:\\Korvan\\People", {"I=C:\\Korvan\\Bob.plr"});
  game::Window& window = OpenWindow();
  std::string told = OnlyMessage();
  EXPECT_TRUE(Has(told, "C:\\Korvan\\Bob.plr does not exist")) << told;
  // The message names both the missing file and the key and databank that named it.
  EXPECT_TRUE(Has(told, "\"I\" in C:\\Korvan\\People")) << told;
  ExpectUsable();
  EXPECT_EQ(Control<QLineEdit>("yName")->text(), "");

  interaction_.messages.clear();
  Click("MoveUp");
  told = OnlyMessage();
  // A move with no player databank is told, with the path in upper case, and must not create the
  // databank.
  EXPECT_TRUE(Has(told, "no player databank C:\\KORVAN\\BOB.PLR")) << told;
  EXPECT_FALSE(FileExists("C:\\Korvan\\Bob.plr"));
  EXPECT_TRUE(window.isVisible());

  interaction_.messages.clear();
  Click("Refresh");
  EXPECT_TRUE(Has(OnlyMessage(), "There is no player databank"));
  // With no player databank the allowance is unknown.
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "?");
}

// With an empty drives folder the only message explains how to set up a world, naming the
// locator's missing entry and the commands to run.
TEST_F(WindowErrorsTest, ADrivesFolderWithoutAWorldIsToldWhatToDoOnce) {
  // A first start: nothing in the drives folder, not even the locator.
  OpenWindow();
  std::string told = OnlyMessage();
  EXPECT_TRUE(Has(told, "No world is set up yet")) << told;
  EXPECT_TRUE(Has(told, "C:\\FileLoc has no entry \"Korvan databanks at\""))
      << told;
  EXPECT_TRUE(Has(told, "run demo-world")) << told;
  EXPECT_TRUE(Has(told, "veq set 'C:\\FileLoc' 'Korvan databanks at'")) << told;
  ExpectUsable();

  // The window goes on without telling more: a redraw and a move find no
  // player, and say only that.
  interaction_.messages.clear();
  Click("Refresh");
  // Later events tell only that the player is missing, not the setup again.
  EXPECT_TRUE(Has(OnlyMessage(), "There is no player databank"));
}

TEST_F(WindowErrorsTest, AMissingPictureLeavesTheCellsBlankAndIsToldOnce) {
  WriteFixture();
  WriteFile("C:\\Korvan\\Grass.bmp", "not a picture at all");
  game::Window& window = OpenWindow();
  std::string told = OnlyMessage();
  // The message names the file and the key and land databank that named it.
  EXPECT_TRUE(Has(told, "C:\\Korvan\\Grass.bmp holds no picture")) << told;
  EXPECT_TRUE(Has(told, "\"Picture\" in C:\\Korvan\\Grass.lnd")) << told;
  // Cells using the refused picture are blank with an empty tag, so a later redraw draws them
  // again; cell 4, row 0 column 5, is Forest and unaffected.
  EXPECT_EQ(window.Tag(0), "");
  EXPECT_EQ(CellColour(0), kBlankColour);
  EXPECT_EQ(CellColour(4), kForestColour);

  // The same problem again is not told again ...
  Click("Refresh");
  // The refusal is kept, so a redraw shows the same blank cells without a second message.
  EXPECT_EQ(interaction_.messages.size(), 1u);
  // ... and a mended picture shows at the next redraw.
  WritePicture("C:\\Korvan\\Grass.bmp", kGrassColour);
  Click("Refresh");
  EXPECT_EQ(interaction_.messages.size(), 1u);
  EXPECT_EQ(window.Tag(0), "Grass");
  EXPECT_EQ(CellColour(0), kGrassColour);
  ExpectUsable();
}

TEST_F(WindowErrorsTest, MissingFixedPicturesLeaveCellsEmpty) {
  WriteFixture();
  platform().Delete("C:\\Korvan\\Blank.bmp");
  platform().Delete("C:\\Korvan\\I.bmp");
  game::Window& window = OpenWindow();
  std::string told = OnlyMessage();
  // One message names both fixed pictures.
  EXPECT_TRUE(Has(told, "C:\\Korvan\\Blank.bmp does not exist")) << told;
  EXPECT_TRUE(Has(told, "C:\\Korvan\\I.bmp does not exist")) << told;
  // Cell 9 is row 0, column 10, the Swamp cell that would show Blank.bmp; with that file gone it
  // has no image at all.
  EXPECT_TRUE(CellColour(9).isValid() == false);  // the Swamp cell
  // The player's cell keeps its tag, so the tooltip still tells.
  EXPECT_EQ(window.Tag(26), "Ann the human in a/the grass");
  ExpectUsable();
}

TEST_F(WindowErrorsTest, AnUnknownMoveAllowanceShowsAQuestionMark) {
  WriteFixture();
  WriteDatabank("C:\\Korvan\\Horse.trv", {"Move=quick"});
  OpenWindow();
  // An allowance that is no number shows "?" and is told once.
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "?");
  std::string told = OnlyMessage();
  EXPECT_TRUE(Has(told, "C:\\Korvan\\Horse.trv")) << told;
  EXPECT_TRUE(Has(told, "\"Move\"")) << told;
  // A move still works and is counted.
  Click("MoveLeft");
  // MoveLeft takes "World Y" from 3 to 2 and writes it, while the label stays "?" and nothing more
  // is told.
  EXPECT_EQ(PlayerValue("World Y"), "2");
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "?");
  EXPECT_EQ(interaction_.messages.size(), 1u);
}

TEST_F(WindowErrorsTest, APositionThatIsNoNumberShowsNoPlayer) {
  WriteFixture();
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=north",
                 "World Y=3", "Food=12", "TravelBy=Horse"});
  game::Window& window = OpenWindow();
  // "World X" is no number, so no cell among the 120 shown has the player's colour, and the
  // location list holds one empty item.
  for (int k = 0; k < 120; ++k) EXPECT_NE(CellColour(k), kPlayerColour) << k;
  ASSERT_EQ(Control<QListWidget>("OnLoc")->count(), 1);
  EXPECT_EQ(Control<QListWidget>("OnLoc")->item(0)->text(), "");
  std::string told = OnlyMessage();
  EXPECT_TRUE(Has(told, "\"World X\" as \"north\"")) << told;
  // A move reads the text as 0 and goes on from there.
  Click("MoveDown");
  // Read as 0, "north" becomes 1 after MoveDown, and the player's cell is then 1 * 12 + 2 = 14.
  EXPECT_EQ(PlayerValue("World X"), "1");
  EXPECT_EQ(window.Tag(14), "Ann the human in a/the grass");
}

TEST_F(WindowErrorsTest, NamesThatCannotBeFileNamesReachNoFile) {
  WriteFixture();
  // Databanks are written where "..\Secret" would lead; the land cell stays blank and the
  // allowance "?", so neither was read.
  WriteDatabank("C:\\Secret.lnd", {"Picture=C:\\Korvan\\Hill.bmp"});
  WriteDatabank("C:\\Secret.trv", {"Move=99"});
  WriteWorld(20, 15, [](int row, int column) {
    return row == 0 && column == 1 ? "..\\Secret" : "Grass";
  });
  WriteDatabank(kPlayer, {"World=C:\\Korvan\\Small.wld", "Side=Human",
                          "World X=2", "World Y=3", "TravelBy=..\\Secret"});
  game::Window& window = OpenWindow();
  EXPECT_EQ(window.Tag(0), "");
  EXPECT_EQ(CellColour(0), kBlankColour);
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "?");
  EXPECT_TRUE(Has(OnlyMessage(), "\"..\\Secret\" cannot be a file name"));
}

TEST_F(WindowErrorsTest, ANameTooLongForAFileLeavesOnlyItsCellBlank) {
  // The host answers "File name too long" for such names; the map and the
  // side panel are drawn all the same, at every redraw.
  WriteFixture();
  const std::string long_name(300, 'x');
  WriteWorld(20, 15, [&](int row, int column) {
    return row == 0 && column == 2 ? long_name : FixtureLand(row, column);
  });
  WriteDatabank(kPlayer,
                {"World=C:\\Korvan\\Small.wld", "Side=Human", "World X=2",
                 "World Y=3", "Food=12", "TravelBy=" + std::string(300, 'y')});
  game::Window& window = OpenWindow();
  // The second pass runs after a Refresh and must match the first, with still only one message, so
  // a redraw does not tell the long name again.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(window.Tag(0), "Grass");
    // Cell 1 is row 0, column 2, the one cell given the long land name.
    EXPECT_EQ(window.Tag(1), "");
    EXPECT_EQ(CellColour(1), kBlankColour);
    EXPECT_EQ(window.Tag(2), "Grass");
    EXPECT_EQ(window.Tag(26), "Ann the human in a/the grass");
    EXPECT_EQ(window.Tag(119), "Grass");  // the last cell
    EXPECT_EQ(Control<QLabel>("lFood")->text(), "12");
    EXPECT_EQ(Control<QLabel>("lMoves")->text(), "?");
    ASSERT_EQ(Control<QListWidget>("OnLoc")->count(), 1);
    EXPECT_EQ(Control<QListWidget>("OnLoc")->item(0)->text(), "Grass");
    std::string told = OnlyMessage();
    EXPECT_TRUE(Has(told, "(300 characters) cannot be a file name")) << told;
    ExpectUsable();
    Click("Refresh");
  }
}

TEST_F(WindowErrorsTest, ALandDatabankThatCannotBeReadLeavesOnlyItsCellsBlank) {
  // Forest.lnd can be neither looked at nor opened, as on a failing disk.
  class FailingStatus final : public platform::PlatformWrapper {
   public:
    using PlatformWrapper::PlatformWrapper;
    platform::FileStatus Stat(const std::string& path) override {
      // Paths are compared upper-cased, so Forest.lnd fails under any spelling.
      if (Has(text::UpperCase(path), "FOREST.LND")) {
        throw platform::Error("cannot read the status of", path,
                              "Input/output error");
      }
      return PlatformWrapper::Stat(path);
    }
    std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                   platform::LockMode mode,
                                                   bool create) override {
      if (Has(text::UpperCase(path), "FOREST.LND")) {
        throw platform::Error("cannot open", path, "Input/output error");
      }
      return PlatformWrapper::OpenLocked(path, mode, create);
    }
  };
  FailingStatus failing(platform());
  WriteFixture();
  // The store and window are built over the failing wrapper by hand, not by OpenWindow, so all
  // their file access goes through it.
  store_ = std::make_unique<databank::Store>(failing);
  window_ = std::make_unique<game::Window>(failing, *store_, hooks_);
  window_->Load();
  EXPECT_EQ(window_->Tag(4), "");  // row 0, column 5: Forest
  EXPECT_EQ(CellColour(4), kBlankColour);
  // Cells 4 and 5 are columns 5 and 6, both Forest; column 7 is Grass again.
  EXPECT_EQ(window_->Tag(5), "");
  EXPECT_EQ(window_->Tag(6), "Grass");
  EXPECT_EQ(window_->Tag(119), "Grass");
  EXPECT_EQ(Control<QLabel>("lMoves")->text(), "4");
  std::string told = OnlyMessage();
  EXPECT_TRUE(Has(told, "The land type \"Forest\" cannot be read")) << told;
  EXPECT_TRUE(Has(told, "Input/output error")) << told;
  // The failure is told as a land type that cannot be read, not as a load that could not finish.
  EXPECT_FALSE(Has(told, "could not finish")) << told;
  ExpectUsable();
  // Window and store go before failing, the local they were built over.
  window_.reset();
  store_.reset();
}

TEST_F(WindowErrorsTest, APictureTooLargeForACellIsToldOnceAndNeverDecoded) {
  // One large picture named by three land types under three spellings.
  WriteFixture();
  WritePicture("C:\\Korvan\\Big.bmp", kHillColour, 1100);
  WriteDatabank("C:\\Korvan\\Grass.lnd", {"Picture=Big.bmp"});
  WriteDatabank("C:\\Korvan\\Forest.lnd", {"Picture=.\\.\\Big.bmp"});
  WriteDatabank("C:\\Korvan\\Hill.lnd", {"Picture=C:\\KORVAN\\big.BMP"});
  game::Window& window = OpenWindow();
  // Scrolling down 5 rows brings row 12 into view: its column 1 is cell (12 - 5) * 12 = 84.
  Control<QScrollBar>("VScroll")->setValue(5);  // Hill in row 12
  Click("Refresh");
  EXPECT_EQ(window.Tag(0), "");
  EXPECT_EQ(CellColour(0), kBlankColour);
  EXPECT_EQ(window.Tag(4), "");
  EXPECT_EQ(window.Tag(84), "");  // row 12, column 1
  EXPECT_EQ(CellColour(84), kBlankColour);
  std::string told = OnlyMessage();
  EXPECT_TRUE(Has(told, "C:\\Korvan\\Big.bmp is 1100 x 1100 pixels")) << told;
  EXPECT_TRUE(Has(told, "1024 x 1024")) << told;
  // Three spellings of one file give one refusal, so its words appear once.
  EXPECT_EQ(told.find("Big.bmp is"), told.rfind("Big.bmp is")) << told;
  // Read once, for its size; what is decoded are the blank and the player.
  EXPECT_EQ(window.pictures().reads(), 3u);
  EXPECT_EQ(window.pictures().decodes(), 2u);
  ExpectUsable();
}

TEST_F(WindowErrorsTest, AFailingStartIsToldAndTheWorldStillLoads) {
  class FailingHooks final : public game::StartupHooks {
   public:
    void AtLoad() override {
      // AtLoad throws platform::Error, while AtUnload below throws a std::runtime_error; both must
      // be told.
      throw platform::Error("The program \"Korvan\" did not start.");
    }
    void AtUnload() override { throw std::runtime_error("disk gone"); }
  };
  FailingHooks failing;
  WriteFixture();
  store_ = std::make_unique<databank::Store>(platform());
  window_ = std::make_unique<game::Window>(platform(), *store_, failing);
  // A failing start is told as a start that could not finish, and the world is loaded all the
  // same.
  window_->Load();
  std::string told = OnlyMessage();
  EXPECT_TRUE(Has(told, "Korvan could not finish starting.")) << told;
  EXPECT_TRUE(Has(told, "did not start")) << told;
  EXPECT_EQ(window_->Tag(0), "Grass");
  // Closing runs the unload; unloaded() is true though AtUnload threw, and its error is the second
  // message.
  window_->close();
  EXPECT_TRUE(window_->unloaded());
  EXPECT_EQ(interaction_.messages.size(), 2u);
  EXPECT_TRUE(Has(interaction_.messages.back(), "disk gone"));
  window_.reset();
}

TEST_F(WindowErrorsTest, AnErrorOfTheStoreEndsOnlyThatEvent) {
  // Reading the player's file fails once armed, as a disk that went away.
  class FailingReads final : public platform::PlatformWrapper {
   public:
    using PlatformWrapper::PlatformWrapper;
    std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                   platform::LockMode mode,
                                                   bool create) override {
      if (armed && Has(text::UpperCase(path), "ANN.PLR")) {
        throw platform::Error("cannot read", path, "Input/output error");
      }
      return PlatformWrapper::OpenLocked(path, mode, create);
    }
    bool armed = false;
  };
  FailingReads failing(platform());
  WriteFixture();
  store_ = std::make_unique<databank::Store>(failing);
  window_ = std::make_unique<game::Window>(failing, *store_, hooks_);
  window_->Load();
  ASSERT_TRUE(interaction_.messages.empty());
  // Armed only after Load, so the start itself reads the player's databank without error.
  failing.armed = true;
  WriteDatabank(kPlayer, {"World X=5"});  // so no cache answers
  Click("Refresh");
  std::string told = OnlyMessage();
  // The failing read ends only that redraw, told as a map that could not be finished.
  EXPECT_TRUE(Has(told, "Korvan could not finish drawing the map.")) << told;
  EXPECT_TRUE(Has(told, "Input/output error")) << told;
  ExpectUsable();
  // The next event fails on its own and is told as a move up, and the window is still usable.
  Click("MoveUp");
  EXPECT_TRUE(Has(interaction_.messages.back(), "moving up")) << told;
  ExpectUsable();
  window_.reset();
  store_.reset();
}

}  // namespace
}  // namespace game_test
