// Writes of this process supersede older cache slots of the same key, also
// when the file keeps its stamp (same second, same length), and the in-place
// write never lands on positions that another program has moved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace databank_test {
namespace {

constexpr char kBank[] = "C:\\Game\\Bank";

class SupersessionTest : public StoreTest {
 protected:
  static std::string SetValueWith(databank::Store& store,
                                  const std::string& databank,
                                  const std::string& key, std::string value) {
    store.Set(databank, key, value);
    return value;
  }

  void SetUp() override {
    // Every write lands in the same whole second, as a fast caller's would.
    probe().frozen_seconds = 1000;
    Initialise();
  }
};

TEST_F(SupersessionTest, AWriteIsNeverSkippedOnASupersededSlot) {
  WriteFile(kBank, "World X=12\r\n");
  SetValue(kBank, "World X", "12");  // aborted write, cached
  SetValue(kBank, "World X", "13");
  SetValue(kBank, "World X", "12");
  EXPECT_EQ(ReadFile(kBank), "World X=12\r\n");
  EXPECT_EQ(store().Query(kBank, "World X"), "12");
}

TEST_F(SupersessionTest, AQueryIsNeverAnsweredFromASupersededSlot) {
  WriteFile(kBank, "World X=12\r\n");
  EXPECT_EQ(store().Query(kBank, "World X"), "12");
  SetValue(kBank, "world x", "13");  // another case of the key
  EXPECT_EQ(store().Query(kBank, "World X"), "13");
  SetValue(kBank, "World X", "14");
  EXPECT_EQ(store().Query(kBank, "world x"), "14");
}

TEST_F(SupersessionTest, AnotherSpellingOfThePathSupersedesToo) {
  WriteFile(kBank, "World X=12\r\n");
  EXPECT_EQ(store().Query(kBank, "World X"), "12");
  SetValue("c:\\GAME\\bank", "World X", "13");
  EXPECT_EQ(store().Query(kBank, "World X"), "13");
  SetValue("C:\\Game\\..\\Game\\Bank", "World X", "14");
  EXPECT_EQ(store().Query(kBank, "World X"), "14");
}

TEST_F(SupersessionTest, WithoutWriteCachingTheReadCacheIsSupersededToo) {
  WriteFile(kBank, "World X=12\r\n");
  store().SetNoWriteCaching(true);
  EXPECT_EQ(store().Query(kBank, "World X"), "12");
  SetValue(kBank, "World X", "13");
  EXPECT_EQ(store().Query(kBank, "World X"), "13");
}

TEST_F(SupersessionTest, OtherKeysKeepTheirSlots) {
  WriteFile(kBank, "A=1\r\nB=2\r\n");
  store().Query(kBank, "A");
  SetValue(kBank, "B", "3");
  // The slot of A stays (it stops answering only because the file changed).
  int slots_of_a = 0;
  for (const databank::ValueSlot& slot : store().caches().ReadCache.slots()) {
    if (slot.Key == "A") ++slots_of_a;
  }
  EXPECT_EQ(slots_of_a, 1);
  EXPECT_EQ(store().Query(kBank, "A"), "1");
}

// Another process writes the file within the same second, keeping its
// length: the strong identity in the stamp tells the versions apart.
TEST_F(SupersessionTest, AChangeWithinTheSecondThatKeepsTheLengthIsSeen) {
  WriteFile(kBank, "K=1\r\n");
  EXPECT_EQ(store().Query(kBank, "K"), "1");
  EXPECT_EQ(SetValue(kBank, "K", "2"), "2");
  databank::Store other(platform());
  EXPECT_EQ(SetValueWith(other, kBank, "K", "1"), "1");
  EXPECT_EQ(store().Query(kBank, "K"), "1");
  EXPECT_EQ(SetValueWith(other, kBank, "K", "2"), "2");
  EXPECT_EQ(SetValue(kBank, "K", "1"), "1");
  EXPECT_EQ(ReadFile(kBank), "K=1\r\n");
}

// Another program inserts a line between the scan and the in-place write:
// the write must not land on the positions the scan found.
TEST_F(SupersessionTest, TheInPlaceWriteRescansAFileChangedSinceTheScan) {
  WriteFile(kBank, "World X=12\r\nB=2\r\n");
  bool changed = false;
  probe().after_read_all = [&](const std::string& path) {
    if (changed || path != kBank) return;
    changed = true;
    WriteFile(kBank, "Inserted=1\r\nWorld X=12\r\nB=2\r\n");
  };
  EXPECT_EQ(SetValue(kBank, "World X", "7"), "7 ");
  EXPECT_EQ(ReadFile(kBank), "Inserted=1\r\nWorld X=7 \r\nB=2\r\n");
}

TEST_F(SupersessionTest, AFileThatNeverStandsStillIsRewrittenInstead) {
  WriteFile(kBank, "World X=12\r\nB=2\r\n");
  int changes = 0;
  probe().after_read_all = [&](const std::string& path) {
    if (path != kBank) return;
    ++changes;
    WriteFile(kBank, std::string(changes, 'x') + "\r\nWorld X=12\r\nB=2\r\n");
  };
  StartLog();
  EXPECT_EQ(SetValue(kBank, "World X", "7"), "7");
  EXPECT_EQ(LogTexts()[2],
            " Methods: Overwriting existant. Doesn't fit in or is empty (using "
            "standard method). ");
  probe().after_read_all = nullptr;
  std::string bytes = ReadFile(kBank);
  EXPECT_NE(bytes.find("\r\nB=2\r\nWorld X=7\r\n"), std::string::npos) << bytes;
}

}  // namespace
}  // namespace databank_test
