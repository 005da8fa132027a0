// Set and RemoveEntry: each method with its file, its padded value and its
// four log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace databank_test {
namespace {

using ::testing::ElementsAre;

constexpr char kBank[] = "C:\\Game\\Bank";
constexpr char kStandard[] =
    "Doesn't fit in or is empty (using standard method). ";

struct SetCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* key;
  const char* value;
  const char* after;  // nullptr: no file
  std::string value_after;
  std::string methods;
  int new_file = 0;
  int swap_file = 0;
  int inscribed = 0;
};

class SetTest : public StoreTest {};

TEST_F(SetTest, EachWayThrough) {
  const SetCase cases[] = {
      {"new key", "Name=Anna\r\n", "Food", "5", "Name=Anna\r\nFood=5\r\n", "5",
       "Appending. "},
      {"new databank", nullptr, "Food", "5", "Food=5\r\n", "5", "Appending. "},
      {"appended as given", "A=1\r\n", " Food ", " 5", "A=1\r\n Food = 5\r\n",
       " 5", "Appending. "},
      {"same length", "World X=12\r\n", "World X", "13", "World X=13\r\n", "13",
       "Overwriting existant. Inscribing. ", 0, 0, 1},
      {"shorter", "World X=12\r\n", "World X", "7", "World X=7 \r\n", "7 ",
       "Overwriting existant. Inscribing. String enlarged (to 2 bytes). ", 0, 0,
       2},
      {"blanks around =", "World X = 12\r\n", "World X", "7",
       "World X =7  \r\n", "7  ",
       "Overwriting existant. Inscribing. String enlarged (to 3 bytes). ", 0, 0,
       3},
      {"longer", "A=1\r\nWorld X=12\r\nB=2\r\n", "world x", " 123 ",
       "A=1\r\nB=2\r\nworld x=123\r\n", " 123 ",
       std::string("Overwriting existant. ") + kStandard, 1, 2},
      {"already there", "Name=Anna\r\n", "NAME", "ANNA", "Name=Anna\r\n",
       "ANNA", " Value already recorded. Aborting write."},
      {"two lines, inscribed", "K=1\r\nK=2\r\n", "K", "3", "K=3\r\nK=2\r\n",
       "3", "Overwriting existant. Inscribing. ", 0, 0, 1},
      {"two lines, rewritten", "K=1\r\nx\r\nK=2\r\n", "K", "33",
       "x\r\nK=33\r\n", "33", std::string("Overwriting existant. ") + kStandard,
       1, 2},
      {"removal", " \r\nFood=5\r\n=x\r\nB=\r\nplain\r\nC = 3\r\nFOOD=6\r\n",
       "food", "  ", "plain\r\nC = 3\r\n", "  ",
       std::string("Removing. ") + kStandard, 1, 2},
      {"removal of the last entry", "Food=5\r\n", "Food", "", "", "",
       std::string("Removing. ") + kStandard, 1, 2},
      {"removal from no file", nullptr, "Food", "", nullptr, "",
       std::string("Removing. ") + kStandard},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before != nullptr) WriteFile(kBank, c.before);
    StartLog();
    store().caches().ClearAll();
    store().ForgetParsedCopy(kBank);
    EXPECT_EQ(SetValue(kBank, c.key, c.value), c.value_after);
    if (c.after == nullptr) {
      EXPECT_FALSE(FileExists(kBank));
    } else {
      EXPECT_EQ(ReadFile(kBank), c.after);
    }
    EXPECT_TRUE(platform().ListFolder(kTemp).empty());
    std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 4u);
    log.erase(log.begin(), log.end() - 4);
    EXPECT_THAT(
        log, ElementsAre("Database " + std::string(kBank) + " serial " +
                             std::to_string(c.new_file) + " Set [" + c.key +
                             "], [" + c.value_after + "]",
                         " Methods: " + c.methods,
                         " Swap serial " + std::to_string(c.swap_file) + " Set",
                         " Bytes inscribed " + std::to_string(c.inscribed)));
    if (FileExists(kBank)) std::remove(HostFile(kBank).c_str());
  }
}

TEST_F(SetTest, ARewriteLogsItsSwapBeforeItsOwnLines) {
  WriteFile(kBank, "World X=12\r\n");
  StartLog();
  SetValue(kBank, "World X", "123");
  EXPECT_THAT(
      LogTexts(),
      ElementsAre("Database [C:\\Game\\Bank] ==>> allocated swap "
                  "[C:\\Temp\\DSP.Game.Bank.TMP]",
                  "Database C:\\Game\\Bank serial 1 Set [World X], [123]",
                  std::string(" Methods: Overwriting existant. ") + kStandard,
                  " Swap serial 2 Set", " Bytes inscribed 0"));
}

TEST_F(SetTest, RemoveEntryLogsItselfFirst) {
  WriteFile(kBank, "A=1\r\nB=2\r\n");
  StartLog();
  store().RemoveEntry(kBank, " A ");
  EXPECT_EQ(ReadFile(kBank), "B=2\r\n");
  std::vector<std::string> log = LogTexts();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "Database C:\\Game\\Bank serial 0 RemoveEntry [ A ]");
  EXPECT_EQ(log[2], "Database C:\\Game\\Bank serial 1 Set [ A ], []");
}

