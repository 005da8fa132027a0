// Writes on a share (a FUSE mount, whose kernel locks stay on this computer,
// so that lock files keep computers apart), whichever way a path leads
// there: a link in a local folder that leads onto the share takes the lock
// file beside the file it leads to; a share mounted under a running program
// is written with lock files from then on; and a link that another user of
// the share made there leads a write only to another place on the share.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuse_mount.h"
#include "platform/error.h"
#include "platform/lock_file.h"
#include "test_machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHost(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The ways a program writes a file: each takes the file's lock file first
// where its mount needs one.
struct Write {
  const char* name;
  std::function<void(HostPlatform&, const std::string&)> run;
};

std::vector<Write> Writes() {
  return {
      {"a writer's open",
       [](HostPlatform& host, const std::string& path) {
         std::unique_ptr<OpenFile> file =
             host.OpenLocked(path, LockMode::kExclusive, false);
         if (file == nullptr) throw Error("no file at " + path);
         file->Append("Moved=1\r\n");
       }},
      {"an append",
       [](HostPlatform& host, const std::string& path) {
         host.Append(path, "Moved=1\r\n");
       }},
  };
}

class ShareTest : public test_support::TestMachine {
 protected:
  void SetUp() override {
    const std::string why_not = test_support::FuseMount::WhyNot();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    server_ = root() + "/server";
    fs::create_directories(server_ + "/Korvan");
    mounts_.push_back(
        std::make_unique<test_support::FuseMount>(server_, root() + "/mnt"));
    // S: leads to the mount point, as docs/shared-disk.md sets it up.
    ASSERT_EQ(
        ::symlink((root() + "/mnt").c_str(), (drives_root() + "/s").c_str()),
        0);
    SetEnvironment("COMPUTERNAME", "ANN");
    platform().SetLockWait(std::chrono::milliseconds(300));
  }
  void TearDown() override { mounts_.clear(); }

  // A live holder of another computer, as its lock file on the server says.
  static void PlantLockFile(const std::string& server_folder,
                            const std::string& name) {
    WriteHost(server_folder + "/" + LockFileName(name),
              "Computer=BOB\r\nSystem=another\r\nProcess=4242\r\n"
              "Program=veq\r\n");
  }

  // Whether `write` of `path` waited for the lock file another computer
  // holds, and gave up at the lock wait as busy.
  bool WaitedForTheLockFile(const Write& write, const std::string& path) {
    try {
      write.run(platform(), path);
    } catch (const Error& error) {
      EXPECT_TRUE(error.busy()) << write.name << ": " << error.what();
      return error.busy();
    }
    return false;
  }

  std::string server_;
  std::vector<std::unique_ptr<test_support::FuseMount>> mounts_;
};

TEST_F(ShareTest, EveryWayOntoTheShareTakesTheLockFileBesideTheFile) {
  struct Way {
    const char* name;
    std::string path;
    std::function<void()> make;
  };
  const std::string mounted = root() + "/mnt/Korvan/Town.dbk";
  std::vector<Way> ways = {
      {"its drive letter", "S:\\Korvan\\Town.dbk", [] {}},
      {"a local folder that is a link to the share's folder",
       "C:\\Linked\\Town.dbk",
       [&] {
         ::symlink((root() + "/mnt/Korvan").c_str(),
                   (drives_root() + "/c/Linked").c_str());
       }},
      {"a databank in a local folder that is a link to the share's file",
       "C:\\Game\\Town.dbk",
       [&] {
         fs::create_directories(drives_root() + "/c/Game");
         ::symlink(mounted.c_str(),
                   (drives_root() + "/c/Game/Town.dbk").c_str());
       }},
  };
  for (const Way& way : ways) {
    way.make();
    for (const Write& write : Writes()) {
      WriteHost(server_ + "/Korvan/Town.dbk", "Gold=10\r\n");
      PlantLockFile(server_ + "/Korvan", "Town.dbk");
      EXPECT_TRUE(WaitedForTheLockFile(write, way.path))
          << write.name << " through " << way.name;
      EXPECT_EQ(ReadHost(server_ + "/Korvan/Town.dbk"), "Gold=10\r\n")
          << write.name << " through " << way.name;
      fs::remove(server_ + "/Korvan/" + LockFileName("Town.dbk"));
      write.run(platform(), way.path);
      EXPECT_EQ(ReadHost(server_ + "/Korvan/Town.dbk"),
                "Gold=10\r\nMoved=1\r\n")
          << write.name << " through " << way.name;
    }
  }
}

