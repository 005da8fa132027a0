// Sharing the demo world and joining it, as two or three computers on one
// machine: each has a drives folder of its own, whose S: links to one folder
// that stands for the share. What each computer's window will read (its
// People "I", the player's "World", the land types' pictures) names the
// share; a refusal says why and writes nothing.
#include "demo/shared_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "databank/store.h"
#include "test_machine.h"
#include "text/text.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// One computer: its drives folder, with S: and T: linked to the shares.
class Computer {
 public:
  // Builds one computer's drives folder: c is its own C:, while s and t are directory links to the
  // two host folders that stand for the shares, so every Computer made with the same two folders
  // sees the same S: and T:. create_directory_symlink throws if a link already exists, so each
  // Computer needs a drives folder of its own. The host gets an explicitly empty environment map
  // and is kept for the Computer's whole life.
  Computer(const std::string& drives, const std::string& share,
           const std::string& other_share)
      : drives_(drives) {
    fs::create_directories(drives + "/c");
    fs::create_directory_symlink(share, drives + "/s");
    fs::create_directory_symlink(other_share, drives + "/t");
    platform::HostOptions options;
    options.drives_root = drives;
    options.environment = std::map<std::string, std::string>();
    host_ = std::make_unique<platform::HostPlatform>(std::move(options));
  }

  ShareOutcome Share(const std::string& folder, const std::string& player = "",
                     bool allow_local = true) {
    databank::Store store(*host_);
    return ShareWorld(*host_, store, {folder, player, allow_local});
  }
  // An empty player name is refused with "--join needs the new player's name" and writes nothing.
  ShareOutcome Join(const std::string& folder, const std::string& player,
                    bool allow_local = true) {
    databank::Store store(*host_);
    return JoinWorld(*host_, store, {folder, player, allow_local});
  }
  std::string Value(const std::string& databank, const std::string& key) {
    databank::Store store(*host_);
    return store.Query(databank, key);
  }
  // Lays the demo world on this computer's own C:. A later Share then moves it onto the share
  // (kMoved), while a later Join is refused because the computer plays another world already.
  void MakeOwnWorld() {
    databank::Store store(*host_);
    CreateDemoWorld(store);
  }
  const std::string& drives() const { return drives_; }

 private:
  std::string drives_;
  std::unique_ptr<platform::HostPlatform> host_;
};

// The share folders are made before the computers, so their S: and T: links point at real folders
// from the start.
class SharedWorldTest : public test_support::TestMachine {
 protected:
  SharedWorldTest()
      : share_(root() + "/server/games"), other_share_(root() + "/server/t") {
    fs::create_directories(share_);
    fs::create_directories(other_share_);
    ann_ = std::make_unique<Computer>(root() + "/ann", share_, other_share_);
    bob_ = std::make_unique<Computer>(root() + "/bob", share_, other_share_);
  }

  // Every file below a host folder, by its path, with a digest of its bytes
  // (whole bitmaps would flood a failure's message).
  static std::map<std::string, std::size_t> Files(const std::string& folder) {
    // Keyed by the full host path, unlike a path relative to the folder, so one map can hold files
    // from every computer and both shares. recursive_directory_iterator does not follow directory
    // links by default, so the s and t links are not walked again; the shares are counted once,
    // through root()/server. Two maps compare equal when every file keeps the same hash.
    std::map<std::string, std::size_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().string()] = std::hash<std::string>()(
          std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
  }
  // A snapshot of everything the test made: both computers, any third one and both shares.
  // Comparing two snapshots proves that a call wrote, removed and added no file.
  std::map<std::string, std::size_t> AllFiles() { return Files(root()); }

  std::string share_;
  std::string other_share_;
  std::unique_ptr<Computer> ann_;
  std::unique_ptr<Computer> bob_;
};

