// The memo of resolved paths never hands out a path that no longer exists
// and never hides an exact name made after it: with its folders watched, and
// with the plain checks that network file systems get.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/host_platform.h"
#include "test_machine.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;

class PathMemoTest : public test_support::TestMachine,
                     public ::testing::WithParamInterface<bool> {
 protected:
  PathMemoTest() {
    platform::HostOptions options;
    options.drives_root = drives_root();
    options.program_dir = kProgramDirectory;
    options.environment = std::map<std::string, std::string>();
    options.watch_folders = GetParam();
    host_ = std::make_unique<platform::HostPlatform>(std::move(options));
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

INSTANTIATE_TEST_SUITE_P(Watched, PathMemoTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Plain, PathMemoTest, ::testing::Values(false));

}  // namespace
}  // namespace platform_test
