// TestMachine: a fresh temporary machine for each test.
#include "test_machine.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace test_support {

namespace fs = std::filesystem;

#ifdef _WIN32
// Sharing read, write and delete lets the helpers open a file that another handle holds open for
// any of these.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
#endif

TestMachine::TestMachine() : TestMachine(fs::temp_directory_path().string()) {}

namespace {

// A new folder of its own under `parent`, as mkdtemp makes one (which the
// Windows C library lacks): a random name, created only where none stands.
std::string NewFolder(const fs::path& parent) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Six characters out of 36 give about two billion names; create_directory returns false where a
  // folder already stands, so only a folder made here is returned, and it gives up after 100 taken
  // names.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "korvan-test-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % 36];
    const fs::path folder = parent / name;
    std::error_code error;
    if (fs::create_directory(folder, error) && !error) {
      // Owner-only permissions, as mkdtemp gives; a failure to set them is ignored.
      fs::permissions(folder, fs::perms::owner_all, error);
      return folder.string();
    }
  }
  throw std::runtime_error("cannot create a test folder in " + parent.string());
}

}  // namespace

TestMachine::TestMachine(const std::string& parent) {
  root_ = NewFolder(parent);
  drives_root_ = (fs::path(root_) / "drives").string();
  fs::create_directories(fs::path(drives_root_) / "c" / "Program");
  std::error_code error;
  // When the current directory cannot be read, the string stays empty and the destructor leaves
  // the directory alone.
  original_directory_ = fs::current_path(error).string();

  platform::HostOptions options;
  options.drives_root = drives_root_;
  options.program_dir = kProgramDirectory;
  options.environment = std::map<std::string, std::string>();
  // The platform keeps a pointer to clock_, which is declared before platform_ and so outlives it.
  options.clock = &clock_;
  platform_ = std::make_unique<platform::HostPlatform>(std::move(options));
}

TestMachine::~TestMachine() {
  // Leaving the test's folder comes first, since Windows refuses to remove a directory that is a
  // process's current one.
  if (!original_directory_.empty()) {
    std::error_code error;
    fs::current_path(original_directory_, error);
    if (error) ADD_FAILURE() << "cannot return to " << original_directory_;
  }
  // The platform goes before its folder; errors while removing the folder are ignored so the
  // destructor never throws.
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
#ifdef _WIN32
  // As another program of the platform: sharing deletion too, so that a
  // file a writer holds for a rename can still be written (a program that
  // does not share deletion is refused for that moment).
  HANDLE file =
      ::CreateFileW(host.wstring().c_str(), GENERIC_WRITE, kShareAll, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  // A write counts only when the handle opened, the call succeeded and every byte went out; the
  // handle is closed in every case except a failed open.
  const bool done =
      file != INVALID_HANDLE_VALUE &&
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                  &written, nullptr) &&
      written == bytes.size();
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (!done) ADD_FAILURE() << "cannot write " << windows_path;
#else
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) ADD_FAILURE() << "cannot write " << windows_path;
#endif
}

std::string TestMachine::ReadFile(const std::string& windows_path) {
#ifdef _WIN32
  // Sharing deletion, as WriteFile does.
  HANDLE file = ::CreateFileW(
      fs::path(HostFile(windows_path)).wstring().c_str(), GENERIC_READ,
      kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no file at " << windows_path;
    return "";
  }
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  // Reads 64 KiB at a time until a read returns no bytes, which marks the end, or fails; either
  // way, what was read so far is returned.
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  ::CloseHandle(file);
  return bytes;
#else
  std::ifstream in(HostFile(windows_path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no file at " << windows_path;
    return "";
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
#endif
}

bool TestMachine::FileExists(const std::string& windows_path) {
  // False for a folder or for a missing path, and true only for a regular file.
  return fs::is_regular_file(HostFile(windows_path));
}

void TestMachine::MakeFolder(const std::string& windows_path) {
  fs::create_directories(HostFile(windows_path));
}

void TestMachine::ChangeDirectory(const std::string& windows_path) {
  std::string host = HostFile(windows_path);
  std::error_code error;
  // The path stays current after the call; the destructor returns to original_directory_.
  fs::current_path(host, error);
  if (error) ADD_FAILURE() << "cannot enter " << host;
}

}  // namespace test_support
