// TestMachine: a fresh temporary machine for each test.
#include "test_machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace test_support {

namespace fs = std::filesystem;

TestMachine::TestMachine() : TestMachine(fs::temp_directory_path()) {}

TestMachine::TestMachine(const std::string& parent) {
  std::string pattern = (fs::path(parent) / "korvan-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a test folder from " + pattern);
  }
  root_ = pattern;
  drives_root_ = root_ + "/drives";
  fs::create_directories(drives_root_ + "/c/Program");
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) != nullptr) original_directory_ = cwd;

  platform::HostOptions options;
  options.drives_root = drives_root_;
  options.program_dir = kProgramDirectory;
  options.environment = std::map<std::string, std::string>();
  options.clock = &clock_;
  platform_ = std::make_unique<platform::HostPlatform>(std::move(options));
}

TestMachine::~TestMachine() {
  if (!original_directory_.empty()) {
    if (::chdir(original_directory_.c_str()) != 0) {
      ADD_FAILURE() << "cannot return to " << original_directory_;
    }
  }
  platform_.reset();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TestMachine::SetEnvironment(const std::string& name,
                                 const std::string& value) {
  platform_->SetEnvironment(name, value);
}

std::string TestMachine::HostFile(const std::string& windows_path) {
  return platform_->ToHostPath(windows_path);
}

void TestMachine::WriteFile(const std::string& windows_path,
                            const std::string& bytes) {
  fs::path host = HostFile(windows_path);
  fs::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) ADD_FAILURE() << "cannot write " << windows_path;
}

std::string TestMachine::ReadFile(const std::string& windows_path) {
  std::ifstream in(HostFile(windows_path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no file at " << windows_path;
    return "";
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TestMachine::FileExists(const std::string& windows_path) {
  return fs::is_regular_file(HostFile(windows_path));
}

void TestMachine::MakeFolder(const std::string& windows_path) {
  fs::create_directories(HostFile(windows_path));
}

void TestMachine::ChangeDirectory(const std::string& windows_path) {
  std::string host = HostFile(windows_path);
  if (::chdir(host.c_str()) != 0) ADD_FAILURE() << "cannot enter " << host;
}

}  // namespace test_support
