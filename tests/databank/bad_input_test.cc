// Files and names that the store did not write itself: odd line ends, odd
// bytes, long lines, folders and missing folders. Nothing crashes, no other
// line is damaged, and what cannot be done is an error naming the path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store_fixture.h"
#include "text/text.h"

namespace databank_test {
namespace {

using ::testing::HasSubstr;

constexpr char kBank[] = "C:\\Game\\Bank";

// The store is initialised before every case.
class BadInputTest : public StoreTest {
 protected:
  void SetUp() override { Initialise(); }
};

// A databank's contents before, one key and value to set, and the exact bytes expected after.
struct FileCase {
  const char* name;
  std::string before;
  std::string key;
  std::string value;
  std::string after;
};

// Worked write paths: a value no wider than the old one is written in place and padded with blanks
// ("12" to "7 ", "22" to "3 "). A missing key is appended with CR LF. A wider value removes the
// old line and rewrites the file with CR LF, with the line last. An empty value removes the line.
TEST_F(BadInputTest, OddFilesKeepEveryOtherLine) {
  const std::string long_value(100000, 'v');
  const FileCase cases[] = {
      {"LF-only lines, inscribed", "A=1\nWorld X=12\nB=3\n", "World X", "7",
       "A=1\nWorld X=7 \nB=3\n"},
      {"LF-only lines, appended", "A=1\nB=3\n", "C", "4", "A=1\nB=3\nC=4\r\n"},
      {"LF-only lines, rewritten", "A=1\nWorld X=12\nB=3\n", "World X", "123",
       "A=1\r\nB=3\r\nWorld X=123\r\n"},
      {"missing final CR LF, appended", "A=1\r\nB=2", "C", "3",
       "A=1\r\nB=2\r\nC=3\r\n"},
      {"missing final CR LF, inscribed", "A=1\r\nB=22", "B", "3",
       "A=1\r\nB=3 "},
      {"final lone CR, appended", "A=1\r", "B", "2", "A=1\r\nB=2\r\n"},
      {"NUL and high bytes",
       std::string("N\0=\xE9\r\nK\xE9y=\xFF\x80x\r\n", 15), "K\xC9Y", "\x80",
       std::string("N\0=\xE9\r\nK\xE9y=\x80  \r\n", 15)},
      {"long line whose changed bytes cross a disk sector, rewritten",
       "A=1\r\nLong=" + long_value + "\r\nB=2\r\n", "Long", "short",
       "A=1\r\nB=2\r\nLong=short\r\n"},
      {"long line, appended", "A=1\r\n", "Long", long_value,
       "A=1\r\nLong=" + long_value + "\r\n"},
      {"'=' inside values kept by a rewrite", "a=b=\r\nx=y=z\r\nK=1\r\n", "K",
       "22", "a=b=\r\nx=y=z\r\nK=22\r\n"},
      {"keys with blanks", "Korvan databanks at = C:\\Korvan\r\n",
       "korvan DATABANKS at", "D:\\K", "Korvan databanks at =D:\\K      \r\n"},
      {"lines without '=' and tabs kept", "\tA=1\r\nplain\r\n\t\r\nK=1\r\n",
       "K", "", "\tA=1\r\nplain\r\n\t\r\n"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(kBank, c.before);
    // Drops the cache slots and the parsed copy from the previous case, so the store sees the file
    // just written.
    store().caches().ClearAll();
    store().ForgetParsedCopy(kBank);
    SetValue(kBank, c.key, c.value);
    EXPECT_EQ(ReadFile(kBank), c.after);
    // Query gives the value trimmed, so an empty value reads back as "".
    EXPECT_EQ(store().Query(kBank, c.key), text::Trim(c.value));
  }
}

// Lines may end in LF alone, keys and values may hold NUL bytes, and the last line may lack CR LF.
TEST_F(BadInputTest, QueriesReadOddFiles) {
  WriteFile(kBank, std::string("A=1\nB=2\r\nN\0L=\0\r\nLast=end", 24));
  EXPECT_EQ(store().Query(kBank, "A"), "1");
  EXPECT_EQ(store().Query(kBank, "B"), "2");
  EXPECT_EQ(store().Query(kBank, std::string("n\0l", 3)), std::string("\0", 1));
  EXPECT_EQ(store().Query(kBank, "Last"), "end");
}

// Path lookups ignore letter case and resolve "..", and ".." above the drive stays at the drive.
TEST_F(BadInputTest, NamesWithDotsAndMixedCaseFindTheFile) {
  WriteFile("C:\\Game\\People\\Anna", "Food=5\r\n");
  EXPECT_EQ(store().Query("c:\\GAME\\x\\..\\people\\ANNA", "food"), "5");
  EXPECT_EQ(store().Query("C:\\..\\..\\Game\\People\\Anna", "Food"), "5");
  SetValue("C:\\game\\PEOPLE\\anna", "Food", "6");
  EXPECT_EQ(ReadFile("C:\\Game\\People\\Anna"), "Food=6\r\n");
}

// SetValue on a folder or in a missing folder throws platform::Error, and its text contains the
// path.
TEST_F(BadInputTest, WhatCannotBeWrittenIsAnErrorNamingThePath) {
  MakeFolder("C:\\Game\\Folder");
  const char* names[] = {"C:\\Game\\Folder", "C:\\Nowhere\\Bank"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string set_error;
    try {
      SetValue(name, "Key", "1");
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
      set_error = error.what();
      EXPECT_THAT(set_error, HasSubstr(name));
    }
    const bool folder = name == std::string("C:\\Game\\Folder");
    // In a missing folder there is nothing to read or remove, so Query gives "" and RemoveEntry
    // does not throw.
    if (!folder) {
      EXPECT_EQ(store().Query(name, "Key"), "");
      store().RemoveEntry(name, "Key");  // nothing to remove
      continue;
    }
    // A folder is no databank: reading it or removing from it is the
    // error that writing to it is.
    try {
      store().Query(name, "Key");
      ADD_FAILURE() << "Query answered a folder";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.what(), set_error);
    }
    EXPECT_THROW(store().RemoveEntry(name, "Key"), platform::Error);
  }
  // The failed writes neither create the missing folder nor leave files in the temporary folder.
  EXPECT_FALSE(FileExists("C:\\Nowhere\\Bank"));
  EXPECT_TRUE(platform().ListFolder(kTemp).empty());
}

}  // namespace
}  // namespace databank_test
