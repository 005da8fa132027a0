// A view holds the folders it looks in open, so that each file is found by
// its own name; over more folders than the process may hold descriptors it
// holds a bounded number, and gives one back when an open meets the limit:
// every read, write and log line of the view goes on working.
#include "platform/posix/held_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "test_machine.h"

namespace platform {
namespace {

// How many descriptors this process has open now.
int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
    count -= 3;  // ".", ".." and the listing's own
  }
  return count;
}

// Lowers the process's limit of descriptors until the end of the scope.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_NOFILE, &before_);
    struct rlimit lowered = before_;
    lowered.rlim_cur = limit;
    lowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
  bool lowered() const { return lowered_; }

 private:
  struct rlimit before_;
  bool lowered_ = false;
};

class HeldFoldersTest : public test_support::TestMachine {};

TEST_F(HeldFoldersTest, AViewOverMoreFoldersThanDescriptorsGoesOnWorking) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens descriptors of its own (a pipe to test
  // memory before it prints it, for one) and reports its own failure to get
  // them as a fault of the program: the plain build runs this case.
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  struct Case {
    const char* name;
    int limit;  // descriptors the process may have
    int folders;
  };
  const int in_use = OpenDescriptors();
  const std::vector<Case> cases = {
      {"a limit of 256 and 400 folders", 256, 400},
      // Fewer than the folders a view may hold are left: the held ones are
      // given back as opens meet the limit.
      {"a limit the held folders reach",
       in_use + static_cast<int>(HeldFolders::kMostFolders / 2), 100},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    std::vector<std::string> files;
    for (int i = 0; i < one.folders; ++i) {
      files.push_back("C:\\World\\F" + std::to_string(i) + "\\Picture.txt");
      WriteFile(files.back(), "Colour=" + std::to_string(i) + "\r\n");
    }
    DescriptorLimit limit(one.limit);
    ASSERT_TRUE(limit.lowered());
    platform().HoldFolders();
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < one.folders; ++i) {
        ASSERT_EQ(platform().ReadAll(files[i]),
                  "Colour=" + std::to_string(i) + "\r\n")
            << files[i];
        ASSERT_TRUE(platform().Stat(files[i]).exists) << files[i];
      }
    }
    // Writes and log lines within the same view.
    EXPECT_NO_THROW(platform().Append("C:\\World\\F7\\Picture.txt", "A=1\r\n"));
    EXPECT_NO_THROW(platform().Append("C:\\Program\\Turns.log", "a line\r\n"));
    std::unique_ptr<OpenFile> written =
        platform().OpenLocked(files.back(), LockMode::kExclusive, false);
    ASSERT_NE(written, nullptr);
    EXPECT_NO_THROW(written->Append("B=2\r\n"));
    written.reset();
    platform().ReleaseFolders();
    EXPECT_LE(OpenDescriptors(), in_use + 1);
  }
}

TEST_F(HeldFoldersTest, HoldTheFoldersUsedLastUpToTheBound) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < HeldFolders::kMostFolders + 10; ++i) {
    paths.push_back(root() + "/F" + std::to_string(i) + "/Picture.txt");
    MakeFolder("Z:" + root() + "/F" + std::to_string(i));
  }
  HeldFolders held;
  held.Hold();
  for (const std::string& path : paths) {
    EXPECT_NE(held.Find(path).folder_fd, AT_FDCWD) << path;
  }
  EXPECT_EQ(held.held(), HeldFolders::kMostFolders);
  // The one used longest ago went first; the one used last stays.
  const int last = held.Find(paths.back()).folder_fd;
  EXPECT_TRUE(held.GiveBackOne());
  EXPECT_EQ(held.held(), HeldFolders::kMostFolders - 1);
  EXPECT_EQ(held.Find(paths.back()).folder_fd, last);
  held.Release();
  EXPECT_EQ(held.held(), 0u);
  EXPECT_FALSE(held.GiveBackOne());
}

}  // namespace
}  // namespace platform
