// Views: one status call for each databank a view looks at, the answers and
// log lines of the caches, this program's own writes seen at once and
// another's at the next view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store_fixture.h"

namespace databank_test {
namespace {

constexpr char kPlayer[] = "C:\\Korvan\\Ann.plr";
constexpr char kWorld[] = "C:\\Korvan\\Small.wld";
constexpr char kEmpty[] = "C:\\Korvan\\Empty";
constexpr char kPlayerStart[] =
    "World X=2\r\nWorld Y=3\r\nFood=12\r\nNote=\r\nMoved=1\r\n";

class ViewTest : public StoreTest {
 protected:
  void WriteMachine() {
    WriteFile(kPlayer, kPlayerStart);
    WriteFile(kWorld, "1Land=Grass\r\n2Land=Hill\r\n3Land=Grass\r\n");
    WriteFile(kEmpty, "");
  }
};

TEST_F(ViewTest, LooksAtEachDatabankOnce) {
  WriteMachine();
  Initialise();
  auto ask_around = [&] {
    databank::Store::View view(store());
    probe().ResetCounts();
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(store().Query(kPlayer, "World X"), "2");
      EXPECT_EQ(store().Query(kWorld, std::to_string(i % 3 + 1) + "Land"),
                i % 3 == 1 ? "Hill" : "Grass");
    }
    EXPECT_EQ(store().LookAt(kPlayer).length,
              static_cast<std::int64_t>(std::string(kPlayerStart).size()));
  };
  // Nothing is kept of either file yet: the one look is the read itself.
  ask_around();
  EXPECT_EQ(probe().stats, 0);
  EXPECT_EQ(probe().opens, 2);
  // Their parsed copies are kept now: a status call each tells they hold.
  ask_around();
  EXPECT_EQ(probe().stats, 2);
  EXPECT_EQ(probe().opens, 0);
}

TEST_F(ViewTest, WithoutAViewEachQueryLooksAgain) {
  WriteMachine();
  Initialise();
  store().Query(kPlayer, "World X");
  probe().ResetCounts();
  for (int i = 0; i < 10; ++i) store().Query(kPlayer, "World X");
  EXPECT_EQ(probe().stats, 10);
}

// The same work, on the same files, with and without a view: every answer,
// log line and byte written is the same. It reads from the file and from
// both caches, asks a missing and an empty databank, cleans an entry
// without a value, appends, inscribes and rewrites.
TEST_F(ViewTest, AnswersLogLinesAndFilesAreThoseWithoutAView) {
  auto work = [&](databank::Store& store) {
    std::vector<std::string> answers;
    auto ask = [&](const std::string& databank, const std::string& key) {
      answers.push_back(store.Query(databank, key));
    };
    auto set = [&](const std::string& databank, const std::string& key,
                   std::string value) {
      store.Set(databank, key, value);
      answers.push_back(value);
    };
    ask(kPlayer, "World X");
    ask(kPlayer, "World X");
    ask(kPlayer, "world x");
    ask(kPlayer, "Nobody");
    ask(kPlayer, "Nobody");
    ask("C:\\Korvan\\Missing", "A");
    ask(kEmpty, "A");
    ask(kPlayer, "Note");  // no value: the entry goes
    ask(kPlayer, "Note");
    for (int cell = 1; cell <= 3; ++cell) {
      ask(kWorld, std::to_string(cell) + "Land");
    }
    set(kPlayer, "World X", "7");  // in place
    ask(kPlayer, "World X");
    set(kPlayer, "Moved", "2");
    ask(kPlayer, "Moved");
    ask(kPlayer, "World X");
    set(kPlayer, "Gold", "5");  // appended
    ask(kPlayer, "Gold");
    set(kPlayer, "Food", "1234");  // rewritten
    ask(kPlayer, "Food");
    ask(kPlayer, "World Y");
    set(kPlayer, "World Y", "3");  // already there
    std::string removed = "World Y";
    store.RemoveEntry(kPlayer, removed);
    ask(kPlayer, "World Y");
    return answers;
  };
  struct Run {
    std::vector<std::string> answers;
    std::vector<std::string> log;
    std::string player;
  };
  auto run = [&](bool in_view) {
    WriteMachine();
    databank::Store store(probe());
    store.StartDatabankLog(false);
    Run result;
    if (in_view) {
      databank::Store::View view(store);
      result.answers = work(store);
    } else {
      result.answers = work(store);
    }
    result.log = LogTexts();
    result.player = ReadFile(kPlayer);
    return result;
  };
  const Run plain = run(false);
  const Run viewed = run(true);
  EXPECT_EQ(viewed.answers, plain.answers);
  EXPECT_EQ(viewed.log, plain.log);
  EXPECT_EQ(viewed.player, plain.player);
  // The work did what it says.
  EXPECT_EQ(plain.player, "World X=7\r\nMoved=2\r\nGold=5\r\nFood=1234\r\n");
  EXPECT_THAT(plain.log,
              ::testing::Contains("Database C:\\Korvan\\Ann.plr Query [World "
                                  "X] ==>> DeCached from write cache [7]"));
}

TEST_F(ViewTest, OwnWritesAreSeenAtOnceAnotherProgramsAtTheNextView) {
  WriteMachine();
  Initialise();
  databank::Store other(platform());  // another program on the same disk
  std::string value = "20";
  other.Set(kPlayer, "Food", value);
  {
    databank::Store::View view(store());
    // Made before the view began: seen.
    EXPECT_EQ(store().Query(kPlayer, "Food"), "20");
    value = "30";
    other.Set(kPlayer, "Food", value);
    value = "Hill";
    other.Set(kWorld, "1Land", value);
    // Made during the view: not yet, nor is a databank it looked at once.
    EXPECT_EQ(store().Query(kPlayer, "Food"), "20");
    EXPECT_EQ(store().Query(kPlayer, "World Y"), "3");
    // This program's own write: at once, in the version the write made.
    value = "Forest";
    store().Set(kWorld, "2Land", value);
    EXPECT_EQ(store().Query(kWorld, "2Land"), "Forest");
    EXPECT_EQ(store().Query(kWorld, "1Land"), "Hill");
    EXPECT_EQ(store().Query(kPlayer, "Food"), "20");
    // A databank that the view had not looked at yet is looked at now.
    value = "1";
    other.Set("C:\\Korvan\\Later", "A", value);
    EXPECT_EQ(store().Query("C:\\Korvan\\Later", "A"), "1");
  }
  EXPECT_EQ(store().Query(kPlayer, "Food"), "30");
  databank::Store::View next(store());
  EXPECT_EQ(store().Query(kPlayer, "Food"), "30");
}

TEST_F(ViewTest, ADatabankMadeOrRemovedDuringTheViewShowsAtTheNext) {
  WriteMachine();
  Initialise();
  {
    databank::Store::View view(store());
    EXPECT_EQ(store().Query("C:\\Korvan\\New", "A"), "");
    EXPECT_TRUE(store().LookAt(kPlayer).exists);
    WriteFile("C:\\Korvan\\New", "A=1\r\n");
    std::remove(HostFile(kPlayer).c_str());
    EXPECT_EQ(store().Query("C:\\Korvan\\New", "A"), "");
    EXPECT_EQ(store().Query(kPlayer, "World X"), "2");
  }
  EXPECT_EQ(store().Query("C:\\Korvan\\New", "A"), "1");
  EXPECT_EQ(store().Query(kPlayer, "World X"), "");
}

// A view keeps the folders it looked in: a folder that another program
// replaces meanwhile (moved away, a new one made in its place) shows at the
// next view, so that one view never mixes the files of the old folder with
// those of the new. Writes go to the folder that stands at the path.
TEST_F(ViewTest, AFolderReplacedDuringTheViewShowsAtTheNext) {
  WriteFile("C:\\Town\\A.dbk", "Age=old\r\n");
  WriteFile("C:\\Town\\B.dbk", "Age=old\r\n");
  Initialise();
  {
    databank::Store::View view(store());
    EXPECT_EQ(store().Query("C:\\Town\\A.dbk", "Age"), "old");
    std::filesystem::rename(HostFile("C:\\Town"), HostFile("C:\\Town.old"));
    WriteFile("C:\\Town\\A.dbk", "Age=new\r\n");
    WriteFile("C:\\Town\\B.dbk", "Age=new\r\n");
    EXPECT_EQ(store().Query("C:\\Town\\B.dbk", "Age"), "old");
    std::string value = "set";
    store().Set("C:\\Town\\B.dbk", "Mark", value);
  }
  databank::Store::View next(store());
  EXPECT_EQ(store().Query("C:\\Town\\A.dbk", "Age"), "new");
  EXPECT_EQ(store().Query("C:\\Town\\B.dbk", "Mark"), "set");
  EXPECT_EQ(ReadFile("C:\\Town\\B.dbk"), "Age=new\r\nMark=set\r\n");
  EXPECT_EQ(ReadFile("C:\\Town.old\\B.dbk"), "Age=old\r\n");
}

TEST_F(ViewTest, ViewsNestAndTheOutermostCounts) {
  WriteMachine();
  Initialise();
  databank::Store other(platform());
  std::string value;
  {
    databank::Store::View outer(store());
    EXPECT_EQ(store().Query(kPlayer, "Moved"), "1");
    {
      databank::Store::View inner(store());
      value = "5";
      other.Set(kPlayer, "Moved", value);
      EXPECT_EQ(store().Query(kPlayer, "Moved"), "1");
    }
    EXPECT_TRUE(store().InView());
    EXPECT_EQ(store().Query(kPlayer, "Moved"), "1");
  }
  EXPECT_FALSE(store().InView());
  EXPECT_EQ(store().Query(kPlayer, "Moved"), "5");
}

TEST_F(ViewTest, NoCachingLooksEveryTime) {
  WriteMachine();
  Initialise();
  store().SetNoCaching(true);
  databank::Store other(platform());
  databank::Store::View view(store());
  EXPECT_EQ(store().Query(kPlayer, "Moved"), "1");
  std::string value = "5";
  other.Set(kPlayer, "Moved", value);
  EXPECT_EQ(store().Query(kPlayer, "Moved"), "5");
}

}  // namespace
}  // namespace databank_test
