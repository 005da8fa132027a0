// Folder watches take every change that another thread or process made
// before the caller's last system call returned, whether the kernel's ring
// of completions says so or their queue is read; and report nothing when
// nothing changed.
#include "platform/posix/folder_watches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "test_machine.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;

using Asking = platform::FolderWatches::Asking;

class FolderWatchesTest : public test_support::TestMachine,
                          public ::testing::WithParamInterface<Asking> {
 protected:
  FolderWatchesTest()
      : folder_(root() + "/watched"),
        watches_(platform::FolderWatches::kMostWatches,
                 platform::FolderWatches::Events::kNames, GetParam()) {
    fs::create_directories(folder_);
    watch_ = watches_.Watch(folder_);
  }

  // Makes a name in the watched folder in a child process, and waits for it
  // to end.
  void ChangeInAnotherProcess(int round) {
    const std::string name = folder_ + "/made." + std::to_string(round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ofstream(name) << round;
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }

  // The same by another thread of this process.
  void ChangeInAnotherThread(int round) {
    const std::string name = folder_ + "/made." + std::to_string(round);
    std::thread([&] { std::ofstream(name) << round; }).join();
  }

  std::string folder_;
  platform::FolderWatches watches_;
  int watch_ = -1;
};

TEST_P(FolderWatchesTest, EveryChangeMadeBeforeTheLastCallIsTaken) {
  ASSERT_GE(watch_, 0);
  const struct {
    const char* by;
    std::function<void(int)> change;
  } makers[] = {
      {"another process", [&](int round) { ChangeInAnotherProcess(round); }},
      {"another thread", [&](int round) { ChangeInAnotherThread(round); }},
  };
  for (const auto& maker : makers) {
    SCOPED_TRACE(maker.by);
    for (int round = 0; round < 200; ++round) {
      // Nothing happened: nothing is reported, and the next change is.
      struct stat st;
      ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
      EXPECT_FALSE(watches_.TakeChanges().any()) << "round " << round;
      maker.change(round);
      EXPECT_TRUE(watches_.TakeChanges().Touches(watch_)) << "round " << round;
      // A change this thread made is taken too.
      fs::remove(folder_ + "/made." + std::to_string(round));
      EXPECT_TRUE(watches_.TakeChanges().Touches(watch_)) << "round " << round;
    }
  }
}

TEST_P(FolderWatchesTest, AnotherThreadTakesTheChangesToo) {
  ASSERT_GE(watch_, 0);
  std::ofstream(folder_ + "/made") << "x";
  bool touched = false;
  std::thread([&] { touched = watches_.TakeChanges().Touches(watch_); }).join();
  EXPECT_TRUE(touched);
  std::thread([&] { touched = watches_.TakeChanges().any(); }).join();
  EXPECT_FALSE(touched);
  // Back on the thread that made the watches, the changes since are taken.
  fs::remove(folder_ + "/made");
  EXPECT_TRUE(watches_.TakeChanges().Touches(watch_));
  EXPECT_FALSE(watches_.TakeChanges().any());
}

INSTANTIATE_TEST_SUITE_P(ByReading, FolderWatchesTest,
                         ::testing::Values(Asking::kRead));
INSTANTIATE_TEST_SUITE_P(RingFirst, FolderWatchesTest,
                         ::testing::Values(Asking::kRingFirst));

}  // namespace
}  // namespace platform_test
