// Tests of serial removal: RemoveSerial and RemoveSerialNumber keep a list
// dense; RemoveAllSerials rewrites the databank through a swap file.
#include <gtest/gtest.h>

#include <string>

#include "records_fixture.h"

namespace databank {
namespace {

// Adds to RecordsTest a five-serial databank text that several tests use as a full, dense list.
class RemovalTest : public RecordsTest {
 protected:
  // Items 1 to 5 hold a to e. Name is not part of the list. ItemCount starts with the base but
  // carries no number, so it is not a serial either.
  static constexpr const char* kFive =
      "Name=Anna\r\nItem1=a\r\nItem2=b\r\nItem3=c\r\nItem4=d\r\nItem5=e\r\n"
      "ItemCount=5\r\n";
};

// "B" matches Item2's "b" regardless of case. The last serial's value, e, moves into slot 2 and
// Item5 goes, so serials 1 to 4 read a, e, c, d.
TEST_F(RemovalTest, RemovingSerialTwoOfFiveMovesTheLastIntoItsPlace) {
  WriteFile(kBankFile, kFive);
  records_.RemoveSerial(kBank, "Item", "B");
  // Four serials remain, so the first free number drops from 6 to 5.
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 5);
  const char* expected[] = {"a", "e", "c", "d"};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(store_.Query(kBank, "Item" + std::to_string(n)), expected[n - 1]);
  }
  // The removal leaves ItemCount unchanged, because that key is not counted as a serial.
  EXPECT_EQ(store_.Query(kBank, "ItemCount"), "5");
  EXPECT_EQ(store_.Query(kBank, "Name"), "Anna");
}

