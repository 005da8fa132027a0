// The read and write caches: slot order, stale slots, InvalidateCaches and
// the two switches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace databank_test {
namespace {

using ::testing::ElementsAre;

constexpr char kBank[] = "C:\\Game\\Bank";

class CachesTest : public StoreTest {
 protected:
  // Keys of the read cache's slots in slot order, with "" for an empty slot.
  std::vector<std::string> ReadCacheKeys() {
    std::vector<std::string> keys;
    for (const auto& slot : store().caches().ReadCache.slots()) {
      keys.push_back(slot.Key);
    }
    return keys;
  }
};

// Fills go to slots 1, 2, 0, 1 and so on: A goes to slot 1, B to 2, C to 0, and D overwrites A in
// slot 1.
TEST_F(CachesTest, FillsGoToSlotsOneTwoZeroOne) {
  WriteFile(kBank, "A=1\r\nB=2\r\nC=3\r\nD=4\r\n");
  Initialise();
  // Starts from empty slots, whatever Initialise has read.
  store().caches().ClearAll();
  store().Query(kBank, "A");
  EXPECT_THAT(ReadCacheKeys(), ElementsAre("", "A", ""));
  store().Query(kBank, "B");
  store().Query(kBank, "C");
  EXPECT_THAT(ReadCacheKeys(), ElementsAre("C", "A", "B"));
  store().Query(kBank, "D");
  EXPECT_THAT(ReadCacheKeys(), ElementsAre("C", "D", "B"));
  // A slot keeps the path, the value and the file stamp it was read under.
  const auto& slot = store().caches().ReadCache.slots()[1];
  EXPECT_EQ(slot.Path, kBank);
  EXPECT_EQ(slot.Value, "4");
  EXPECT_EQ(slot.Stamp, store().FileStamp(kBank));
}

// Read slots match keys by exact case, so "FOOD" takes slot 2 beside "Food".
TEST_F(CachesTest, KeysInAnotherCaseTakeTheirOwnSlots) {
  WriteFile(kBank, "Food=5\r\n");
  Initialise();
  store().Query(kBank, "Food");
  store().Query(kBank, "FOOD");
  EXPECT_THAT(ReadCacheKeys(), ElementsAre("", "Food", "FOOD"));
}

// Each file change changes the stamp, so the slot for "5" no longer answers and the file is read
// again.
TEST_F(CachesTest, AStaleSlotStopsAnswering) {
  WriteFile(kBank, "Food=5\r\n");
  Initialise();
  EXPECT_EQ(store().Query(kBank, "Food"), "5");
  WriteFile(kBank, "Food=5\r\nX=1\r\n");  // another program appends
  WriteFile(kBank, "Food=6\r\nX=1\r\n");
  EXPECT_EQ(store().Query(kBank, "Food"), "6");
}

// InvalidateCaches trims and upper-cases its argument in place. It then empties slots with that
// key in any case, in every databank and in both caches.
TEST_F(CachesTest, InvalidateCachesDropsAKeyInEveryDatabank) {
  WriteFile(kBank, "Food=5\r\n");
  WriteFile("C:\\Game\\Other", "food=1\r\n");
  Initialise();
  store().Query(kBank, "Food");
  store().Query("C:\\Game\\Other", "food");
  SetValue(kBank, "FOOD", "4");
  std::string text = " food ";
  store().InvalidateCaches(text);
  EXPECT_EQ(text, "FOOD");
  for (const auto* cache :
       {&store().caches().ReadCache, &store().caches().WriteCache}) {
    for (const auto& slot : cache->slots()) EXPECT_TRUE(slot.empty());
  }
  EXPECT_EQ(store().caches().ReadCache.counter(), 2);  // counters stay
}

// Given a path in another case, it empties only that databank's slots: the slot for Other stays.
TEST_F(CachesTest, InvalidateCachesDropsADatabankByItsPath) {
  WriteFile(kBank, "A=1\r\nB=2\r\n");
  WriteFile("C:\\Game\\Other", "A=1\r\n");
  Initialise();
  store().Query(kBank, "A");
  store().Query("C:\\Game\\Other", "A");
  SetValue(kBank, "B", "3");
  std::string text = "c:\\game\\bank";
  store().InvalidateCaches(text);
  EXPECT_THAT(ReadCacheKeys(), ElementsAre("", "", "A"));
  EXPECT_EQ(store().caches().ReadCache.slots()[2].Path, "C:\\Game\\Other");
  EXPECT_TRUE(store().caches().WriteCache.slots()[1].empty());
}

// With caching off, every Query and SetValue reads the file. The repeated SetValue is still
// refused, from the file's content. The write counter stays 0, and the read counter keeps its 1
// from before the switch.
TEST_F(CachesTest, NoCachingReadsTheFileEveryTime) {
  WriteFile(kBank, "A=1\r\n");
  StartLog();
  store().Query(kBank, "A");
  store().SetNoCaching(true);
  EXPECT_EQ(store().Query(kBank, "A"), "1");
  EXPECT_EQ(SetValue(kBank, "A", "2"), "2");
  EXPECT_EQ(SetValue(kBank, "A", "2"), "2");
  EXPECT_EQ(store().Query(kBank, "A"), "2");
  EXPECT_EQ(store().caches().WriteCache.counter(), 0);
  EXPECT_EQ(store().caches().ReadCache.counter(), 1);
  std::vector<std::string> log = LogTexts();
  EXPECT_EQ(log[1], "Database C:\\Game\\Bank serial 1 Query [A] ==>> [1]");
  EXPECT_EQ(log[7], " Methods:  Value already recorded. Aborting write.");
  EXPECT_EQ(log.back(), "Database C:\\Game\\Bank serial 1 Query [A] ==>> [2]");
  store().SetNoCaching(false);
  // The slot taken before answers no more: the write superseded it.
  EXPECT_EQ(store().Query(kBank, "A"), "2");
}

// Switching off only write caching leaves the read cache in use, so the second Query is answered
// from a slot.
TEST_F(CachesTest, NoWriteCachingKeepsTheReadCache) {
  WriteFile(kBank, "A=1\r\n");
  StartLog();
  store().SetNoWriteCaching(true);
  SetValue(kBank, "A", "2");
  EXPECT_EQ(store().caches().WriteCache.counter(), 0);
  EXPECT_EQ(store().Query(kBank, "A"), "2");
  EXPECT_EQ(store().Query(kBank, "A"), "2");
  EXPECT_EQ(LogTexts().back(),
            "Database C:\\Game\\Bank Query [A] ==>> DeCached from read cache "
            "[2]");
}

// The slot filled before the switch still matches the unchanged file, so it answers again once
// caching is back on.
TEST_F(CachesTest, SwitchingCachingBackOnRevivesSlotsThatStillMatch) {
  WriteFile(kBank, "A=1\r\n");
  StartLog();
  store().Query(kBank, "A");
  store().SetNoCaching(true);
  store().Query(kBank, "A");
  store().SetNoCaching(false);
  store().Query(kBank, "A");
  EXPECT_EQ(LogTexts().back(),
            "Database C:\\Game\\Bank Query [A] ==>> DeCached from read cache "
            "[1]");
}

}  // namespace
}  // namespace databank_test
