// The memo of resolved paths never hands out a path that no longer exists
// and never hides an exact name made after it: with its folders watched, and
// with the plain checks that network file systems get.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "platform/posix/folder_watches.h"
#include "platform/posix/host_platform.h"
#include "test_machine.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;

class PathMemoTest : public test_support::TestMachine,
                     public ::testing::WithParamInterface<bool> {
 protected:
  PathMemoTest() { MakeHost(); }

  // A fresh platform (the memo of a newly started program).
  void MakeHost() {
    host_.reset();
    platform::HostOptions options;
    options.drives_root = drives_root();
    options.program_dir = kProgramDirectory;
    options.environment = std::map<std::string, std::string>();
    options.watch_folders = GetParam();
    host_ = std::make_unique<platform::HostPlatform>(std::move(options));
  }

  // The plain checks trust a folder's stamp only once its last change lies
  // a moment back (path_memo.h); waiting that long after setting the files
  // up lets the memo answer the calls that follow, so that the tests see
  // its answers and not fresh searches.
  static void LetTheFoldersSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }

  platform::HostPlatform& host() { return *host_; }

  // Writes a file by its exact host name under drive C:.
  void Exactly(const std::string& relative, const std::string& bytes) {
    fs::create_directories(
        fs::path(drives_root() + "/c/" + relative).parent_path());
    std::ofstream(drives_root() + "/c/" + relative, std::ios::binary) << bytes;
  }
  std::int64_t Length(const std::string& windows) {
    return host().Stat(windows).length;
  }
  std::string HostRead(const std::string& relative) {
    std::ifstream in(drives_root() + "/c/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::unique_ptr<platform::HostPlatform> host_;
};

TEST_P(PathMemoTest, AnExactNameMadeLaterWinsAtOnce) {
  Exactly("Korvan/Ann.plr", "case-blind");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 10);
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 10);  // answered by the memo
  Exactly("KORVAN/ANN.PLR", "exact");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 5);
  EXPECT_EQ(host().ListedName("C:\\KORVAN\\ANN.PLR"), "ANN.PLR");
  EXPECT_EQ(host().ReadAll("C:\\KORVAN\\ANN.PLR"), "exact");
}

TEST_P(PathMemoTest, AnExactNameMadeByAnotherProcessWinsAtOnce) {
  Exactly("Korvan/Ann.plr", "case-blind");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 10);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ofstream(drives_root() + "/c/Korvan/ANN.PLR") << "exact";
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 5);
}

TEST_P(PathMemoTest, ARemovedFileIsNeverHandedOut) {
  Exactly("Korvan/Ann.plr", "case-blind");
  Exactly("Korvan/Bob", "exact");
  EXPECT_TRUE(host().Stat("C:\\KORVAN\\ANN.PLR").exists);
  EXPECT_TRUE(host().Stat("C:\\Korvan\\Bob").exists);
  fs::remove(drives_root() + "/c/Korvan/Ann.plr");
  fs::remove(drives_root() + "/c/Korvan/Bob");
  EXPECT_FALSE(host().Stat("C:\\KORVAN\\ANN.PLR").exists);
  EXPECT_FALSE(host().Stat("C:\\Korvan\\Bob").exists);
  EXPECT_EQ(host().ListedName("C:\\KORVAN\\ANN.PLR"), std::nullopt);
  // Another case of the name found afresh.
  Exactly("Korvan/ann.PLR", "other");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 5);
  EXPECT_EQ(host().ListedName("C:\\KORVAN\\ANN.PLR"), "ann.PLR");
}

