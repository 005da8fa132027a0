// Two computers that play one world on a share.
#include "playing_together.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "databank/store.h"
#include "veq_machine.h"

namespace shared_test {

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Builds the computer's own drives folder under `folder`: C:\FileLoc sets turns of one second and
// where the temporary folder and STATUS live, and the drive link for S: leads to `share`.
PlayingComputer::PlayingComputer(std::string name, const std::string& folder,
                                 const std::string& share)
    : name_(std::move(name)), folder_(folder), drives_(folder + "/drives") {
  fs::create_directories(drives_ + "/c/Program");
  fs::create_directories(drives_ + "/c/Temp");
  std::ofstream(drives_ + "/c/FileLoc", std::ios::binary)
      << "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n"
         "Korvan turn seconds=1\r\nKorvan client gone seconds=120\r\n";
  // A window runs on this computer: its korvan-turns goes on.
  std::ofstream(drives_ + "/c/Temp/STATUS", std::ios::binary)
      << "Korvan World running=Yes\r\n";
  // S: is the link "s" in the drives folder; this throws if that name already exists.
  fs::create_directory_symlink(share, drives_ + "/s");
}

// Upper-cases the name, e.g. "Ann" becomes "ANN", the form the turns logs name a computer by.
std::string PlayingComputer::ComputerName() const {
  std::string upper = name_;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  return upper;
}

// Each program sees only this computer's drives, program directory and name; VEQ, TEMP and TMP are
// listed without a value.
std::map<std::string, std::optional<std::string>> PlayingComputer::Environment()
    const {
  return {{"VEQ_DRIVES", drives_},
          {"VEQ_PROGRAM_DIR", drives_ + "/c/Program"},
          {"COMPUTERNAME", ComputerName()},
          {"VEQ", std::nullopt},
          {"TEMP", std::nullopt},
          {"TMP", std::nullopt}};
}

// Waits for demo-world to end; -1 stands for an exit status that never came, and the output is
// read from its file only after the exit.
int PlayingComputer::DemoWorld(const std::vector<std::string>& arguments,
                               std::string* output) {
  test_support::ChildProcess::Options options;
  options.arguments = arguments;
  options.environment = Environment();
  options.output_file = folder_ + "/demo-world.txt";
  test_support::ChildProcess child(DEMO_WORLD, options);
  const int status = child.AwaitExit().value_or(-1);
  if (output != nullptr) *output = ReadHost(options.output_file);
  return status;
}

// Returns the running korvan-turns, which the caller keeps to read its pid, signal it or await its
// exit.
std::unique_ptr<test_support::ChildProcess> PlayingComputer::StartTurns() {
  test_support::ChildProcess::Options options;
  options.environment = Environment();
  options.output_file = folder_ + "/korvan-turns.txt";
  return std::make_unique<test_support::ChildProcess>(KORVAN_TURNS, options);
}

std::string PlayingComputer::TurnsLog() const {
  return ReadHost(drives_ + "/c/Program/korvan-turns.log");
}

// Each call makes a fresh platform, with C:\Program being drives/c/Program.
std::unique_ptr<platform::HostPlatform> PlayingComputer::Platform() const {
  platform::HostOptions options;
  options.drives_root = drives_;
  options.program_dir = "C:\\Program";
  options.environment =
      std::map<std::string, std::string>{{"COMPUTERNAME", ComputerName()}};
  return std::make_unique<platform::HostPlatform>(std::move(options));
}

// Uses a platform and store of its own for each query, so every read sees the share as a newly
// started program would.
std::string PlayingComputer::Value(const std::string& databank,
                                   const std::string& key) const {
  std::unique_ptr<platform::HostPlatform> host = Platform();
  databank::Store store(*host);
  return store.Query(databank, key);
}

// Tries one FUSE mount per computer, Ann's first and Bob's second; if either mount throws, both
// computers fall back to the share's folder itself.
void PlayingTogether::SetUp() {
  root_ = cli_test::MakeTestFolder("korvan-together");
  share_ = root_ + "/server/games";
  fs::create_directories(share_);
  std::string why_not = test_support::FuseMount::WhyNot();
  std::map<std::string, std::string> reach = {{"ann", share_}, {"bob", share_}};
  if (why_not.empty()) {
    try {
      for (auto& [who, point] : reach) {
        mounts_.push_back(std::make_unique<test_support::FuseMount>(
            share_, root_ + "/" + who + "/mnt/games"));
        point = mounts_.back()->target();
      }
    } catch (const std::exception& error) {
      why_not = error.what();
      mounts_.clear();
      // Restored because Ann's entry may already point at her mount when Bob's mount fails.
      reach = {{"ann", share_}, {"bob", share_}};
    }
  }
  if (!why_not.empty()) {
    std::cout << "Two computers on one folder, not two mounts: " << why_not
              << "\n";
  }
  ann_ = std::make_unique<PlayingComputer>("Ann", root_ + "/ann", reach["ann"]);
  bob_ = std::make_unique<PlayingComputer>("Bob", root_ + "/bob", reach["bob"]);
}

// The computers go before the mounts, and the test folder is removed last, with errors ignored.
void PlayingTogether::TearDown() {
  ann_.reset();
  bob_.reset();
  mounts_.clear();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// For example {"--share", "S:\\Korvan"} becomes {"--share", "S:\\Korvan", "--allow-local"} when
// nothing is mounted.
std::vector<std::string> PlayingTogether::Where(
    std::vector<std::string> arguments) const {
  if (!mounted()) arguments.push_back("--allow-local");
  return arguments;
}

// Ann must share the world before Bob can join it.
void PlayingTogether::ShareAndJoin() {
  std::string output;
  ASSERT_EQ(ann().DemoWorld(Where({"--share", "S:\\Korvan"}), &output), 0)
      << output;
  ASSERT_EQ(bob().DemoWorld(Where({"--join", "S:\\Korvan", "--player", "Bob"}),
                            &output),
            0)
      << output;
}

// Reads the server's folder directly, not through either computer's mount.
std::string PlayingTogether::ReadShared(const std::string& below) const {
  return ReadHost(share_ + "/" + below);
}

}  // namespace shared_test
