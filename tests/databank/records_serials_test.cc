// Tests of serial lists: numbering, appending, adding and finding serials,
// and the SerialCache.
#include <gtest/gtest.h>

#include <string>

#include "records_fixture.h"

namespace databank {
namespace {

// Uses RecordsTest unchanged.
class SerialsTest : public RecordsTest {};

// Key and value are compared ignoring case and surrounding blanks. An all-blank value counts as no
// value, so "Item2=  " leaves 2 free. The scan stops at the first gap, so Item4 beyond a missing
// Item3 gives 3. "SubItem1" and "Item 1" are not Item1, so they give 1.
TEST_F(SerialsTest, NextFreeSerialIsTheFirstNumberWithoutAValue) {
  struct Case {
    const char* content;
    std::int32_t next;
  } cases[] = {
      {"", 1},
      {"Name=Anna\r\n", 1},
      {"Item1=a\r\nItem2=b\r\nItem3=c\r\nItem4=d\r\nItem5=e\r\n", 6},
      {"Item1=a\r\nItem2=b\r\nItem4=d\r\n", 3},
      {"ITEM1=a\r\n item2 = b\r\n", 3},
      {"Item1=a\r\nItem2=  \r\nItem3=c\r\n", 2},
      {"Item2=b\r\n", 1},
      {"SubItem1=a\r\nItem 1=b\r\n", 1},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    records_.ClearCaches();
    EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), c.next) << c.content;
  }
}

// Leaving every slot empty keeps the answer 1 from standing once the databank is made.
TEST_F(SerialsTest, NextFreeSerialOfAMissingDatabankIsOneAndIsNotCached) {
  EXPECT_EQ(records_.NextFreeSerial("Nobody", "Item"), 1);
  for (const SerialSlot& slot : store_.caches().SerialCache.slots()) {
    EXPECT_TRUE(slot.empty());
  }
}

// The first append to a missing databank creates it with serial 1.
TEST_F(SerialsTest, AppendSerialCreatesTheDatabankWithSerialOne) {
  records_.AppendSerial(kBank, "Item", "Sword");
  EXPECT_EQ(ReadFile(kBankFile), "Item1=Sword\r\n");
}

// Appends go to the end of the file in the order made. The first fills the gap at 3, the next ones
// take 5 and 6, and Item4 is never touched.
TEST_F(SerialsTest, AppendsFillTheGapAndNeverOverwriteTheSerialAboveIt) {
  WriteFile(kBankFile, "Item1=a\r\nItem2=b\r\nItem4=d\r\n");
  records_.AppendSerial(kBank, "Item", "c");
  records_.AppendSerial(kBank, "Item", "e");
  records_.AppendSerial(kBank, "Item", "f");
  EXPECT_EQ(
      ReadFile(kBankFile),
      "Item1=a\r\nItem2=b\r\nItem4=d\r\nItem3=c\r\nItem5=e\r\nItem6=f\r\n");
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 7);
}

// Three appends cost only the three queries of the first scan.
TEST_F(SerialsTest, ARunOfAppendsScansTheListOnce) {
  WriteFile(kBankFile, "Item1=a\r\nItem2=b\r\n");
  StartLog();
  records_.AppendSerial(kBank, "Item", "c");
  records_.AppendSerial(kBank, "Item", "d");
  records_.AppendSerial(kBank, "Item", "e");
  // The scan queries Item1, Item2 and Item3; the later appends take their
  // numbers from the SerialCache.
  EXPECT_EQ(LogLinesWith(" Query [Item"), 3);
  EXPECT_EQ(ReadFile(kBankFile),
            "Item1=a\r\nItem2=b\r\nItem3=c\r\nItem4=d\r\nItem5=e\r\n");
}

// The cached next number (2) is not used after the file changes. The append finds Item2 and takes
// 3.
TEST_F(SerialsTest, AnotherProgramsChangeMakesTheNextAppendScanAgain) {
  records_.AppendSerial(kBank, "Item", "a");
  // Another program adds serial 2 behind the cache's back.
  WriteFile(kBankFile, ReadFile(kBankFile) + "Item2=b\r\n");
  records_.AppendSerial(kBank, "Item", "c");
  EXPECT_EQ(ReadFile(kBankFile), "Item1=a\r\nItem2=b\r\nItem3=c\r\n");
}

