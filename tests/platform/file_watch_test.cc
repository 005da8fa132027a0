// The host's watch of files hears every way a program changes a watched
// file, and nothing else: writes in place, replacement by rename, creation,
// deletion, another case of the name; files beside them are not heard.
// Files it cannot hear are the caller's to look at.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/posix/host_file_watch.h"
#include "test_machine.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;

class FileWatchTest : public test_support::TestMachine {
 protected:
  std::string Host(const std::string& below_c) {
    return drives_root() + "/c/" + below_c;
  }
  void Write(const std::string& below_c, const std::string& bytes) {
    fs::create_directories(fs::path(Host(below_c)).parent_path());
    std::ofstream(Host(below_c), std::ios::binary) << bytes;
  }
  // Whether the descriptor is readable now, without waiting: the kernel
  // queues an event before the call that made the change returns.
  static bool Readable(int descriptor) {
    struct pollfd waiting {
      descriptor, POLLIN, 0
    };
    return ::poll(&waiting, 1, 0) == 1;
  }
};

TEST_F(FileWatchTest, HearsEveryKindOfChangeToAWatchedFileAndNoOther) {
  const std::string player = "C:\\Korvan\\Ann.plr";
  const std::string land = "C:\\Korvan\\Grass.lnd";
  const std::string missing = "C:\\Korvan\\Boat.trv";
  const std::string picture = "C:\\Art\\Grass.bmp";
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> heard;
  } cases[] = {
      {"a write in place",
       [&] { std::ofstream(Host("Korvan/Ann.plr"), std::ios::app) << "X=1"; },
       {player}},
      {"a new file renamed over it",
       [&] {
         Write("Korvan/Grass.swp", "Picture=Hill.bmp\r\n");
         fs::rename(Host("Korvan/Grass.swp"), Host("Korvan/Grass.lnd"));
       },
       {land}},
      {"a missing file made",
       [&] { Write("Korvan/Boat.trv", "Move=4"); },
       {missing}},
      {"a file deleted", [&] { fs::remove(Host("Art/Grass.bmp")); }, {picture}},
      {"its name made in another case",
       [&] { Write("Korvan/ANN.PLR", "Side=Orc"); },
       {player}},
      {"its time set",
       [&] {
         fs::last_write_time(Host("Korvan/Grass.lnd"),
                             fs::file_time_type::clock::now());
       },
       {land}},
      // The descriptor wakes the caller, who finds nothing.
      {"a file beside them", [&] { Write("Korvan/Bob.plr", "Food=1"); }, {}},
  };
  for (const auto& c : cases) {
    fs::remove_all(Host("Korvan"));
    fs::remove_all(Host("Art"));
    Write("Korvan/Ann.plr", "Food=12\r\n");
    Write("Korvan/Grass.lnd", "Picture=Grass.bmp\r\n");
    Write("Art/Grass.bmp", "BM");
    auto watch = platform().NewFileWatch();
    watch->Watch({player, land, missing, picture});
    ASSERT_GE(watch->descriptor(), 0) << "no inotify on this machine";
    EXPECT_TRUE(watch->unheard().empty()) << c.what;
    EXPECT_FALSE(Readable(watch->descriptor())) << c.what;
    c.change();
    if (!c.heard.empty()) {
      EXPECT_TRUE(Readable(watch->descriptor())) << c.what;
    }
    EXPECT_EQ(watch->TakeHeard(), c.heard) << c.what;
    EXPECT_TRUE(watch->TakeHeard().empty()) << c.what << ": taken twice";
    EXPECT_FALSE(Readable(watch->descriptor())) << c.what;
  }
}

TEST_F(FileWatchTest, ReadingAndLockingAWatchedFileWakeNobody) {
  Write("Korvan/Ann.plr", "Food=12\r\n");
  auto watch = platform().NewFileWatch();
  watch->Watch({"C:\\Korvan\\Ann.plr"});
  EXPECT_EQ(platform().ReadAll("C:\\Korvan\\Ann.plr"), "Food=12\r\n");
  platform().Stat("C:\\KORVAN\\ANN.PLR");
  platform().OpenLocked("C:\\Korvan\\Ann.plr", platform::LockMode::kShared,
                        false);
  EXPECT_FALSE(Readable(watch->descriptor()));
}