TEST_F(SharedWorldTest, OneSharesTheOtherJoinsAndEachPlaysItsOwnPlayer) {
  // A lower-case drive letter, forward slashes and a trailing slash still name the same folder
  // that Bob then joins as S:\Korvan.
  EXPECT_EQ(ann_->Share("s:/Korvan/"), ShareOutcome::kLaidOut);
  EXPECT_EQ(bob_->Join("S:\\Korvan", "Bob"), ShareOutcome::kJoined);

  for (Computer* computer : {ann_.get(), bob_.get()}) {
    SCOPED_TRACE(computer->drives());
    EXPECT_EQ(computer->Value("C:\\FileLoc", "Korvan databanks at"),
              "C:\\Korvan");
    // Each computer reads its own player databank through its People "I" entry, so the loop checks
    // Ann's and Bob's databanks alike.
    const std::string me = computer->Value("C:\\Korvan\\People", "I");
    EXPECT_EQ(computer->Value(me, "World"), "S:\\Korvan\\Korvan.wld");
    // The land types the window reads from its root name their pictures on
    // the share, in both forms of the world's "Picture".
    EXPECT_EQ(computer->Value("C:\\Korvan\\Grass.lnd", "Picture"),
              "S:\\Korvan\\Grass.bmp");
    EXPECT_EQ(computer->Value("C:\\Korvan\\Snow.lnd", "Picture"),
              "S:\\Korvan\\Art\\Snow.bmp");
    EXPECT_EQ(computer->Value("C:\\Korvan\\Horse.trv", "Move"), "6");
    for (const char* picture : {"Blank.bmp", "I.bmp", "Other.bmp"}) {
      EXPECT_TRUE(
          fs::is_regular_file(computer->drives() + "/c/Korvan/" + picture))
          << picture;
    }
    // Only the local copies of land types and pictures stay on C:; the world itself and the
    // unfinished mark exist only on the share.
    EXPECT_FALSE(fs::exists(computer->drives() + "/c/Korvan/Korvan.wld"));
    EXPECT_FALSE(
        fs::exists(computer->drives() + "/c/Korvan/demo-world.unfinished"));
  }
  EXPECT_EQ(ann_->Value("C:\\Korvan\\People", "I"), "S:\\Korvan\\Ann.plr");
  EXPECT_EQ(bob_->Value("C:\\Korvan\\People", "I"), "S:\\Korvan\\Bob.plr");
  EXPECT_EQ(ann_->Value("S:\\Korvan\\Players", "Ann"), "S:\\Korvan\\Ann.plr");
  EXPECT_EQ(ann_->Value("S:\\Korvan\\Players", "Bob"), "S:\\Korvan\\Bob.plr");
  // Bob starts on a free cell of land, next to Ann.
  const std::string ann_at = ann_->Value("S:\\Korvan\\Ann.plr", "World X") +
                             "," +
                             ann_->Value("S:\\Korvan\\Ann.plr", "World Y");
  const std::string bob_at = bob_->Value("S:\\Korvan\\Bob.plr", "World X") +
                             "," +
                             bob_->Value("S:\\Korvan\\Bob.plr", "World Y");
  EXPECT_EQ(ann_at, "5,6");
  EXPECT_EQ(bob_at, "4,5");
  EXPECT_EQ(bob_->Value("S:\\Korvan\\Bob.plr", "Moved"), "0");
  EXPECT_FALSE(fs::exists(share_ + "/Korvan/demo-world.unfinished"));

  // Run again, each is told it plays the world already, and nothing moves.
  const auto before = AllFiles();
  // Both calls return kAlready, and the snapshot taken just before must match afterwards byte for
  // byte.
  EXPECT_EQ(ann_->Share("S:\\Korvan"), ShareOutcome::kAlready);
  EXPECT_EQ(bob_->Join("S:\\Korvan", "Bob"), ShareOutcome::kAlready);
  EXPECT_EQ(AllFiles(), before);
}

