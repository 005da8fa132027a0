// Who counts as a player: People may name any file, so only a player
// databank that really lies inside the world's folder is one; every other
// entry is passed over, never read as a databank and never written.
#include "demo/people.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "demo/turns.h"
#include "turns_machine.h"

namespace demo {
namespace {

class PeopleTest : public TurnsMachine {
 protected:
  PeopleTest() {
    // A player databank outside the world, and links from inside to it
    // and to Ann.
    WriteLines("C:\\Elsewhere\\Eve.plr",
               {"World=C:\\Korvan\\Korvan.wld", "Moved=7"});
    WriteLines("C:\\Korvan\\Korvan.wld", {"World width=2"});
    MakeFolder("C:\\Korvan\\Art");
    // A player databank in a folder below the world's: a player could swap
    // that folder for a link.
    WriteLines("C:\\Korvan\\Art\\Deep.plr",
               {"World=C:\\Korvan\\Korvan.wld", "Moved=2"});
    std::filesystem::create_symlink(HostFile("C:\\Elsewhere\\Eve.plr"),
                                    HostFile("C:\\Korvan") + "/Eve.plr");
    std::filesystem::create_symlink(HostFile(kAnn),
                                    HostFile("C:\\Korvan") + "/Ann-link.plr");
    std::filesystem::create_symlink(HostFile("C:\\Elsewhere"),
                                    HostFile("C:\\Korvan") + "/Away");
    EXPECT_EQ(::mkfifo((HostFile("C:\\Korvan") + "/Pipe.plr").c_str(), 0600),
              0);
  }

  People List(const std::string& entry) {
    WriteLines("C:\\Korvan\\People", {"P=" + entry});
    return ListPeople(program_, HostRealPath(program_));
  }