TEST_F(FileWatchTest, AWatchedSetReplacedHearsOnlyItsNewFiles) {
  Write("Korvan/Ann.plr", "Food=12\r\n");
  Write("Art/Grass.bmp", "BM");
  auto watch = platform().NewFileWatch();
  watch->Watch({"C:\\Korvan\\Ann.plr", "C:\\Art\\Grass.bmp"});
  watch->Watch({"C:\\KORVAN\\ann.plr"});
  Write("Art/Grass.bmp", "BM2");
  EXPECT_TRUE(watch->TakeHeard().empty()) << "a folder no longer watched";
  Write("Korvan/Ann.plr", "Food=13\r\n");
  EXPECT_EQ(watch->TakeHeard(),
            std::vector<std::string>{"C:\\KORVAN\\ann.plr"});
}

TEST_F(FileWatchTest, AFolderMovedAwayAndBackIsWatchedAgain) {
  Write("Korvan/Ann.plr", "Food=12\r\n");
  auto watch = platform().NewFileWatch();
  const std::vector<std::string> paths = {"C:\\Korvan\\Ann.plr"};
  watch->Watch(paths);
  fs::rename(Host("Korvan"), Host("Old"));
  EXPECT_EQ(watch->TakeHeard(), paths);
  Write("Korvan/Ann.plr", "Food=1\r\n");
  watch->Watch(paths);  // as the caller does after it looked again
  Write("Old/Ann.plr", "Food=2\r\n");
  EXPECT_TRUE(watch->TakeHeard().empty()) << "the moved folder is not heard";
  std::ofstream(Host("Korvan/Ann.plr"), std::ios::app) << "X=1";
  EXPECT_EQ(watch->TakeHeard(), paths);
}

TEST_F(FileWatchTest, ADriveLinkPointedElsewhereIsFollowedAtTheNextWatch) {
  Write("One/Korvan/Ann.plr", "Food=1\r\n");
  Write("Two/Korvan/Ann.plr", "Food=2\r\n");
  fs::create_directory_symlink(Host("One"), drives_root() + "/s");
  auto watch = platform().NewFileWatch();
  const std::vector<std::string> paths = {"S:\\Korvan\\Ann.plr"};
  watch->Watch(paths);
  fs::remove(drives_root() + "/s");
  fs::create_directory_symlink(Host("Two"), drives_root() + "/s");
  watch->Watch(paths);
  Write("One/Korvan/Ann.plr", "Food=3\r\n");
  EXPECT_TRUE(watch->TakeHeard().empty()) << "the old target is not heard";
  Write("Two/Korvan/Ann.plr", "Food=4\r\n");
  EXPECT_EQ(watch->TakeHeard(), paths);
}

TEST_F(FileWatchTest, WhatCannotBeHeardIsLeftToTheCaller) {
  // A share that is not mapped cannot even be found, and a missing folder
  // cannot be watched (a FUSE or network mount is not at hand on every test
  // machine). Names match whatever the case of their letters.
  Write("Korvan/Ann.plr", "Food=12\r\n");
  auto watch = platform().NewFileWatch();
  watch->Watch({"\\\\nowhere\\share\\Ann.plr", "C:\\Korvan\\Ann.plr",
                "C:\\Missing\\Ann.plr"});
  EXPECT_EQ(watch->unheard(),
            (std::vector<std::string>{"\\\\nowhere\\share\\Ann.plr",
                                      "C:\\Missing\\Ann.plr"}));
  EXPECT_EQ(platform::HostFileWatch::MatchKey("Bj\xC3\xB6rn.PLR"),
            platform::HostFileWatch::MatchKey("BJ\xC3\x96RN.plr"));
  platform::DeafFileWatch deaf;
  deaf.Watch({"C:\\Korvan\\Ann.plr"});
  EXPECT_EQ(deaf.descriptor(), -1);
  EXPECT_EQ(deaf.unheard(), std::vector<std::string>{"C:\\Korvan\\Ann.plr"});
}

}  // namespace
}  // namespace platform_test
