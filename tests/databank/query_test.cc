// Query: answers from the file and the caches, absent values, the removal
// of entries without a value, and its log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "store_fixture.h"

namespace databank_test {
namespace {

using ::testing::ElementsAre;

constexpr char kPeople[] = "C:\\Program\\People";

class QueryTest : public StoreTest {};

// Keys are compared without regard to case and with the blanks around them trimmed, and the first
// matching line wins. "World X = 12" comes before "world x=99", so all three spellings of the key
// give 12 and never 99.
TEST_F(QueryTest, MatchesKeysCaseBlindAndTrimsBlanks) {
  WriteFile(kPeople, "Name=Anna\r\nWorld X = 12\r\nworld x=99\r\n");
  for (const char* key : {"World X", "world x", "  WORLD X  "}) {
    EXPECT_EQ(store().Query("People", key), "12") << key;
  }
  EXPECT_EQ(store().Query("People", "Name"), "Anna");
  EXPECT_EQ(store().Query("People", "Nobody"), "");
}

// The first Query reads the file and logs the serial along with the trimmed key. The second Query
// is answered from the read cache, and its log line carries no serial.
TEST_F(QueryTest, LogsTheReadThenTheReadCache) {
  WriteFile(kPeople, "World X = 12\r\n");
  StartLog();
  EXPECT_EQ(store().Query("People", " World X "), "12");
  EXPECT_EQ(store().Query("People", "World X"), "12");
  EXPECT_THAT(LogTexts(),
              ElementsAre("Database People serial 1 Query [World X] ==>> [12]",
                          "Database People Query [World X] ==>> DeCached from "
                          "read cache [12]"));
}

// Holding a FileNumber while the Query runs moves the store's own open on to the next number. The
// log then shows serial 2 where the test above shows serial 1.
TEST_F(QueryTest, ShowsTheNumberOfTheFileItOpened) {
  WriteFile(kPeople, "A=1\r\n");
  StartLog();
  platform::FileNumber held(platform().file_numbers());
  store().Query("People", "A");
  EXPECT_THAT(LogTexts(),
              ElementsAre("Database People serial 2 Query [A] ==>> [1]"));
}

// A missing databank leaves the serial empty, so two blanks stand before "Query". The folder's
// throw adds no line of its own, and the log keeps exactly the three not-found lines.
TEST_F(QueryTest, MissingDatabanksAreLoggedWithoutFileNumber) {
  MakeFolder("C:\\Program\\Folder");
  StartLog();
  for (const char* name : {"Nothing", "Ends in\\", "C:\\Gone\\X"}) {
    EXPECT_EQ(store().Query(name, "Key"), "") << name;
  }
  // A folder is not a missing databank but no databank at all: an error.
  EXPECT_THROW(store().Query("Folder", "Key"), platform::Error);
  EXPECT_THAT(
      LogTexts(),
      ElementsAre(
          "Database Nothing serial  Query [Key] ==>> DATABANK NOT FOUND!!",
          "Database Ends in\\ serial  Query [Key] ==>> DATABANK NOT "
          "FOUND!!",
          "Database C:\\Gone\\X serial  Query [Key] ==>> DATABANK NOT "
          "FOUND!!"));
}

// The empty file is the only case that gets as far as a read. Even so, none of the four calls
// writes a log line.
TEST_F(QueryTest, EmptyNameKeyOrFileGiveEmptyTextSilently) {
  WriteFile(kPeople, "");
  StartLog();
  EXPECT_EQ(store().Query("", "Key"), "");
  EXPECT_EQ(store().Query("People", ""), "");
  EXPECT_EQ(store().Query("People", "Key"), "");
  EXPECT_EQ(store().Query("People", "Key"), "");  // nothing was cached
  EXPECT_TRUE(LogTexts().empty());
}

// Only A=1 and the plain line survive. Both Food lines go, along with the blank line, the keyless
// "=x" and the blank-valued "B". The empty temporary folder shows that no swap file was left
// behind.
TEST_F(QueryTest, AnEntryWithoutValueIsRemovedAndTheRemovalCached) {
  WriteFile(kPeople,
            "Food=\r\nA=1\r\n\r\n=x\r\nB =  \r\nplain line\r\nFood=5\r\n");
  Initialise();
  EXPECT_EQ(store().Query("People", "Food"), "");
  EXPECT_EQ(ReadFile(kPeople), "A=1\r\nplain line\r\n");
  EXPECT_TRUE(platform().ListFolder(kTemp).empty());
  store().StartDatabankLog(false);
  // This second query is answered from the write cache with an empty value, so the removal itself
  // was cached.
  EXPECT_EQ(store().Query("People", "Food"), "");
  EXPECT_THAT(LogTexts(), ElementsAre("Database People Query [Food] ==>> "
                                      "DeCached from write cache []"));
}

// The removal, which is logged as a Set of an empty value through a swap file, is written to the
// log in full before the Query's own line.
TEST_F(QueryTest, TheRemovalIsLoggedBeforeTheQuery) {
  WriteFile(kPeople, "Food = \r\n");
  StartLog();
  store().Query("People", "Food");
  EXPECT_THAT(
      LogTexts(),
      ElementsAre("Database People serial 0 RemoveEntry [Food]",
                  "Database [People] ==>> allocated swap "
                  "[C:\\Temp\\DSP.Root..TMP]",
                  "Database People serial 1 Set [Food], []",
                  " Methods: Removing. Doesn't fit in or is empty (using "
                  "standard method). ",
                  " Swap serial 2 Set", " Bytes inscribed 0",
                  "Database People serial 1 Query [Food] ==>> []"));
}

// The second query reads nothing because the miss was cached. Once another program changes the
// file, the cached miss no longer answers and the new value is found.
TEST_F(QueryTest, AnAbsentKeyIsCachedUntilTheFileChanges) {
  WriteFile(kPeople, "A=1\r\n");
  EXPECT_EQ(store().Query("People", "Food"), "");
  probe().ResetCounts();
  EXPECT_EQ(store().Query("People", "Food"), "");
  EXPECT_EQ(probe().reads, 0);
  WriteFile(kPeople, "A=1\r\nFood=5\r\n");  // another program appends
  EXPECT_EQ(store().Query("People", "Food"), "5");
}

// A hit checks the file's status once to see that it is unchanged, and does not read it.
TEST_F(QueryTest, ACacheHitCostsOneStatusCallAndNoRead) {
  WriteFile(kPeople, "A=1\r\n");
  store().Query("People", "A");
  probe().ResetCounts();
  EXPECT_EQ(store().Query("People", "A"), "1");
  EXPECT_EQ(probe().stats, 1);
  EXPECT_EQ(probe().reads, 0);
}

// The keys run from "1Land" to "10Land" and each value is i % 4, so "4Land" gives 0. Reading the
// file once for "1Land" leaves the nine other keys answerable without a further read.
TEST_F(QueryTest, ARepeatedMissOnAnUnchangedFileReadsNothing) {
  std::string bytes;
  for (int i = 1; i <= 10; ++i) {
    bytes += std::to_string(i) + "Land=" + std::to_string(i % 4) + "\r\n";
  }
  WriteFile(kPeople, bytes);
  store().Query("People", "1Land");
  probe().ResetCounts();
  for (int i = 2; i <= 10; ++i) {
    EXPECT_EQ(store().Query("People", std::to_string(i) + "Land"),
              std::to_string(i % 4));
  }
  EXPECT_EQ(probe().reads, 0);
}

TEST_F(QueryTest, AFileThatVanishesWhileReadCountsAsNotFound) {
  WriteFile(kPeople, "A=1\r\n");
  // Another program deletes the file between its status and its reading.
  struct VanishingPlatform : platform::PlatformWrapper {
    using PlatformWrapper::PlatformWrapper;
    // This runs only once after host is set, because clearing host disarms it. The file is
    // therefore gone just before the store opens it.
    std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                   platform::LockMode mode,
                                                   bool create) override {
      if (!host.empty()) std::remove(host.c_str());
      host.clear();
      return PlatformWrapper::OpenLocked(path, mode, create);
    }
    std::string host;
  } vanishing(platform());
  databank::Store store(vanishing);
  // Path resolution runs while host is still empty, so the initialisation's own opens delete
  // nothing.
  store.ResolveDatabankPath(kPeople);
  vanishing.host = HostFile(kPeople);
  // A file that vanished counts as not found. The later rewrite is then read rather than answered
  // by a cached miss.
  EXPECT_EQ(store.Query(kPeople, "A"), "");
  WriteFile(kPeople, "A=2\r\n");
  EXPECT_EQ(store.Query(kPeople, "A"), "2");
}

}  // namespace
}  // namespace databank_test