TEST_P(PathMemoTest, AReaderOpensTheFileThatStandsThereNow) {
  // Readers open a remembered path without a look first: an open that fails
  // must find the path afresh, not take the file for missing.
  Exactly("Korvan/Bob", "first");
  LetTheFoldersSettle();
  EXPECT_EQ(host().ReadAll("C:\\Korvan\\Bob"), "first");
  fs::remove(drives_root() + "/c/Korvan/Bob");
  Exactly("Korvan/BOB", "second");
  EXPECT_EQ(host().ReadAll("C:\\Korvan\\Bob"), "second");
  fs::remove(drives_root() + "/c/Korvan/BOB");
  Exactly("Korvan/bob", "third");
  std::unique_ptr<platform::OpenFile> file =
      host().OpenLocked("C:\\Korvan\\Bob", platform::LockMode::kShared, false);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Read(0, 5), "third");
  file.reset();
  fs::remove(drives_root() + "/c/Korvan/bob");
  EXPECT_EQ(
      host().OpenLocked("C:\\Korvan\\Bob", platform::LockMode::kShared, false),
      nullptr);
  EXPECT_THROW(host().ReadAll("C:\\Korvan\\Bob"), platform::Error);
}

TEST_P(PathMemoTest, AFolderRenamedOnTheWayIsFollowed) {
  Exactly("Korvan/Ann.plr", "first");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 5);
  fs::rename(drives_root() + "/c/Korvan", drives_root() + "/c/Old");
  EXPECT_FALSE(host().Stat("C:\\KORVAN\\ANN.PLR").exists);
  Exactly("korvan/ann.plr", "second!");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 7);
  // A folder of the exact case made on the way wins too.
  Exactly("KORVAN/ANN.PLR", "third, exact");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 12);
}

TEST_P(PathMemoTest, ARenameByThisProcessIsSeenToo) {
  Exactly("Korvan/Ann.plr", "first");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 5);
  Exactly("Korvan/new", "second!");
  host().Delete("C:\\Korvan\\Ann.plr");
  host().Rename("C:\\Korvan\\new", "C:\\Korvan\\ANN.PLR");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 7);
  EXPECT_EQ(host().ListedName("C:\\korvan\\ann.plr"), "ANN.PLR");
}

TEST_P(PathMemoTest, ATwinThatSortsBeforeTheNameFoundWinsAtOnce) {
  Exactly("Korvan/Ann.plr", "found first");
  LetTheFoldersSettle();
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 11);
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 11);
  // Neither the exact name nor missing: the first match in byte order.
  Exactly("Korvan/ANn.plr", "sorts first");
  EXPECT_EQ(host().ListedName("C:\\KORVAN\\ANN.PLR"), "ANn.plr");
  host().WriteAll("C:\\KORVAN\\ANN.PLR", "written");
  EXPECT_EQ(HostRead("Korvan/ANn.plr"), "written");
  EXPECT_EQ(HostRead("Korvan/Ann.plr"), "found first");
}

TEST_P(PathMemoTest, NamesComingAndGoingBesideTheFileHideNoTwin) {
  // A writer's lock file is made and removed beside the databank at every
  // write: the folder changes, and the memo must still see a twin that
  // comes right after, and an exact name after that.
  Exactly("Korvan/Ann.plr", "found first");
  LetTheFoldersSettle();
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 11);
  for (int write = 0; write < 3; ++write) {
    Exactly("Korvan/DSP.Ann.plr.LCK", "Computer=ANN");
    EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 11);
    fs::remove(drives_root() + "/c/Korvan/DSP.Ann.plr.LCK");
    EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 11);
  }
  Exactly("Korvan/ANn.plr", "sorts first");
  EXPECT_EQ(host().ListedName("C:\\KORVAN\\ANN.PLR"), "ANn.plr");
  Exactly("Korvan/DSP.Ann.plr.LCK", "Computer=ANN");
  Exactly("Korvan/ANN.PLR", "exact");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 5);
  EXPECT_EQ(host().ListedName("C:\\KORVAN\\ANN.PLR"), "ANN.PLR");
}