TEST_F(ShareTest, AShareMountedUnderARunningProgramIsWrittenWithLockFiles) {
  // The program writes a local folder (kernel locks, no lock file) ...
  MakeFolder("C:\\Late");
  platform().Append("C:\\Late\\Town.dbk", "Gold=10\r\n");
  EXPECT_EQ(ReadFile("C:\\Late\\Town.dbk"), "Gold=10\r\n");
  fs::remove(HostFile("C:\\Late\\Town.dbk"));  // a mount point stands empty
  // ... then a share is mounted there, as a network that comes up late.
  const std::string other_server = root() + "/other-server";
  WriteHost(other_server + "/Town.dbk", "Gold=20\r\n");
  mounts_.push_back(std::make_unique<test_support::FuseMount>(
      other_server, HostFile("C:\\Late")));
  PlantLockFile(other_server, "Town.dbk");
  for (const Write& write : Writes()) {
    EXPECT_TRUE(WaitedForTheLockFile(write, "C:\\Late\\Town.dbk"))
        << write.name;
  }
  EXPECT_EQ(ReadHost(other_server + "/Town.dbk"), "Gold=20\r\n");
}

TEST_F(ShareTest, ALinkOnTheShareLeadsAWriteOnlyToTheShare) {
  // The local files of this computer's user, which a player who may write
  // the share could name in a link there.
  const std::string home = root() + "/home";
  WriteHost(home + "/.profile", "PATH=/usr/bin\n");
  WriteHost(server_ + "/Korvan/Real/Ann.plr", "World X=1\r\n");
  ::symlink((root() + "/mnt").c_str(), (drives_root() + "/c/Mounted").c_str());
  struct Case {
    const char* name;
    std::string link_target;
    std::string path;  // the written name of the link
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"out of the share, by its drive letter", home + "/.profile",
       "S:\\Korvan\\Ann.plr", false},
      {"out of the share, by a local link to the share", home + "/.profile",
       "C:\\Mounted\\Korvan\\Ann.plr", false},
      {"relative, to another file of the share", "Real/Ann.plr",
       "S:\\Korvan\\Ann.plr", true},
      {"absolute, to another file of the share",
       root() + "/mnt/Korvan/Real/Ann.plr", "S:\\Korvan\\Ann.plr", true},
  };
  for (const Case& one : cases) {
    for (const Write& write : Writes()) {
      fs::remove(server_ + "/Korvan/Ann.plr");
      ASSERT_EQ(::symlink(one.link_target.c_str(),
                          (server_ + "/Korvan/Ann.plr").c_str()),
                0);
      const std::string before_profile = ReadHost(home + "/.profile");
      const std::string before_real =
          ReadHost(server_ + "/Korvan/Real/Ann.plr");
      std::optional<std::string> refused;
      try {
        write.run(platform(), one.path);
      } catch (const Error& error) {
        refused = error.what();
      }
      if (one.allowed) {
        EXPECT_FALSE(refused)
            << one.name << ", " << write.name << ": " << *refused;
        EXPECT_EQ(ReadHost(server_ + "/Korvan/Real/Ann.plr"),
                  before_real + "Moved=1\r\n")
            << one.name << ", " << write.name;
      } else {
        ASSERT_TRUE(refused) << one.name << ", " << write.name;
        EXPECT_NE(refused->find("leads out of the share"), std::string::npos)
            << *refused;
        EXPECT_NE(refused->find("Ann.plr"), std::string::npos) << *refused;
      }
      // Nothing of this program's lands among the user's files.
      EXPECT_EQ(ReadHost(home + "/.profile"), "PATH=/usr/bin\n")
          << one.name << ", " << write.name;
      EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(home),
                                      fs::directory_iterator())
                    .size(),
                1u)
          << one.name << ", " << write.name;
    }
  }
  // The user who wants such links followed says so.
  SetEnvironment("VEQ_SHARE_LINKS", "anywhere");
  fs::remove(server_ + "/Korvan/Ann.plr");
  ASSERT_EQ(::symlink((home + "/.profile").c_str(),
                      (server_ + "/Korvan/Ann.plr").c_str()),
            0);
  platform().Append("S:\\Korvan\\Ann.plr", "Moved=1\r\n");
  EXPECT_EQ(ReadHost(home + "/.profile"), "PATH=/usr/bin\nMoved=1\r\n");
}

}  // namespace
}  // namespace platform