  veq::Program program_{ProgramOptions()};
};

TEST_F(PeopleTest, OnlyPlayerDatabanksInsideTheWorldArePlayers) {
  const std::string outside = HostFile("C:\\Elsewhere\\Eve.plr");
  const struct {
    std::string entry;
    const char* databank;  // the player's file; "" for none
    const char* problem;   // what the log is told otherwise
  } cases[] = {
      {"C:\\Korvan\\Ann.plr", kAnn, ""},
      {"c:\\KORVAN\\ann.PLR", kAnn, ""},
      {"C:\\Korvan\\Ann-link.plr", kAnn, ""},
      {"C:\\Korvan\\Art\\..\\Bob.plr", kBob, ""},
      {"C:\\Korvan\\Ghost.plr", "", "but there is no such player databank."},
      {"C:\\Elsewhere\\Eve.plr", "",
       "which lies outside the world's folder C:\\Korvan; passed over."},
      {"Z:" + outside, "", "which lies outside the world's folder"},
      {"C:\\Korvan\\Eve.plr", "", "which lies outside the world's folder"},
      {"C:\\Korvan\\Away\\Eve.plr", "",
       "which lies outside the world's folder"},
      {"C:\\Korvan\\..\\FileLoc", "", "which lies outside the world's folder"},
      {"C:\\FileLoc", "", "which lies outside the world's folder"},
      {"C:\\Korvan\\..", "", "which lies outside the world's folder"},
      {"C:\\Korvan", "", "which lies outside the world's folder"},
      {"Z:\\proc\\self\\status", "", "which lies outside the world's folder"},
      {"Z:\\dev\\zero", "", "which lies outside the world's folder"},
      {"C:\\Korvan\\Art", "", "which is not a file; passed over."},
      {"C:\\Korvan\\Art\\Deep.plr", "",
       "which lies in a folder below the world's folder C:\\Korvan; passed "
       "over."},
      {"C:\\Korvan\\Pipe.plr", "", "which is not a file; passed over."},
      {"C:\\Korvan\\People", "",
       "which holds the game's own entries, not a player's; passed over."},
      {"C:\\Korvan\\Korvan.wld", "",
       "which is not a player databank (it has no \"World\" entry); passed "
       "over."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    People people = List(c.entry);
    if (*c.databank != '\0') {
      ASSERT_EQ(people.players.size(), 1u);
      EXPECT_EQ(people.players[0].listed, c.entry);
      EXPECT_EQ(people.players[0].databank, c.databank);
      EXPECT_TRUE(people.problems.empty()) << people.problems.front();
    } else {
      EXPECT_TRUE(people.players.empty());
      ASSERT_EQ(people.problems.size(), 1u);
      EXPECT_EQ(people.problems[0].rfind(
                    "C:\\Korvan\\People \"P\" names " + c.entry + ", ", 0),
                0u)
          << people.problems[0];
      EXPECT_NE(people.problems[0].find(c.problem), std::string::npos)
          << people.problems[0];
    }
  }
}

TEST_F(PeopleTest, AWorldAtTheDrivesRootStillNeverHasTheLocatorForAPlayer) {
  Write(databank::kLocator, "Korvan databanks at", "C:\\");
  // The locator has a "World" entry here, as anything may.
  Write(databank::kLocator, "World", "C:\\Korvan\\Korvan.wld");
  // The players lie in the world's folder itself: Ann beside the locator.
  WriteLines("C:\\Ann.plr", {"World=C:\\Korvan\\Korvan.wld"});
  WriteLines("C:\\People", {"Me=C:\\FileLoc", "Ann=C:\\Ann.plr"});
  People people = ListPeople(program_, HostRealPath(program_));
  ASSERT_EQ(people.players.size(), 1u);
  EXPECT_EQ(people.players[0].databank, "C:\\Ann.plr");
  ASSERT_EQ(people.problems.size(), 1u);
  EXPECT_NE(people.problems[0].find("People \"Me\" names C:\\FileLoc, "
                                    "which holds the game's own entries"),
            std::string::npos)
      << people.problems[0];
}

// Every hostile entry at once, through the turns: only Ann and Bob are
// written, every other file keeps its bytes, and each entry is logged once
// however many turns pass.
TEST_F(PeopleTest, TheTurnsWriteNoFileButThePlayersAndTellEachEntryOnce) {
  WriteLines("C:\\Korvan\\People",
             {"I=C:\\Korvan\\Ann.plr", "Bob=C:\\Korvan\\Bob.plr",
              "Eve=C:\\Elsewhere\\Eve.plr", "Link=C:\\Korvan\\Eve.plr",
              "Self=C:\\Korvan\\People", "Locator=C:\\Korvan\\..\\FileLoc",
              "Proc=Z:\\proc\\self\\status", "Art=C:\\Korvan\\Art",
              "Pipe=C:\\Korvan\\Pipe.plr", "World=C:\\Korvan\\Korvan.wld"});
  const std::vector<std::string> untouched = {
      "C:\\Elsewhere\\Eve.plr", "C:\\Korvan\\People", "C:\\FileLoc",
      "C:\\Korvan\\Korvan.wld"};
  std::map<std::string, std::string> before;
  for (const std::string& path : untouched) before[path] = ReadFile(path);

  TurnLog log(program_.files(), std::cerr);
  Turns turns(program_, log, HostRealPath(program_));
  const Turns::Clock::time_point t0 = Turns::Clock::now();
  turns.Start(t0, 1);
  for (int turn = 1; turn <= 3; ++turn) {
    turns.Beat(t0 + std::chrono::seconds(20 * turn));
  }
  EXPECT_EQ(turns.turn(), 4);
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
  EXPECT_EQ(Value(kBob, "Moved"), "0");
  for (const std::string& path : untouched) {
    EXPECT_EQ(ReadFile(path), before[path]) << path;
  }
  const std::string text = Log();
  for (const char* key :
       {"Eve", "Link", "Self", "Locator", "Proc", "Art", "Pipe", "World"}) {
    const std::string told =
        "| Problem: C:\\Korvan\\People \"" + std::string(key) + "\" names ";
    const std::size_t first = text.find(told);
    EXPECT_NE(first, std::string::npos) << key << "\n" << text;
    EXPECT_EQ(text.find(told, first + 1), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace demo