// The blank value writes no line and does not advance the cache, so 4 stays free and "d" takes it.
TEST_F(SerialsTest, AnEmptyValueStoresNothingAndLeavesItsNumberFree) {
  WriteFile(kBankFile, "Item1=a\r\nItem2=b\r\n");
  records_.AppendSerial(kBank, "Item", "c");
  records_.AppendSerial(kBank, "Item", "   ");
  EXPECT_EQ(ReadFile(kBankFile), "Item1=a\r\nItem2=b\r\nItem3=c\r\n");
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 4);
  records_.AppendSerial(kBank, "Item", "d");
  EXPECT_EQ(ReadFile(kBankFile),
            "Item1=a\r\nItem2=b\r\nItem3=c\r\nItem4=d\r\n");
}

// The append's slot (index 2, beside the scan's slot 1) is filled, with next number 3, only while
// both caching switches are off.
TEST_F(SerialsTest, CachingSwitchesDecideWhetherAnAppendFillsTheSerialCache) {
  struct Case {
    bool no_caching;
    bool no_write_caching;
    bool filled;
  } cases[] = {
      {false, false, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    WriteFile(kBankFile, "Item1=a\r\n");
    records_.ClearCaches();
    records_.NextFreeSerial(kBank, "Item");  // a scan fills slot 1
    store_.SetNoCaching(c.no_caching);
    store_.SetNoWriteCaching(c.no_write_caching);
    records_.AppendSerial(kBank, "Item", "b");
    const SerialSlot& appended = store_.caches().SerialCache.slots()[2];
    EXPECT_EQ(!appended.empty(), c.filled)
        << c.no_caching << c.no_write_caching;
    if (c.filled) {
      EXPECT_EQ(appended.NextNumber, 3);
    }
    // The switches are reset so that the next case and the next test start with caching on.
    store_.SetNoCaching(false);
    store_.SetNoWriteCaching(false);
  }
}

// The first call scans Item1 and Item2, which is 2 queries.
TEST_F(SerialsTest, SerialCacheAnswersOnlyForTheSameNameAndBaseAsGiven) {
  WriteFile(kBankFile, "Item1=a\r\n");
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 2);
  // Names and bases are compared exactly: another spelling scans anew.
  StartLog();
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 2);
  EXPECT_EQ(LogLinesWith("Query"), 0);
  EXPECT_EQ(records_.NextFreeSerial(kBank, "ITEM"), 2);
  EXPECT_EQ(records_.NextFreeSerial("people", "Item"), 2);
  // "ITEM" and "people" each miss the cache and scan again: 2 + 2 = 4 queries since StartLog.
  EXPECT_EQ(LogLinesWith("Query"), 4);
}

// Unlike lookup, invalidation ignores case and blanks: " item " drops slots by base and "PEOPLE"
// drops them by databank. Either way, the next call queries Item1 and Item2 again.
TEST_F(SerialsTest, InvalidateCachesDropsSerialSlotsByDatabankOrBase) {
  WriteFile(kBankFile, "Item1=a\r\n");
  for (const char* text : {" item ", "PEOPLE"}) {
    records_.NextFreeSerial(kBank, "Item");
    std::string invalidated = text;
    store_.InvalidateCaches(invalidated);
    StartLog();
    EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 2);
    EXPECT_EQ(LogLinesWith(" Query [Item"), 2) << text;
  }
}

// The base is trimmed but the value is written as given. An existing line with the same key is
// removed and the new line is appended at the end. Zero and negative numbers are written as is.
TEST_F(SerialsTest, SimpleAddSerialWritesTheKeyOnceAtTheEnd) {
  struct Case {
    const char* content;
    const char* base;
    const char* value;
    std::int32_t number;
    const char* expected;
  } cases[] = {
      {"", " Item ", " v ", 3, "Item3= v \r\n"},
      {"Item3=old\r\nName=Anna\r\n", "Item", "new", 3,
       "Name=Anna\r\nItem3=new\r\n"},
      {"Name=Anna\r\n", "Pos", "x", -3, "Name=Anna\r\nPos-3=x\r\n"},
      {"Name=Anna\r\n", "Item", "x", 0, "Name=Anna\r\nItem0=x\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    records_.SimpleAddSerial(kBank, c.base, c.value, c.number);
    EXPECT_EQ(ReadFile(kBankFile), c.expected) << c.content;
  }
}

// A serial written past a gap is readable but does not change the first free number.
TEST_F(SerialsTest, SimpleAddSerialPastTheEndLeavesTheFirstFreeNumber) {
  WriteFile(kBankFile, "Item1=a\r\n");
  records_.SimpleAddSerial(kBank, "Item", "z", 7);
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 2);
  EXPECT_EQ(store_.Query(kBank, "Item7"), "z");
}