TEST_F(SharedWorldTest, AComputersOwnWorldMovesOntoTheShareWithItsPlayer) {
  ann_->MakeOwnWorld();
  // T:\Worlds does not exist beforehand, since other_share_ starts empty, so Share makes the
  // nested folders too.
  ASSERT_EQ(ann_->Share("T:\\Worlds\\Korvan"), ShareOutcome::kMoved);
  EXPECT_EQ(ann_->Value("C:\\Korvan\\People", "I"),
            "T:\\Worlds\\Korvan\\Ann.plr");
  EXPECT_EQ(ann_->Value("T:\\Worlds\\Korvan\\Ann.plr", "World"),
            "T:\\Worlds\\Korvan\\Korvan.wld");
  EXPECT_EQ(ann_->Value("T:\\Worlds\\Korvan\\Players", "Ann"),
            "T:\\Worlds\\Korvan\\Ann.plr");
  // A width of 64 shows that the world on the share is the demo world made by MakeOwnWorld, not a
  // new one laid out.
  EXPECT_EQ(ann_->Value("T:\\Worlds\\Korvan\\Korvan.wld", "World width"), "64");
  // The pictures named in the root and by a full path both moved along.
  EXPECT_EQ(ann_->Value("C:\\Korvan\\Grass.lnd", "Picture"),
            "T:\\Worlds\\Korvan\\Grass.bmp");
  EXPECT_EQ(ann_->Value("C:\\Korvan\\Snow.lnd", "Picture"),
            "T:\\Worlds\\Korvan\\Art\\Snow.bmp");
  EXPECT_TRUE(
      fs::is_regular_file(other_share_ + "/Worlds/Korvan/Art/Snow.bmp"));
  EXPECT_TRUE(fs::is_regular_file(other_share_ + "/Worlds/Korvan/Grass.bmp"));
  // The world and its player live on the share alone now.
  EXPECT_FALSE(fs::exists(ann_->drives() + "/c/Korvan/Korvan.wld"));
  EXPECT_FALSE(fs::exists(ann_->drives() + "/c/Korvan/Ann.plr"));
  // A moved world is joined the same way as one that was laid out fresh.
  EXPECT_EQ(bob_->Join("T:\\Worlds\\Korvan", "Bob"), ShareOutcome::kJoined);
  EXPECT_EQ(bob_->Value("T:\\Worlds\\Korvan\\Bob.plr", "World"),
            "T:\\Worlds\\Korvan\\Korvan.wld");
}

TEST_F(SharedWorldTest, WhatCannotBeSharedOrJoinedIsRefusedWithItsReason) {
  // Setup for the refusals: Ann's world is on S:; Photos stands for a user's folder that holds
  // files; Cem.plr is dropped on the share without a Players entry, so the name check must also
  // look at the files there.
  ASSERT_EQ(ann_->Share("S:\\Korvan"), ShareOutcome::kLaidOut);
  fs::create_directories(other_share_ + "/Photos");
  std::ofstream(other_share_ + "/Photos/beach.jpg") << "not a world";
  std::ofstream(share_ + "/Korvan/Cem.plr") << "World=S:\\Korvan\\Korvan.wld";
  // Cem links to the same shares but has a world of its own on C:, so Join refuses it and Share
  // treats its world as one that moves with its player Ann.
  Computer cem(root() + "/cem", share_, other_share_);
  cem.MakeOwnWorld();
  const struct {
    const char* what;
    std::function<ShareOutcome()> run;
    const char* refusal;
  } cases[] = {
      {"a share that is not mounted",
       [&] { return bob_->Join("S:\\Korvan", "Bob", false); },
       "S:\\ is not a share: "},
      {"a share named without a drive letter",
       [&] { return bob_->Share("\\\\fileserver\\games\\Korvan"); },
       "named by a drive letter and a folder"},
      {"the computer's own drive", [&] { return bob_->Share("C:\\Korvan"); },
       "C: is each computer's own"},
      {"a drive without a folder", [&] { return bob_->Share("S:\\"); },
       "named by a drive letter and a folder"},
      {"a world already there", [&] { return bob_->Share("S:\\Korvan"); },
       "S:\\Korvan already holds a world"},
      {"a folder with files of its own",
       [&] { return bob_->Share("T:\\Photos"); },
       "T:\\Photos holds files already"},
      {"no world to join", [&] { return bob_->Join("T:\\Other", "Bob"); },
       "T:\\Other holds no world to join"},
      {"a name taken", [&] { return bob_->Join("S:\\Korvan", "Ann"); },
       "The name Ann is taken in S:\\Korvan"},
      {"a name taken in another case",
       [&] { return bob_->Join("S:\\Korvan", "aNN"); },
       "The name aNN is taken"},
      {"a name whose databank lies there",
       [&] { return bob_->Join("S:\\Korvan", "Cem"); },
       "(a databank S:\\Korvan\\Cem.plr lies there)"},
      {"no name", [&] { return bob_->Join("S:\\Korvan", ""); },
       "--join needs the new player's name"},
      {"a name that is no file name",
       [&] { return bob_->Join("S:\\Korvan", "..\\People"); },
       "is no player's name"},
      {"a device's name", [&] { return bob_->Join("S:\\Korvan", "nul"); },
       "Windows keeps it for a device"},
      {"a computer that plays another world",
       [&] { return cem.Join("S:\\Korvan", "Cem2"); },
       "This computer plays another world already"},
      {"a new name for a world that moves",
       [&] { return cem.Share("T:\\Korvan", "Zed"); },
       "moves with its player Ann"},
  };
  // Every case must throw Refused with its reason in the message and must leave every file under
  // root unchanged. A call that returns instead is recorded by ADD_FAILURE and the loop goes on;
  // any other exception escapes and fails the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = AllFiles();
    try {
      c.run();
      ADD_FAILURE() << "not refused";
    } catch (const Refused& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos)
          << refused.what();
    }
    EXPECT_EQ(AllFiles(), before);
  }
}