TEST_P(PathMemoTest, ADriveLinkPointedElsewhereIsFollowed) {
  const std::string one = root() + "/one", two = root() + "/two";
  fs::create_directories(one + "/Korvan");
  fs::create_directories(two + "/Korvan");
  std::ofstream(one + "/Korvan/Ann.plr") << "one";
  // The new target holds the old match and the exact name, which wins.
  std::ofstream(two + "/Korvan/Ann.plr") << "two, case-blind";
  std::ofstream(two + "/Korvan/ANN.PLR") << "two!";
  fs::create_directory_symlink(one, drives_root() + "/s");
  LetTheFoldersSettle();
  EXPECT_EQ(host().ReadAll("S:\\Korvan\\ANN.PLR"), "one");
  EXPECT_EQ(host().ReadAll("S:\\Korvan\\ANN.PLR"), "one");
  fs::rename(drives_root() + "/s", drives_root() + "/s.old");
  fs::create_directory_symlink(two, drives_root() + "/s");
  EXPECT_EQ(host().ReadAll("S:\\Korvan\\ANN.PLR"), "two!");
  EXPECT_EQ(host().ListedName("S:\\Korvan\\ANN.PLR"), "ANN.PLR");
}

TEST_P(PathMemoTest, ABlockedSignalHidesNoChange) {
  // A program started with signals blocked (the mask is inherited through
  // exec) and one that blocks them later are served alike.
  sigset_t blocked, before;
  ::sigfillset(&blocked);
  ::sigdelset(&blocked, SIGKILL);
  ::sigdelset(&blocked, SIGSTOP);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
  MakeHost();
  Exactly("Korvan/Ann.plr", "case-blind");
  LetTheFoldersSettle();
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 10);
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 10);
  Exactly("Korvan/ANN.PLR", "exact");
  EXPECT_EQ(Length("C:\\KORVAN\\ANN.PLR"), 5);
  host().WriteAll("C:\\KORVAN\\ANN.PLR", "written");
  EXPECT_EQ(HostRead("Korvan/ANN.PLR"), "written");
  EXPECT_EQ(HostRead("Korvan/Ann.plr"), "case-blind");
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// The watches this process holds, by its inotify descriptors.
std::vector<std::size_t> WatchesHeld() {
  std::vector<std::size_t> held;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error).string() != "anon_inode:inotify") {
      continue;
    }
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    std::size_t watches = 0;
    for (std::string line; std::getline(info, line);) {
      if (line.rfind("inotify wd:", 0) == 0) ++watches;
    }
    held.push_back(watches);
  }
  return held;
}

TEST_P(PathMemoTest, WatchesAreBoundedAndThePlainCheckTakesOverPastThem) {
  const std::size_t folders = platform::FolderWatches::kMostWatches + 60;
  for (std::size_t i = 0; i < folders; ++i) {
    Exactly("Many/d" + std::to_string(i) + "/f.db", "blind");
  }
  LetTheFoldersSettle();
  for (std::size_t i = 0; i < folders; ++i) {
    const std::string path = "C:\\Many\\D" + std::to_string(i) + "\\F.DB";
    EXPECT_EQ(Length(path), 5) << path;
    EXPECT_EQ(Length(path), 5) << path;
  }
  std::size_t most = 0;
  for (std::size_t held : WatchesHeld()) most = std::max(most, held);
  EXPECT_EQ(most, GetParam() ? platform::FolderWatches::kMostWatches : 0u);
  // The first folders' watches were given back: their paths are still
  // answered exactly.
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, folders - 1}) {
    Exactly("Many/D" + std::to_string(i) + "/F.DB", "exact");
    const std::string path = "C:\\Many\\D" + std::to_string(i) + "\\F.DB";
    EXPECT_EQ(host().ReadAll(path), "exact") << path;
  }
  for (std::size_t i : {std::size_t{2}, folders - 2}) {
    Exactly("Many/d" + std::to_string(i) + "/F.db", "earlier twin");
    const std::string path = "C:\\Many\\D" + std::to_string(i) + "\\F.DB";
    EXPECT_EQ(host().ReadAll(path), "earlier twin") << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Watched, PathMemoTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Plain, PathMemoTest, ::testing::Values(false));

}  // namespace
}  // namespace platform_test