// The last line whose value matches wins. The key only has to contain the base, so SubItem3 and
// ItemCount count. Base and value are compared ignoring case and blanks, and the key is returned
// trimmed. Lines without '=', partial values, keys without the base, an empty file and a missing
// databank all give "".
TEST_F(SerialsTest, FindSerialGivesTheKeyOfTheLastMatchingLine) {
  struct Case {
    const char* content;
    const char* base;
    const char* value;
    const char* key;
  } cases[] = {
      {"Item1=Sword\r\nItem2=Shield\r\nItem3=Sword\r\n", "Item", "Sword",
       "Item3"},
      {"SubItem3=Axe\r\n", "Item", "Axe", "SubItem3"},
      {"ItemCount=2\r\nName=2\r\n", "Item", "2", "ItemCount"},
      {" item4 = SWORD \r\n", " ITEM ", " sword", "item4"},
      {"Item1 Sword\r\nSword\r\n", "Item", "Sword", ""},
      {"Item1=Sword\r\n", "Item", "Swor", ""},
      {"Name=Sword\r\n", "Item", "Sword", ""},
      {"", "Item", "Sword", ""},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    EXPECT_EQ(records_.FindSerial(kBank, c.base, c.value), c.key) << c.content;
  }
  EXPECT_EQ(records_.FindSerial("Nobody", "Item", "Sword"), "");
}

// The number is read after a leading base, skipping a blank ("Item 7" gives 7). A key without
// digits, one not starting with the base, or no match at all gives 0.
TEST_F(SerialsTest, FindSerialNumberReadsTheNumberAfterTheBase) {
  struct Case {
    const char* content;
    const char* base;
    std::int32_t number;
  } cases[] = {
      {"Item12=Sword\r\n", "Item", 12},   {"Item 7=Sword\r\n", "Item", 7},
      {"ItemCount=Sword\r\n", "Item", 0}, {"SubItem3=Sword\r\n", "Item", 0},
      {"Item=Sword\r\n", "Item", 0},      {"Name=Sword\r\n", "Item", 0},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    EXPECT_EQ(records_.FindSerialNumber(kBank, c.base, "Sword"), c.number)
        << c.content;
  }
}

// Append and SimpleAddSerial log their base and value untrimmed. Axe, appended as serial 2, is
// what the next-to-last line reports. The missing databank logs serial 0 with an empty key.
TEST_F(SerialsTest, LogLinesOfTheSerialOperations) {
  WriteFile(kBankFile, "Item1=Sword\r\n");
  StartLog();
  records_.AppendSerial(kBank, " Item", "Axe ");
  records_.SimpleAddSerial(kBank, " Item", " Bow", 9);
  records_.FindSerial(kBank, "Item", "Axe");
  records_.FindSerial("Nobody", "Item", "Axe");
  const std::vector<std::string> log = LogTexts();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Database People Append serial [ Item] [Axe ]");
  EXPECT_EQ(LogLinesWith("Database People serial 1 SimpleAddSerial [ Item], "
                         "[ Bow]"),
            1);
  EXPECT_EQ(log[log.size() - 2],
            "Database People serial 1 FindSerial ==>> [Item2]");
  EXPECT_EQ(log.back(), "Database Nobody serial 0 FindSerial ==>> []");
}

// With the log off, no log file is created at all.
TEST_F(SerialsTest, NothingIsLoggedWhileTheLogIsOff) {
  records_.AppendSerial(kBank, "Item", "a");
  records_.SimpleAddSerial(kBank, "Item", "b", 5);
  records_.FindSerial(kBank, "Item", "a");
  EXPECT_FALSE(FileExists(kLogFile));
}

}  // namespace
}  // namespace databank
