// A move on a FUSE mount, whose file system refuses the rename that never
// replaces: another computer that puts a file at the target name while the
// move runs keeps its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fuse_mount.h"
#include "test_machine.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Put(const std::string& host_path, const std::string& bytes) {
  std::ofstream(host_path, std::ios::binary) << bytes;
}

class RenameOnFuseTest : public test_support::TestMachine {
 protected:
  void SetUp() override {
    const std::string why_not = test_support::FuseMount::WhyNot();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    server_ = root() + "/server";
    fs::create_directories(server_);
    mount_.emplace(server_, root() + "/mnt");
    share_ = platform().ToWindowsPath(mount_->target());
  }
  void TearDown() override { mount_.reset(); }

  std::string server_;  // the folder as the server has it
  std::string share_;   // the mount, in Windows form
  std::optional<test_support::FuseMount> mount_;
};

// The other computer links a file of its own into place whenever the target
// name is free, after a short random pause; this one moves files to the
// same name, and takes whatever stands there aside after each attempt. Every
// file the other computer placed must be found: none was replaced.
TEST_F(RenameOnFuseTest, AMoveNeverReplacesAFileMadeMeanwhile) {
  constexpr int kMoves = 400;
  const std::string target = server_ + "/target";
  std::atomic<bool> done{false};
  std::set<std::string> placed;
  std::thread other([&] {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> pause_us(0, 3000);
    for (int n = 0; !done; ++n) {
      const std::string mine = server_ + "/other." + std::to_string(n);
      const std::string content = "other " + std::to_string(n);
      Put(mine, content);
      while (!done) {
        std::this_thread::sleep_for(
            std::chrono::microseconds(pause_us(random)));
        if (::link(mine.c_str(), target.c_str()) == 0) {
          placed.insert(content);
          break;
        }
      }
      ::unlink(mine.c_str());
    }
  });

  std::set<std::string> found;
  int moved = 0;
  for (int i = 0; i < kMoves; ++i) {
    const std::string content = "moved " + std::to_string(i);
    Put(server_ + "/source", content);
    try {
      platform().Rename(share_ + "\\source", share_ + "\\target");
      ++moved;
    } catch (const platform::Error& error) {
      EXPECT_NE(std::string(error.what()).find("exists"), std::string::npos)
          << error.what();
      fs::remove(server_ + "/source");
    }
    const std::string aside = server_ + "/aside";
    if (::rename(target.c_str(), aside.c_str()) == 0) {
      found.insert(Slurp(aside));
      fs::remove(aside);
    }
  }
  done = true;
  other.join();
  const std::string aside = server_ + "/aside";
  if (::rename(target.c_str(), aside.c_str()) == 0) found.insert(Slurp(aside));

  std::vector<std::string> replaced;
  for (const std::string& content : placed) {
    if (found.count(content) == 0) replaced.push_back(content);
  }
  EXPECT_TRUE(replaced.empty()) << replaced.size() << " of " << placed.size()
                                << " files of the other computer replaced";
  int moves_found = 0;
  for (const std::string& content : found) {
    if (content.rfind("moved ", 0) == 0) ++moves_found;
  }
  EXPECT_EQ(moves_found, moved) << "a moved file went missing";
  // Both sides put files in place, so the race was met at all.
  EXPECT_GT(moved, 0);
  EXPECT_FALSE(placed.empty());
}

}  // namespace
