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
#include <functional>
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
  ~HostLockFiles() override { lock_clocks::Reset(); }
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
                            "\r\nNamespace=" + me.pid_namespace +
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

// Another writer's staging file beside the databank (one of another
// computer's rewrite, under a name that is not this writer's) is neither
// removed nor put in place by a rewrite; one that a writer left under a
// name of its own, which no live holder of the lock file makes, goes.
TEST_F(HostLockFiles, ARewriteTouchesNoStagingFileButItsOwn) {
  const std::string other = HostFile("C:\\Korvan") + "/DSP.Town.dbk.NEW";
  WriteHost(other, "Gold=99\r\n");
  const std::string left =
      HostFile("C:\\Korvan") + "/DSP.Town.dbk.BOB-4242-5F3A9C1B.NEW";
  WriteHost(left, "Gold=98\r\n");
  databank::Store store(platform());
  std::string value = "a much longer value than before";
  store.Set("C:\\Korvan\\Town.dbk", "Gold", value);
  EXPECT_EQ(ReadFile("C:\\Korvan\\Town.dbk"),
            "Gold=a much longer value than before\r\n");
  EXPECT_EQ(ReadHost(other), "Gold=99\r\n");
  EXPECT_FALSE(fs::exists(left));
}

// A writer that lost its lock file in a stall touches nothing beside the
// file either: it makes no staging file, removes no shared name, gives the
// file no second name and sets no time.
TEST_F(HostLockFiles, AWriterThatLostItsLockFileTouchesNothingBeside) {
  std::unique_ptr<OpenFile> file = platform().OpenLocked(
      "C:\\Korvan\\Town.dbk", LockMode::kExclusive, false);
  ASSERT_NE(file, nullptr);
  const std::string former = HostFile("C:\\Korvan") + "/DSP.Town.dbk.OLD";
  lock_clocks::MoveOn(2 * kLockFileStaleAfter);
  fs::remove(LockPath());
  WriteHost(LockPath(), "Computer=BOB\r\nSystem=another\r\nProcess=4242\r\n");
  WriteHost(former, "Bob's\r\n");
  struct Case {
    const char* what;
    std::function<void()> step;
  };
  const Case cases[] = {
      {"CreateBeside",
       [&] { platform().CreateBeside(*file, "DSP.Town.dbk.mine.NEW"); }},
      {"DeleteBeside",
       [&] { platform().DeleteBeside(*file, "DSP.Town.dbk.OLD"); }},
      {"LinkOrCopy",
       [&] { platform().LinkOrCopy(*file, "C:\\Korvan\\Second"); }},
      {"SetModified", [&] { file->SetModified(1); }},
      {"Truncate", [&] { file->Truncate(0); }},
  };
  for (const Case& c : cases) {
    try {
      c.step();
      ADD_FAILURE() << c.what << " went on without its lock file";
    } catch (const Error& error) {
      EXPECT_TRUE(error.lock_lost()) << c.what << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find("C:\\Korvan\\Town.dbk"),
                std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(ReadHost(former), "Bob's\r\n");
  EXPECT_FALSE(fs::exists(HostFile("C:\\Korvan") + "/DSP.Town.dbk.mine.NEW"));
  EXPECT_FALSE(fs::exists(HostFile("C:\\Korvan") + "/Second"));
  EXPECT_EQ(ReadFile("C:\\Korvan\\Town.dbk"), "Gold=10\r\n");
  file.reset();
  EXPECT_NE(ReadHost(LockPath()).find("Computer=BOB"), std::string::npos);
}

// The moment no check closes: the lock file still looked like this writer's
// at the last check (here it is put back as it was), yet another writer had
// put its version in place. The rename replaces that version, which is kept
// beside the databank under the name the error gives; the log says so.
TEST_F(HostLockFiles, AVersionALateRenameReplacedIsKeptAndNamed) {
  std::unique_ptr<OpenFile> file = platform().OpenLocked(
      "C:\\Korvan\\Town.dbk", LockMode::kExclusive, false);
  ASSERT_NE(file, nullptr);
  std::unique_ptr<OpenFile> staging =
      platform().CreateBeside(*file, "DSP.Town.dbk.mine.NEW");
  staging->Append("Gold=Ann's\r\n");
  // Another computer's writer took the lock file over, put its version in
  // place and ended; this writer's lock file stands at the path again.
  const std::string saved = LockPath() + ".saved";
  ASSERT_EQ(::link(LockPath().c_str(), saved.c_str()), 0);
  lock_clocks::MoveOn(2 * kLockFileStaleAfter);
  const std::string bobs = HostFile("C:\\Korvan") + "/bob.new";
  WriteHost(bobs, "Gold=Bob's\r\n");
  fs::rename(bobs, HostFile("C:\\Korvan\\Town.dbk"));
  fs::rename(saved, LockPath());
  try {
    platform().Replace(*file, *staging);
    ADD_FAILURE() << "a late rename replaced another version without a word";
  } catch (const Error& error) {
    EXPECT_TRUE(error.replaced_other()) << error.what();
    const std::string message = error.what();
    const std::size_t kept_at = message.find("kept as C:\\Korvan\\");
    ASSERT_NE(kept_at, std::string::npos) << message;
    const std::string kept = message.substr(kept_at + 8);
    EXPECT_EQ(ReadFile(kept), "Gold=Bob's\r\n");
  }
  EXPECT_EQ(ReadFile("C:\\Korvan\\Town.dbk"), "Gold=Ann's\r\n");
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
