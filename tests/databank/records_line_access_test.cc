// Tests of search by value, access by line number and the line caches.
#include <gtest/gtest.h>

#include <string>

#include "records_fixture.h"

namespace databank {
namespace {

class LineAccessTest : public RecordsTest {
 protected:
  static constexpr const char* kThree = "a=1\r\nb=2\r\nc=3\r\n";
};

// Line numbers start at 1 and count every line, entries or not. A line without an entry, or a
// number outside the range from 1 to the line count, gives an empty entry. Keys and values are
// trimmed and split at the first "=", bare LF line ends are accepted, and a last line without an
// end still counts.
TEST_F(LineAccessTest, QueryByLineNumberGivesTheEntryOnThatLine) {
  struct Case {
    const char* content;
    std::int32_t line;
    DatabankEntry entry;
  } cases[] = {
      {kThree, 1, {"a", "1"}},
      {kThree, 2, {"b", "2"}},
      {kThree, 3, {"c", "3"}},
      {kThree, 4, {}},
      {kThree, 0, {}},
      {kThree, -1, {}},
      {"a=1\r\nno entry\r\nc=3\r\n", 2, {}},
      {"a=1\r\nno entry\r\nc=3\r\n", 3, {"c", "3"}},
      {"\r\n World X = 12 \r\n", 2, {"World X", "12"}},
      {"a=b=c\r\n", 1, {"a", "b=c"}},
      {"a=1\nb=2", 2, {"b", "2"}},
      {"", 1, {}},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    EXPECT_EQ(records_.QueryByLineNumber(kBank, c.line), c.entry)
        << c.content << " line " << c.line;
  }
  // A missing databank, a name ending in a backslash and an empty name all give an empty entry.
  EXPECT_EQ(records_.QueryByLineNumber("Nobody", 1), DatabankEntry{});
  EXPECT_EQ(records_.QueryByLineNumber("Maps\\", 1), DatabankEntry{});
  EXPECT_EQ(records_.QueryByLineNumber("", 1), DatabankEntry{});
}

// A blank line in the middle counts but an empty last line does not, so "a=1\r\nb=2\r\n\r\n" gives
// 2. A last line without CR LF does count.
TEST_F(LineAccessTest, NumberOfLinesCountsEveryLineButALastEmptyOne) {
  struct Case {
    const char* content;
    std::int32_t lines;
  } cases[] = {
      {kThree, 3},
      {"a=1\r\n\r\nno entry\r\n", 3},
      {"a=1\r\nb=2\r\n\r\n", 2},
      {"a=1\r\nb=2", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    EXPECT_EQ(records_.NumberOfLines(kBank), c.lines) << c.content;
  }
  EXPECT_EQ(records_.NumberOfLines("Nobody"), 0);
}

TEST_F(LineAccessTest, LinesOneToNumberOfLinesGiveEveryEntryInFileOrder) {
  WriteFile(kBankFile, "Name=Anna\r\nFood=12\r\nWorld X=3\r\nWorld Y=4\r\n");
  std::string walked;
  for (std::int32_t n = 1; n <= records_.NumberOfLines(kBank); ++n) {
    DatabankEntry entry = records_.QueryByLineNumber(kBank, n);
    walked += entry.Key + "=" + entry.Value + ";";
  }
  EXPECT_EQ(walked, "Name=Anna;Food=12;World X=3;World Y=4;");
}

TEST_F(LineAccessTest, RepeatedQuestionsOfAnUnchangedFileComeFromTheCaches) {
  WriteFile(kBankFile, kThree);
  StartLog();
  records_.QueryByLineNumber(kBank, 2);
  records_.QueryByLineNumber(kBank, 2);
  records_.QueryByLineNumber(kBank, 9);
  records_.QueryByLineNumber(kBank, 9);
  records_.NumberOfLines(kBank);  // recorded by the read past the end
  const std::vector<std::string> expected = {
      "Database People serial 1 QueryByLineNumber [2] ==>> [b=2]",
      "Database People Query by linenumber [2] ==>> DeCached [b = 2]",
      "Database People serial 1 QueryByLineNumber [9] ==>> [=]",
      "Database People Query by linenumber [9] ==>> DeCached [ = ]",
  };
  EXPECT_EQ(LogTexts(), expected);
  EXPECT_EQ(records_.NumberOfLines(kBank), 3);
}

// A change in the file refreshes both the line cache and the count cache.
TEST_F(LineAccessTest, AChangedFileIsReadAgain) {
  WriteFile(kBankFile, kThree);
  EXPECT_EQ(records_.QueryByLineNumber(kBank, 1), (DatabankEntry{"a", "1"}));
  EXPECT_EQ(records_.NumberOfLines(kBank), 3);
  WriteFile(kBankFile, "z=26\r\n" + std::string(kThree));
  EXPECT_EQ(records_.QueryByLineNumber(kBank, 1), (DatabankEntry{"z", "26"}));
  EXPECT_EQ(records_.NumberOfLines(kBank), 4);
}

TEST_F(LineAccessTest, BothCountsAgreeForAFileWhoseLastLineIsEmpty) {
  WriteFile(kBankFile, "a=1\r\nb=2\r\n\r\n");
  // Reading past the end records the file's number of lines; NumberOfLines
  // gives the same number whether it is recorded or counted.
  EXPECT_EQ(records_.QueryByLineNumber(kBank, 7), DatabankEntry{});
  EXPECT_EQ(records_.NumberOfLines(kBank), 2);
  records_.ClearCaches();
  EXPECT_EQ(records_.NumberOfLines(kBank), 2);
}

// The second call is answered from the count cache and writes no log line, so the log holds
// exactly the one line.
TEST_F(LineAccessTest, NumberOfLinesLogsWithoutABlankBeforeTheText) {
  WriteFile(kBankFile, kThree);
  StartLog();
  records_.NumberOfLines(kBank);
  records_.NumberOfLines(kBank);
  const std::vector<std::string> expected = {
      "Database People serial 1(number of lines) ==>> [3]"};
  EXPECT_EQ(LogTexts(), expected);
}

// FindEntry is called after the log has been checked, so whether it writes a log line is not
// tested here.
TEST_F(LineAccessTest, AnEmptyFileGivesNothingAndLogsNothing) {
  WriteFile(kBankFile, "");
  StartLog();
  EXPECT_EQ(records_.NumberOfLines(kBank), 0);
  EXPECT_EQ(records_.QueryByLineNumber(kBank, 1), DatabankEntry{});
  EXPECT_EQ(LogTexts(), std::vector<std::string>{});
  EXPECT_EQ(records_.FindEntry(kBank, "x"), "");
}

TEST_F(LineAccessTest, NoCachingReadsTheFileEveryTimeAndFillsNoSlot) {
  WriteFile(kBankFile, kThree);
  // With caching off, every call reads the file and logs its serial, and no line-cache slot is
  // filled.
  store_.SetNoCaching(true);
  StartLog();
  records_.QueryByLineNumber(kBank, 2);
  records_.QueryByLineNumber(kBank, 2);
  records_.NumberOfLines(kBank);
  records_.NumberOfLines(kBank);
  EXPECT_EQ(LogLinesWith(" serial 1 QueryByLineNumber [2]"), 2);
  EXPECT_EQ(LogLinesWith("(number of lines)"), 2);
  for (const LineSlot& slot : store_.caches().LineCache.slots()) {
    EXPECT_TRUE(slot.empty());
  }
}

// The text is trimmed and matched against values without regard to case, and the key of the last
// matching line is returned. "ord" is found in "Sword" and " Longsword ", so the answer is Spare.
// The ord line's value "none" does not contain it, and "no entry ord" is not an entry. Empty or
// blank text gives an empty key.
TEST_F(LineAccessTest, FindEntryGivesTheKeyOfTheLastValueThatContainsTheText) {
  const char* content =
      "Weapon=Sword\r\nShield=Wooden\r\nSpare= Longsword \r\nord=none\r\n"
      "no entry ord\r\n";
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"ord", "Spare"},   {" ORD ", "Spare"}, {"Sword", "Spare"},
      {"Wood", "Shield"}, {"Axe", ""},        {"", ""},
      {"   ", ""},
  };
  WriteFile(kBankFile, content);
  for (const Case& c : cases) {
    EXPECT_EQ(records_.FindEntry(kBank, c.text), c.key) << c.text;
  }
  EXPECT_EQ(records_.FindEntry("Nobody", "ord"), "");
}

// The log keeps the text untrimmed. Serial 0 appears both for the missing databank and for the
// empty text, where no file number was shown.
TEST_F(LineAccessTest, FindEntryLogsTheTextAsGiven) {
  WriteFile(kBankFile, "Weapon=Sword\r\n");
  StartLog();
  records_.FindEntry(kBank, " ord ");
  records_.FindEntry("Nobody", "ord");
  records_.FindEntry(kBank, "");
  const std::vector<std::string> expected = {
      "Database People serial 1 FindEntry [ ord ] ==>> [Weapon]",
      "Database Nobody serial 0 FindEntry [ord] ==>> []",
      "Database People serial 0 FindEntry [] ==>> []",
  };
  EXPECT_EQ(LogTexts(), expected);
}

TEST_F(LineAccessTest, ClearCachesEmptiesAllFiveCachesAndTheirCounters) {
  WriteFile(kBankFile, "Item1=a\r\n");
  store_.Query(kBank, "Item1");
  std::string value = "b";
  store_.Set(kBank, "Food", value);
  records_.NextFreeSerial(kBank, "Item");
  records_.QueryByLineNumber(kBank, 5);  // fills the line count too
  Caches& caches = store_.caches();
  // Checking this first makes sure the count cache really held something before it is cleared.
  ASSERT_NE(caches.LineCountCache.counter(), 0);

  // The read, write and serial caches were filled by Query, Set and NextFreeSerial, and the line
  // and count caches by the read past the end. All five must come back with empty slots and a
  // counter of 0.
  records_.ClearCaches();
  auto all_empty = [](const auto& cache) {
    for (const auto& slot : cache.slots()) {
      if (!slot.empty()) return false;
    }
    return cache.counter() == 0;
  };
  EXPECT_TRUE(all_empty(caches.ReadCache));
  EXPECT_TRUE(all_empty(caches.WriteCache));
  EXPECT_TRUE(all_empty(caches.SerialCache));
  EXPECT_TRUE(all_empty(caches.LineCache));
  EXPECT_TRUE(all_empty(caches.LineCountCache));
  // The next fill goes to slot 1 again.
  records_.QueryByLineNumber(kBank, 1);
  EXPECT_FALSE(caches.LineCache.slots()[1].empty());
}

TEST_F(LineAccessTest, InvalidateCachesReachesTheLineCaches) {
  WriteFile(kBankFile, kThree);
  records_.QueryByLineNumber(kBank, 2);
  records_.NumberOfLines(kBank);
  // The name is lowercase and is passed as a non-const reference. The invalidation still reaches
  // the line caches of People.
  std::string name = "people";
  store_.InvalidateCaches(name);
  StartLog();
  records_.QueryByLineNumber(kBank, 2);
  records_.NumberOfLines(kBank);
  EXPECT_EQ(LogLinesWith("DeCached"), 0);
  // Neither call is DeCached after the invalidation; the line count is counted again and logged
  // once.
  EXPECT_EQ(LogLinesWith("(number of lines)"), 1);
}

}  // namespace
}  // namespace databank