// demo-world as a program: its words, and a refusal's status and message.
TEST_F(SharedWorldTest, DemoWorldTakesItsWordsAndSaysWhyItRefuses) {
  // Runs demo-world against Bob's drives folder and returns its exit status, or -1 when AwaitExit
  // yields none, together with all it wrote to the output file.
  const auto run = [&](std::vector<std::string> words) {
    test_support::ChildProcess::Options options;
    options.arguments = std::move(words);
    options.environment = {{"VEQ_DRIVES", bob_->drives()},
                           {"VEQ_PROGRAM_DIR", root()}};
    options.output_file = root() + "/out.txt";
    test_support::ChildProcess child(DEMO_WORLD, options);
    const int status = child.AwaitExit().value_or(-1);
    std::ifstream in(root() + "/out.txt", std::ios::binary);
    return std::make_pair(status,
                          std::string(std::istreambuf_iterator<char>(in), {}));
  };
  // Each word list is a usage error, giving status 2 and the usage text: --share without a folder,
  // --player without --join, two --player words, --share together with --join, --allow-local
  // alone, and an unknown word.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{
           {"--share"},
           {"--player", "Bob"},
           {"--join", "S:\\Korvan", "--player", "Bob", "--player", "Cem"},
           {"--share", "S:\\Korvan", "--join", "S:\\Korvan"},
           {"--allow-local"},
           {"--now"}}) {
    const auto [status, output] = run(words);
    EXPECT_EQ(status, 2) << words[0];
    EXPECT_NE(output.find("usage: demo-world"), std::string::npos) << output;
  }
  // Without --allow-local the linked S: is not taken for a share: status 1, the reason is printed,
  // and C:\Korvan is never created.
  const auto [status, output] =
      run({"--join", "S:\\Korvan", "--player", "Bob"});
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("demo-world: S:\\ is not a share"), std::string::npos)
      << output;
  EXPECT_FALSE(fs::exists(bob_->drives() + "/c/Korvan"));
  // With --allow-local the share check passes, but no world has been laid on S: in this test, so
  // the join still fails with status 1.
  const auto [joined, said] =
      run({"--join", "S:\\Korvan", "--player", "Bob", "--allow-local"});
  EXPECT_EQ(joined, 1) << said;  // no world there yet
}

}  // namespace
}  // namespace demo
