// Two computers over two FUSE mounts of one folder.
#include "two_mounts.h"

#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "veq_machine.h"

// Declared so the spawned bindfs inherits this process's environment.
extern char** environ;

namespace shared_test {

namespace fs = std::filesystem;

namespace {

// The bindfs program on the PATH; empty when there is none.
std::string FindBindfs() {
  // With PATH unset, the search falls back to /usr/bin and /bin. The first executable candidate
  // wins.
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/bindfs";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs a program with arguments (no shell) and gives its exit status.
int RunProgram(const std::vector<std::string>& arguments) {
  // The pointers refer to the strings in arguments, which outlive the spawn and wait. A null entry
  // ends argv.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn takes argv[0] as a path without a PATH search, so the caller passes the full path
  // that FindBindfs returns. A failed spawn gives -1.
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) !=
      0) {
    return -1;
  }
  int status = 0;
  // The wait is retried when a signal interrupts it. A child killed by a signal also gives -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A skip here ends the test before its body runs. TearDown still runs, so it must cope with a
// partial setup.
void TwoMountedComputers::SetUp() {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting the share needs root";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    GTEST_SKIP() << "mounting the share needs /dev/fuse";
  }
  if (FindBindfs().empty()) {
    GTEST_SKIP() << "mounting the share needs bindfs (scripts/bootstrap)";
  }
  root_ = cli_test::MakeTestFolder("korvan-mounts");
  // share_ is the real server folder. Each computer reaches it only through its own FUSE mount at
  // mnt/games.
  share_ = root_ + "/server/games";
  fs::create_directories(share_ + "/Korvan");
  for (const char* who : {"ann", "bob"}) {
    const std::string point = root_ + "/" + who + "/mnt/games";
    fs::create_directories(point);
    const std::string failure = Mount(point);
    // A mount that already succeeded is in mounted_, so TearDown unmounts it even after this skip.
    if (!failure.empty()) GTEST_SKIP() << failure;
  }
  ann_ = std::make_unique<Computer>("Ann", root_ + "/ann",
                                    root_ + "/ann/mnt/games");
  bob_ = std::make_unique<Computer>("Bob", root_ + "/bob",
                                    root_ + "/bob/mnt/games");
}

std::string TwoMountedComputers::Mount(const std::string& point) {
  const int status = RunProgram(
      {FindBindfs(), "-o", "attr_timeout=0,entry_timeout=0", share_, point});
  if (status != 0) {
    return "bindfs could not mount the share (exit status " +
           std::to_string(status) + "): no FUSE mounts on this machine";
  }
  mounted_.push_back(point);
  return "";
}

void TwoMountedComputers::TearDown() {
  // The computers and their veq hosts go first, before their mounts are detached.
  ann_.reset();
  bob_.reset();
  // Lazily: a process of a failed test that still has a file open there
  // must not keep the mount.
  for (const std::string& point : mounted_) {
    if (::umount2(point.c_str(), MNT_DETACH) != 0) {
      ADD_FAILURE() << "cannot unmount " << point;
    }
  }
  mounted_.clear();
  // root_ is empty when SetUp skipped before making the folder.
  if (!root_.empty()) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
}

void TwoMountedComputers::WriteShared(const std::string& below,
                                      const std::string& bytes) {
  // Writes straight to the server folder, not through either mount.
  const fs::path host = share_ + "/" + below;
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

std::string TwoMountedComputers::ReadShared(const std::string& below) const {
  std::ifstream in(share_ + "/" + below, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TwoMountedComputers::SharedFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(share_)) {
    if (entry.is_regular_file()) {
      files.push_back(fs::relative(entry.path(), share_).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace shared_test
