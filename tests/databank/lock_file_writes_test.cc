// The host platform's writes on a mount with lock files (VEQ_LOCK_FILES=always
// gives them to the test's local folder): each write holds the lock file
// beside the databank while it runs, a rewrite hands it on to the new file,
// a dead writer's is taken over, and lock-file names are never databanks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "databank/store.h"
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
  std::ofstream(path, std::ios::binary) << bytes;
}

pid_t DeadProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// The host platform with lock files on every mount (VEQ_LOCK_FILES=always).
class HostLockFiles : public test_support::TestMachine {
 protected:
  HostLockFiles() {
    SetEnvironment("VEQ_LOCK_FILES", "always");
    SetEnvironment("COMPUTERNAME", "ANN");
    MakeFolder("C:\\Korvan");
    WriteFile("C:\\Korvan\\Town.dbk", "Gold=10\r\n");
  }
  std::string LockPath() { return HostFile("C:\\Korvan\\DSP.Town.dbk.LCK"); }
};

TEST_F(HostLockFiles, WritesHoldTheLockFileWhileTheyRunAndRemoveIt) {
  {
    std::unique_ptr<OpenFile> file = platform().OpenLocked(
        "c:\\KORVAN\\town.DBK", LockMode::kExclusive, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LockFileHolder::Parse(ReadHost(LockPath())).computer, "ANN");
    // A nested open of this process neither waits nor takes another.
    std::unique_ptr<OpenFile> nested = platform().OpenLocked(
        "C:\\Korvan\\Town.dbk", LockMode::kExclusive, false);
    ASSERT_NE(nested, nullptr);
    // Readers take none.
    EXPECT_NE(
        platform().OpenLocked("C:\\Korvan\\Town.dbk", LockMode::kShared, false),
        nullptr);
  }
  EXPECT_FALSE(fs::exists(LockPath()));

  // A rewrite hands the lock file on to the new file, and it goes with it.
  databank::Store store(platform());
  std::string value = "a much longer value than before";
  store.Set("C:\\Korvan\\Town.dbk", "Gold", value);
  EXPECT_EQ(ReadFile("C:\\Korvan\\Town.dbk"),
            "Gold=a much longer value than before\r\n");
  platform().Append("C:\\Korvan\\In.POF", "entry\r\n");
  EXPECT_EQ(fs::directory_iterator(HostFile("C:\\Korvan")) ==
                fs::directory_iterator(),
            false);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(HostFile("C:\\Korvan"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"In.POF", "Town.dbk"}));
}

TEST_F(HostLockFiles, OfADeadWriterOfThisComputerDoNotBlockTheNext) {
  LockFileHolder me = ThisProcess("ANN", "veq");
  WriteHost(LockPath(), "Computer=ANN\r\nSystem=" + me.system +
                            "\r\nProcess=" + std::to_string(DeadProcess()) +
                            "\r\nProgram=veq\r\n");
  databank::Store store(platform());
  std::string value = "11";
  store.Set("C:\\Korvan\\Town.dbk", "Gold", value);
  EXPECT_EQ(ReadFile("C:\\Korvan\\Town.dbk"), "Gold=11\r\n");
  EXPECT_FALSE(fs::exists(LockPath()));
}

TEST_F(HostLockFiles, AWriterThatLostItsLockFileWritesNothingMore) {
  // A writer of another computer took the lock file over while this one
  // stalled past the bound: an append, an in-place write and a rewrite's
  // rename all stop, and the databank is as it was. The refresh that comes
  // first after the stall changes the lost file's time, and must not make
  // the holder take it for its own again.
  std::unique_ptr<OpenFile> file = platform().OpenLocked(
      "C:\\Korvan\\Town.dbk", LockMode::kExclusive, false);
  ASSERT_NE(file, nullptr);
  std::unique_ptr<OpenFile> staging =
      platform().CreateBeside(*file, "DSP.Town.dbk.NEW");
  staging->Append("Gold=99\r\n");
  std::this_thread::sleep_for(
      std::max(kLockFileSureFor, kLockFileRefreshEvery) +
      std::chrono::milliseconds(200));
  fs::remove(LockPath());
  WriteHost(LockPath(), "Computer=BOB\r\nSystem=another\r\nProcess=4242\r\n");
  LockFile::RefreshHeld();
  EXPECT_THROW(file->Append("Food=1\r\n"), Error);
  EXPECT_THROW(file->Write(0, "S"), Error);
  try {
    platform().Replace(*file, *staging);
    ADD_FAILURE() << "a rewrite replaced the databank without its lock file";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("lock file was taken over"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(ReadFile("C:\\Korvan\\Town.dbk"), "Gold=10\r\n");
  file.reset();
  // The new holder's lock file stays.
  EXPECT_NE(ReadHost(LockPath()).find("Computer=BOB"), std::string::npos);
}

TEST_F(HostLockFiles, AreNeverTakenForDatabanksOrWrittenAsFiles) {
  WriteHost(LockPath(), "Computer=ANN\r\nGold=10\r\n");
  EXPECT_EQ(platform().OpenLocked("C:\\Korvan\\DSP.Town.dbk.LCK",
                                  LockMode::kShared, false),
            nullptr);
  EXPECT_EQ(platform().OpenLocked("C:\\Korvan\\dsp.town.dbk.lck",
                                  LockMode::kExclusive, false),
            nullptr);
  for (const char* path :
       {"C:\\Korvan\\DSP.Town.dbk.LCK", "C:\\Korvan\\DSP.Other.LCK"}) {
    EXPECT_THROW(platform().Append(path, "x\r\n"), Error) << path;
    EXPECT_THROW(platform().WriteAll(path, "x\r\n"), Error) << path;
  }
  EXPECT_THROW(
      platform().Rename("C:\\Korvan\\Town.dbk", "C:\\Korvan\\DSP.Other.LCK"),
      Error);
  databank::Store store(platform());
  EXPECT_EQ(store.Query("C:\\Korvan\\DSP.Town.dbk.LCK", "Gold"), "");
}

}  // namespace
}  // namespace platform
