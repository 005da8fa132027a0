// Finding the game's databanks, the world's size, the grid and the name box.
#include "game/world_loader.h"

#include <cctype>

#include "game_fixture.h"
#include "text/text.h"

namespace game_test {
namespace {

class WorldLoaderTest : public GameTest {
 protected:
  // Members are initialised in declaration order, so store and state must be declared before
  // loader, which takes references to both.
  WorldLoaderTest() : store(platform()), loader(store, state) {}

  // Reads the world's size through a fresh store (the file may change
  // within a second and keep its length), or the error's message.
  std::string SizeOrMessage() {
    databank::Store fresh(platform());
    // The fresh loader shares state, so it uses the paths that the fixture's loader located.
    game::WorldLoader fresh_loader(fresh, state);
    try {
      game::WorldSize size = fresh_loader.ReadWorldSize();
      return text::Decimal(size.width) + "x" + text::Decimal(size.height);
    } catch (const platform::Error& error) {
      // Only platform::Error is turned into text; any other exception fails the test.
      return error.what();
    }
  }

  databank::Store store;
  game::ClientState state;
  game::WorldLoader loader;
};

TEST_F(WorldLoaderTest, LocatesTheDatabanksThroughTheirKeys) {
  WriteFixture();
  loader.LocateDatabanks();
  EXPECT_EQ(state.DatabankRoot, kRoot);
  EXPECT_EQ(state.PlayerDatabank, kPlayer);
  EXPECT_EQ(state.WorldDatabank, kWorld);
  EXPECT_EQ(loader.PlayerDatabankProblem(), "");
}

TEST_F(WorldLoaderTest, FillsEachCellFromItsNumberedKey) {
  WriteFixture();
  // Cells come from keys numbered row * width + column. With a width of 20, row 0 column 1 is key
  // 1, row 1 column 1 is key 21, and row 14 column 20 is key 300.
  WriteWorld(20, 15, [](int row, int column) {
    return "L" + text::Decimal(row) + "-" + text::Decimal(column);
  });
  loader.LocateDatabanks();
  game::WorldSize size = loader.ReadWorldSize();
  ASSERT_EQ(size.width, 20);
  ASSERT_EQ(size.height, 15);
  // Every row from 0 to height - 1 is loaded.
  for (int row = 0; row < size.height; ++row) loader.LoadRow(size, row);
  EXPECT_EQ(state.LandGrid.At(1, 0), "L0-1");      // key 1Land
  EXPECT_EQ(state.LandGrid.At(1, 1), "L1-1");      // key 21Land
  EXPECT_EQ(state.LandGrid.At(20, 14), "L14-20");  // key 300Land
  EXPECT_EQ(state.LandGrid.At(0, 0), "");          // column 0 is never used
  // Column 21 is past the width of 20, and row 15 is past the height of 15.
  EXPECT_EQ(state.LandGrid.At(21, 0), "");
  EXPECT_EQ(state.LandGrid.At(1, 15), "");
}

TEST_F(WorldLoaderTest, RefusesASizeThatIsAbsentNotWholeOrTooLarge) {
  WriteFixture();
  loader.LocateDatabanks();
  struct Case {
    const char* width;
    const char* height;
    const char* expected;  // a size, or a part of the message
  };
  // Widths run from 1 to 255 and heights from 1 to 256. Surrounding spaces are trimmed, but
  // fractions, trailing words and negative values are refused.
  const Case cases[] = {
      {"255", "256", "255x256"},
      {" 12 ", "10", "12x10"},
      {nullptr, "10", "has no \"World width\""},
      {"abc", "10", "gives \"World width\" as \"abc\", which is not a whole"},
      {"12.5", "10", "\"World width\" as \"12.5\", which is not a whole"},
      {"12 wide", "10", "not a whole number"},
      {"256", "10", "a world has 1 to 255 columns"},
      {"12", "257", "a world has 1 to 256 rows"},
      {"12", "0", "a world has 1 to 256 rows"},
      {"-3", "10", "a world has 1 to 255 columns"},
      {"12", nullptr, "has no \"World height\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    if (c.width) lines.push_back(std::string("World width=") + c.width);
    if (c.height) lines.push_back(std::string("World height=") + c.height);
    // The world databank is rewritten for each case, and a missing value is left out entirely.
    WriteDatabank(kWorld, lines);
    std::string answer = SizeOrMessage();
    EXPECT_NE(answer.find(c.expected), std::string::npos)
        << "width " << (c.width ? c.width : "absent") << ", height "
        << (c.height ? c.height : "absent") << ": " << answer;
    // An expected text that starts with a digit is a size such as "12x10". Any other expected text
    // is part of an error message, and that message must also name the world databank.
    bool refused = !std::isdigit(static_cast<unsigned char>(c.expected[0]));
    if (refused) {  // every refusal names the world databank
      EXPECT_NE(answer.find(kWorld), std::string::npos) << answer;
    }
  }
}

TEST_F(WorldLoaderTest, NamesAMissingWorldDatabank) {
  WriteFixture();
  // The player's World key points to a file that was never written.
  WriteDatabank(kPlayer, {"World=C:\\Korvan\\Gone.wld"});
  loader.LocateDatabanks();
  EXPECT_NE(SizeOrMessage().find(
                "The world databank C:\\Korvan\\Gone.wld does not exist"),
            std::string::npos);
}

TEST_F(WorldLoaderTest, NameBoxUsesTheListedFileNameAndTheSideInLowerCase) {
  WriteFixture();
  loader.LocateDatabanks();
  state.PlayerDatabank = "C:\\KORVAN\\ANN.PLR";  // the file is Ann.plr
  EXPECT_EQ(loader.NameBoxText(), "Ann the human");
  WriteDatabank(kPlayer, {"World=C:\\Korvan\\Small.wld"});
  // Without Side the text keeps the trailing space after "the".
  EXPECT_EQ(loader.NameBoxText(), "Ann the ");
}

TEST_F(WorldLoaderTest, AWorldMadeOnWindowsFindsItsPlayerNamedInUtf8) {
  WriteFixture();
  // The databank names the player in Windows-1252; the share's file is
  // named in UTF-8, as Linux shows it.
  WriteDatabank("C:\\Korvan\\People", {"I=C:\\Korvan\\Bj\xF6rn.plr"});
  WriteDatabank("C:\\Korvan\\Bj\xC3\xB6rn.plr",
                {"World=C:\\Korvan\\Small.wld", "Side=Human"});
  loader.LocateDatabanks();
  // The stored path keeps the bytes exactly as People gives them, yet the file is still found and
  // no problem is reported.
  EXPECT_EQ(state.PlayerDatabank, "C:\\Korvan\\Bj\xF6rn.plr");
  EXPECT_EQ(loader.PlayerDatabankProblem(), "");
  EXPECT_EQ(loader.NameBoxText(), "Bj\xF6rn the human");
  // The upper-cased path must still give the same name box text.
  state.PlayerDatabank = "C:\\KORVAN\\BJ\xD6RN.PLR";
  EXPECT_EQ(loader.NameBoxText(), "Bj\xF6rn the human");
}

// Three broken links are each tested after a fresh WriteFixture: FileLoc without the root key,
// People without the "I" key, and "I" naming Bob.plr, which does not exist.
TEST_F(WorldLoaderTest, TellsWhichLinkToThePlayerIsMissing) {
  WriteFixture();
  WriteDatabank("C:\\FileLoc", {"Temporary path=C:\\Temp"});
  loader.LocateDatabanks();
  EXPECT_NE(loader.PlayerDatabankProblem().find(
                "C:\\FileLoc has no entry \"Korvan databanks at\""),
            std::string::npos);

  WriteFixture();
  WriteDatabank("C:\\Korvan\\People", {"You=C:\\Korvan\\Ann.plr"});
  loader.LocateDatabanks();
  EXPECT_NE(loader.PlayerDatabankProblem().find(
                "C:\\Korvan\\People names no player (key \"I\")"),
            std::string::npos);

  WriteFixture();
  WriteDatabank("C:\\Korvan\\People", {"I=C:\\Korvan\\Bob.plr"});
  loader.LocateDatabanks();
  EXPECT_NE(loader.PlayerDatabankProblem().find(
                "The player databank C:\\Korvan\\Bob.plr does not exist"),
            std::string::npos);
  // With no player file to read, the name box cannot be built and NameBoxText throws.
  EXPECT_THROW(loader.NameBoxText(), platform::Error);
}

}  // namespace
}  // namespace game_test
