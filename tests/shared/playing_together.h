// PlayingTogether: two computers that play one world on a share, set up as a
// new user sets them up (docs/shared-disk.md, "Playing together"): Ann's
// computer lays the demo world out on the share with demo-world --share,
// Bob's joins it with demo-world --join.
//
// The share is a folder of this machine. Where the machine allows FUSE
// mounts (root, /dev/fuse, bindfs), each computer mounts it on a mount point
// of its own, so that their kernel locks never meet, as on two computers;
// elsewhere each computer's S: links to the folder itself (and demo-world
// is told --allow-local). Each computer has its own drives folder (C:\FileLoc
// with turns of a second, C:\Temp\STATUS, its program directory C:\Program)
// and its own computer name.
#ifndef KORVAN_TESTS_SHARED_PLAYING_TOGETHER_H_
#define KORVAN_TESTS_SHARED_PLAYING_TOGETHER_H_

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "fuse_mount.h"
#include "platform/posix/host_platform.h"

namespace shared_test {

class PlayingComputer {
 public:
  // Lays out the computer `name` ("Ann") in the host folder `folder`, its S:
  // leading to `share` (a mount point or the share's folder).
  PlayingComputer(std::string name, const std::string& folder,
                  const std::string& share);

  const std::string& name() const { return name_; }
  std::string ComputerName() const;
  const std::string& drives() const { return drives_; }
  // The environment of the programs this computer runs.
  std::map<std::string, std::optional<std::string>> Environment() const;
  // Runs demo-world with `arguments` and gives its exit status; its output
  // goes to `output` when given.
  int DemoWorld(const std::vector<std::string>& arguments,
                std::string* output = nullptr);
  // Starts korvan-turns as the window's start would.
  std::unique_ptr<test_support::ChildProcess> StartTurns();
  // korvan-turns' log on this computer.
  std::string TurnsLog() const;
  // A host platform over this computer's drives, for a window.
  std::unique_ptr<platform::HostPlatform> Platform() const;
  // A value as this computer's programs read it.
  std::string Value(const std::string& databank, const std::string& key) const;

 private:
  std::string name_;
  std::string folder_;
  std::string drives_;
};

class PlayingTogether : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  PlayingComputer& ann() { return *ann_; }
  PlayingComputer& bob() { return *bob_; }
  // Whether each computer mounts the share (else both link to its folder).
  bool mounted() const { return !mounts_.empty(); }
  // What demo-world is told beside its command: --allow-local on a share
  // that is a folder of this computer.
  std::vector<std::string> Where(std::vector<std::string> arguments) const;
  // Ann shares the demo world as Ann, Bob joins it as Bob.
  void ShareAndJoin();
  // The bytes of a file of the share, by its path below it.
  std::string ReadShared(const std::string& below) const;

 private:
  std::string root_;
  std::string share_;
  std::vector<std::unique_ptr<test_support::FuseMount>> mounts_;
  std::unique_ptr<PlayingComputer> ann_;
  std::unique_ptr<PlayingComputer> bob_;
};

}  // namespace shared_test

#endif  // KORVAN_TESTS_SHARED_PLAYING_TOGETHER_H_