TEST_F(SetTest, ARepeatedValueIsAnsweredByTheWriteCacheWithoutReading) {
  WriteFile(kBank, "World X=12\r\n");
  StartLog();
  SetValue(kBank, "World X", "13");
  probe().ResetCounts();
  SetValue(kBank, " World X ", " 13 ");
  EXPECT_EQ(probe().reads, 0);
  EXPECT_EQ(LogTexts().back(),
            "Database C:\\Game\\Bank Set [World X] ==>> DeCached from write "
            "cache [13] value already recorded");
  EXPECT_EQ(store().Query(kBank, "World X"), "13");
  EXPECT_EQ(LogTexts().back(),
            "Database C:\\Game\\Bank Query [World X] ==>> DeCached from write "
            "cache [13]");
}

// What a power cut tore of an append is no entry, and the next write cuts it
// off instead of ending it with CR LF and so making it one.
TEST_F(SetTest, ATornAppendIsNotReadAndIsCutOffByTheNextWrite) {
  std::string whole = "Name=Anna\r\n";
  const std::string pad = "Pad=" + std::string(40, 'x') + "\r\n";
  // Whole lines up to some 20 to 70 bytes before the first page boundary.
  while (whole.size() + pad.size() < 4096 - 20) whole += pad;
  const struct {
    const char* name;
    std::string torn;
  } cases[] = {
      {"cut at a page boundary",
       "Fresh=" + std::string(4096 - whole.size() - 6, 'f')},
      {"a length kept without its bytes", std::string(30, '\0')},
      {"a block kept without the one before",
       "Fresh=" + std::string(7, '\0') + "fresh\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(kBank, whole + c.torn);
    store().caches().ClearAll();
    EXPECT_EQ(store().Query(kBank, "Fresh"), "");
    EXPECT_EQ(store().Query(kBank, "Name"), "Anna");
    SetValue(kBank, "Next", "1");
    EXPECT_EQ(ReadFile(kBank), whole + "Next=1\r\n");
  }
}

// A last line that a person left without its line end (where a power cut
// could not have cut it) is an entry; the next append ends it, by a rewrite
// that puts the line end and the new entry in place at once.
TEST_F(SetTest, APersonsLastLineIsReadAndEndedByTheNextAppend) {
  WriteFile(kBank, "Name=Anna\r\nFood=5");
  EXPECT_EQ(store().Query(kBank, "Food"), "5");
  SetValue(kBank, "Moved", "1");
  EXPECT_EQ(ReadFile(kBank), "Name=Anna\r\nFood=5\r\nMoved=1\r\n");
  EXPECT_EQ(store().Query(kBank, "Food"), "5");
}

// The bytes of an in-place write that change go in one write, and only
// within one disk sector: a change across two goes the standard method's
// way, so that no crash leaves part of the new value beside the old.
TEST_F(SetTest, AnInPlaceChangeIsOneWriteWithinOneSector) {
  // 504 bytes: after them, the value's changed bytes "tan-grap" take the
  // bytes 508 to 515, across the sector boundary at 512.
  const std::string head = std::string(502, 'h') + "\r\n";
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"within a sector", "Pie=red-apple-pie\r\n" + head,
       "Pie=tan-grape-pie\r\n" + head},
      {"across a sector boundary", head + "Pie=red-apple-pie\r\n",
       head + "Pie=tan-grape-pie\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(kBank, c.before);
    store().caches().ClearAll();
    std::vector<std::string> writes;
    probe().before_append = [&](const std::string&, const std::string& bytes) {
      writes.push_back(bytes);
    };
    SetValue(kBank, "Pie", "tan-grape-pie");
    probe().before_append = nullptr;
    EXPECT_EQ(ReadFile(kBank), c.after);
    // One write of the changed bytes "tan-grap", or the rewrite's content.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], c.before.starts_with("Pie") ? "tan-grap" : c.after);
  }
}

TEST_F(SetTest, NothingHappensForEmptyNamesKeysAndFolders) {
  StartLog();
  for (const char* name : {"", "  ", "C:\\Game\\"}) {
    EXPECT_EQ(SetValue(name, "Key", "1"), "1");
  }
  SetValue(kBank, "  ", "1");
  EXPECT_FALSE(FileExists(kBank));
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(SetTest, SameValueAndKeyTwiceWritesOnce) {
  WriteFile(kBank, "World X=12\r\n");
  Initialise();
  SetValue(kBank, "World X", "7");
  SetValue(kBank, "World X", "7");
  EXPECT_EQ(ReadFile(kBank), "World X=7 \r\n");
}

// The check that the example gives: two writes in one second, then
// the value read back under two spellings of the name and the key.
TEST_F(SetTest, TwoWritesInOneSecondReadBackUnderAnySpelling) {
  Initialise();
  EXPECT_EQ(SetValue("C:\\A.plr", "World X", "12"), "12");
  EXPECT_EQ(SetValue("C:\\A.plr", "World X", "7"), "7 ");
  EXPECT_EQ(store().Query("C:\\A.plr", "World X"), "7");
  EXPECT_EQ(store().Query("c:\\a.PLR", "world x"), "7");
  EXPECT_EQ(ReadFile("C:\\A.plr"), "World X=7 \r\n");
}

}  // namespace
}  // namespace databank_test