// In the first case the only serial goes and the file is empty. In the second, c was the last
// serial, so it is simply dropped. In the third, " A " matches Item1's "a" ignoring blanks and
// case; Item3's c is written in Item1's place and Item3 goes.
TEST_F(RemovalTest, RemoveSerialRemovesTheSerialThatHoldsTheValue) {
  struct Case {
    const char* content;
    const char* value;
    const char* expected;
  } cases[] = {
      {"Item1=a\r\n", "a", ""},
      {"Item1=a\r\nItem2=b\r\nItem3=c\r\n", "c", "Item1=a\r\nItem2=b\r\n"},
      {"Item1=a\r\nItem2=b\r\nItem3=c\r\n", " A ", "Item1=c\r\nItem2=b\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    // Each case writes a fresh file behind the records object, so its caches are cleared to make
    // every case start from a scan.
    records_.ClearCaches();
    records_.RemoveSerial(kBank, "Item", c.value);
    EXPECT_EQ(ReadFile(kBankFile), c.expected) << c.content << c.value;
  }
}

// A value counts only if it is held by a numbered key of this base, within the dense run from 1.
// The run ends at Item2 when Item3 is missing, and it is empty when Item1 is missing. The file
// must stay byte for byte the same.
TEST_F(RemovalTest, RemoveSerialChangesNothingWithoutASerialOfTheList) {
  struct Case {
    const char* content;
    const char* value;
  } cases[] = {
      {"Item1=a\r\nItem2=b\r\nItem3=c\r\n", "z"},      // no line holds it
      {"Item1=a\r\n", "z"},                            // one serial, not it
      {"Item1=a\r\nItem2=b\r\nItemCount=5\r\n", "5"},  // not a serial
      {"Item1=a\r\nItem2=b\r\nSubItem1=x\r\n", "x"},   // not of this list
      {"Item1=a\r\nItem2=b\r\nItem4=d\r\n", "d"},      // above the gap
      {"Item2=b\r\n", "b"},                            // the list is empty
      {"", "b"},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    records_.ClearCaches();
    records_.RemoveSerial(kBank, "Item", c.value);
    EXPECT_EQ(ReadFile(kBankFile), c.content) << c.content << c.value;
  }
  // A removal from a missing databank does not create it.
  records_.RemoveSerial("Nobody", "Item", "a");
  EXPECT_FALSE(FileExists("C:\\Program\\Nobody"));
}

// The number names the serial directly; the last serial of the dense run fills its slot.
TEST_F(RemovalTest, RemoveSerialNumberKeepsTheListDense) {
  struct Case {
    const char* content;
    std::int32_t number;
    const char* expected;
  } cases[] = {
      {"Item1=a\r\n", 1, ""},
      {"Item1=a\r\nItem2=b\r\nItem3=c\r\n", 3, "Item1=a\r\nItem2=b\r\n"},
      {"Item1=a\r\nItem2=b\r\nItem3=c\r\n", 2, "Item1=a\r\nItem2=c\r\n"},
      // The serial above the gap is neither counted nor moved.
      {"Item1=a\r\nItem2=b\r\nItem3=c\r\nItem5=e\r\n", 1,
       "Item1=c\r\nItem2=b\r\nItem5=e\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    records_.ClearCaches();
    records_.RemoveSerialNumber(kBank, "Item", c.number);
    EXPECT_EQ(ReadFile(kBankFile), c.expected) << c.content << c.number;
  }
}

// Zero, negative numbers, numbers past the five serials, and the int32 extremes all leave the file
// byte for byte unchanged.
TEST_F(RemovalTest, RemoveSerialNumberOutsideTheListChangesNothing) {
  for (std::int32_t number : {0, -1, 6, 7, INT32_MIN, INT32_MAX}) {
    WriteFile(kBankFile, kFive);
    records_.RemoveSerialNumber(kBank, "Item", number);
    EXPECT_EQ(ReadFile(kBankFile), kFive) << number;
  }
  // With a single serial, number 2 is already outside the list.
  WriteFile(kBankFile, "Item1=a\r\n");
  records_.RemoveSerialNumber(kBank, "Item", 2);
  EXPECT_EQ(ReadFile(kBankFile), "Item1=a\r\n");
}

// The base " item " is trimmed and then matched, ignoring case, anywhere in a key. So Item1, "
// ITEM2 ", ItemCount and SubItem7 all go. The line without '=' stays. "=Item" has an empty key and
// stays. "Last=Item" holds the base only in its value and stays.
TEST_F(RemovalTest, RemoveAllSerialsDropsEveryKeyThatContainsTheBase) {
  WriteFile(kBankFile,
            "Name=Anna\r\nItem1=a\r\nno entry here\r\n ITEM2 = b\r\n"
            "ItemCount=2\r\nSubItem7=x\r\n=Item\r\nLast=Item\r\n");
  records_.RemoveAllSerials(kBank, " item ");
  EXPECT_EQ(ReadFile(kBankFile),
            "Name=Anna\r\nno entry here\r\n=Item\r\nLast=Item\r\n");
  // The swap file used for the rewrite is gone once the call returns.
  EXPECT_TRUE(platform().ListFolder("C:\\Temp").empty());
}

// The databank is rewritten even when no key matches. A last line that lacked CR LF comes back
// with one, and an empty file stays empty.
TEST_F(RemovalTest, RemoveAllSerialsRewritesTheSameLinesWhenNothingMatches) {
  struct Case {
    const char* content;
    const char* expected;
  } cases[] = {
      {"Name=Anna\r\nplain\r\n", "Name=Anna\r\nplain\r\n"},
      {"Name=Anna\r\nplain", "Name=Anna\r\nplain\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    records_.RemoveAllSerials(kBank, "Item");
    EXPECT_EQ(ReadFile(kBankFile), c.expected) << c.content;
  }
}

// An empty or all-blank base is refused before anything is written, and not even a log line is
// made.
TEST_F(RemovalTest, RemoveAllSerialsRefusesAnEmptyBase) {
  WriteFile(kBankFile, kFive);
  StartLog();
  for (const char* base : {"", "   "}) {
    records_.RemoveAllSerials(kBank, base);
    EXPECT_EQ(ReadFile(kBankFile), kFive);
  }
  EXPECT_EQ(LogLinesWith("RemoveAllSerials"), 0);
}

// The missing databank gets an allocation line and a NOT FOUND line, but no swap serial line, so
// the two calls log 3 + 2 = 5 lines.
TEST_F(RemovalTest, RemoveAllSerialsLogsItsFilesAndAMissingDatabank) {
  WriteFile(kBankFile, kFive);
  StartLog();
  records_.RemoveAllSerials(kBank, "Item");
  records_.RemoveAllSerials("Nobody", "Item");
  // Each call allocates its swap file first, then writes its own lines.
  const std::vector<std::string> log = LogTexts();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_NE(log[0].find("Database [People] ==>> allocated swap ["),
            std::string::npos);
  EXPECT_EQ(log[1], "Database People serial 1 RemoveAllSerials [Item]");
  EXPECT_EQ(log[2], "Swap serial 2 RemoveAllSerials");
  EXPECT_NE(log[3].find("Database [Nobody] ==>> allocated swap ["),
            std::string::npos);
  EXPECT_EQ(log[4],
            "Database Nobody serial 0 RemoveAllSerials [Item] DATABANK NOT "
            "FOUND!!");
  EXPECT_FALSE(FileExists("C:\\Program\\Nobody"));
  EXPECT_TRUE(platform().ListFolder("C:\\Temp").empty());
}

// NextFreeSerial fills the SerialCache and Query fills a read cache. After RemoveAllSerials, both
// answers must come from the rewritten file: 1 and "".
TEST_F(RemovalTest, CachedResultsStopAnsweringAfterARemoval) {
  WriteFile(kBankFile, kFive);
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 6);
  EXPECT_EQ(store_.Query(kBank, "Item3"), "c");
  records_.RemoveAllSerials(kBank, "Item");
  EXPECT_EQ(records_.NextFreeSerial(kBank, "Item"), 1);
  EXPECT_EQ(store_.Query(kBank, "Item3"), "");
}

}  // namespace
}  // namespace databank
