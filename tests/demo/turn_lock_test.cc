// The turn lock of a world, held by one of several programs on a folder that
// stands for the share, on a clock the test moves: a free lock is taken, a
// held one kept while its holder beats, a still one taken over by exactly
// one follower, a stalled holder that wakes finds it lost, and nothing is
// ever written through a link.
#include "demo/turn_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_machine.h"

namespace demo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class TurnLockTest : public test_support::TestMachine {
 protected:
  TurnLockTest() { MakeFolder("S:\\Korvan"); }

  std::string LockPath() { return HostFile("S:\\Korvan") + "/Turns.lock"; }
  std::unique_ptr<TurnLock> NewLock(const std::string& who) {
    return std::make_unique<TurnLock>(LockPath(), who);
  }
  std::string Content() {
    std::ifstream in(LockPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The files of the world's folder.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(HostFile("S:\\Korvan"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  const TurnLock::Clock::time_point t0_ = TurnLock::Clock::now();
};

TEST_F(TurnLockTest, OneTakesAFreeLockAndTheOthersFollowWhileItBeats) {
  auto ann = NewLock("korvan-turns on ANN");
  auto bob = NewLock("korvan-turns on BOB");
  EXPECT_TRUE(ann->Beat(t0_));
  EXPECT_EQ(ann->change(), TurnLock::Change::kTook);
  EXPECT_FALSE(bob->Beat(t0_));
  EXPECT_EQ(bob->holder(), "korvan-turns on ANN");
  // A holder that beats keeps the lock however long the follower watches.
  for (int second = 1; second <= 30; ++second) {
    const auto now = t0_ + std::chrono::seconds(second);
    EXPECT_TRUE(ann->Beat(now)) << second;
    EXPECT_EQ(ann->change(), TurnLock::Change::kNone);
    EXPECT_FALSE(bob->Beat(now)) << second;
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"Turns.lock"});
}

TEST_F(TurnLockTest, ALockThatStandsStillIsTakenOverByExactlyOneFollower) {
  auto ann = NewLock("korvan-turns on ANN");
  auto bob = NewLock("korvan-turns on BOB");
  auto cem = NewLock("korvan-turns on CEM");
  ASSERT_TRUE(ann->Beat(t0_));
  EXPECT_FALSE(bob->Beat(t0_));
  EXPECT_FALSE(cem->Beat(t0_));
  // Ann's computer goes away: its lock file stands still from now on.
  const auto almost = t0_ + TurnLock::kStaleAfter - milliseconds(1);
  EXPECT_FALSE(bob->Beat(almost));
  EXPECT_FALSE(cem->Beat(almost));
  const auto stale = t0_ + TurnLock::kStaleAfter;
  const bool bob_took = bob->Beat(stale);
  const bool cem_took = cem->Beat(stale);
  EXPECT_NE(bob_took, cem_took);
  TurnLock& taker = bob_took ? *bob : *cem;
  TurnLock& other = bob_took ? *cem : *bob;
  EXPECT_EQ(taker.change(), TurnLock::Change::kTookOver);
  EXPECT_EQ(taker.previous_holder(), "korvan-turns on ANN");
  // The other one follows the new holder, which keeps the lock.
  for (int second = 0; second < 12; ++second) {
    const auto now = stale + std::chrono::seconds(second);
    EXPECT_TRUE(taker.Beat(now));
    EXPECT_FALSE(other.Beat(now));
    EXPECT_EQ(other.holder(), taker.holder());
  }
  // Ann's program wakes: it finds the lock another's and writes nothing.
  const std::string before = Content();
  EXPECT_FALSE(ann->Beat(stale + std::chrono::seconds(12)));
  EXPECT_EQ(ann->change(), TurnLock::Change::kLost);
  EXPECT_EQ(ann->holder(), taker.holder());
  EXPECT_EQ(Content(), before);
  EXPECT_TRUE(taker.Beat(stale + std::chrono::seconds(13)));
  // No claim is left behind.
  EXPECT_EQ(Files(), std::vector<std::string>{"Turns.lock"});
}

TEST_F(TurnLockTest, AReleasedLockIsTakenAtTheNextBeat) {
  auto ann = NewLock("korvan-turns on ANN");
  auto bob = NewLock("korvan-turns on BOB");
  ASSERT_TRUE(ann->Beat(t0_));
  EXPECT_FALSE(bob->Beat(t0_));
  ann.reset();  // the program ends: the lock file goes
  EXPECT_TRUE(bob->Beat(t0_ + milliseconds(10)));
  EXPECT_EQ(bob->change(), TurnLock::Change::kTook);
}

TEST_F(TurnLockTest, AClaimOfAFollowerThatDiedIsClearedAndTheLockTakenOver) {
  auto ann = NewLock("korvan-turns on ANN");
  auto bob = NewLock("korvan-turns on BOB");
  ASSERT_TRUE(ann->Beat(t0_));
  EXPECT_FALSE(bob->Beat(t0_));
  // Every second name that a follower could make for this file stands
  // there already: such a follower died between its claim and the removal.
  struct stat st;
  ASSERT_EQ(::stat(LockPath().c_str(), &st), 0);
  std::ostringstream claim;
  claim << LockPath() << "." << std::hex << st.st_ino << "-"
        << std::hash<std::string>()(Content()) << ".claim";
  ASSERT_EQ(::link(LockPath().c_str(), claim.str().c_str()), 0);
  EXPECT_FALSE(bob->Beat(t0_ + TurnLock::kStaleAfter));
  EXPECT_FALSE(bob->Beat(t0_ + 2 * TurnLock::kStaleAfter));
  EXPECT_TRUE(bob->Beat(t0_ + 2 * TurnLock::kStaleAfter + milliseconds(1)));
  EXPECT_EQ(bob->change(), TurnLock::Change::kTookOver);
  EXPECT_EQ(Files(), std::vector<std::string>{"Turns.lock"});
}

TEST_F(TurnLockTest, ALinkAtTheLocksNameIsNeverFollowed) {
  WriteFile("C:\\Private\\notes", "mine\n");
  fs::create_symlink(HostFile("C:\\Private\\notes"), LockPath());
  auto ann = NewLock("korvan-turns on ANN");
  EXPECT_THROW(ann->Beat(t0_), std::runtime_error);
  EXPECT_THROW(ann->Beat(t0_ + TurnLock::kStaleAfter * 3), std::runtime_error);
  EXPECT_FALSE(ann->held());
  EXPECT_EQ(ReadFile("C:\\Private\\notes"), "mine\n");
}

}  // namespace
}  // namespace demo
