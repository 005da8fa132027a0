// Two computers over one shared folder.
#include "two_computers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace shared_test {

namespace fs = std::filesystem;

namespace {

// Makes every missing parent folder first, so a path several levels below the share or C: is
// written in one call. The file is truncated and written in binary, so \r\n line ends stay exactly
// as given.
void WriteHost(const fs::path& host, const std::string& bytes) {
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

// An absent or unreadable file leaves the stream failed, so the iterator range is empty and the
// result is an empty string rather than an error.
std::string ReadHost(const fs::path& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

Computer::Computer(std::string name, const std::string& folder,
                   const std::string& share)
    : name_(std::move(name)),
      folder_(folder),
      drives_root_(folder + "/drives") {
  // C:\Program, C:\Temp and the \\fileserver folder must exist before Relink places the games link
  // inside unc/fileserver.
  fs::create_directories(drives_root_ + "/c/Program");
  fs::create_directories(drives_root_ + "/c/Temp");
  fs::create_directories(drives_root_ + "/unc/fileserver");
  fs::create_directories(folder_ + "/io");
  // The locator uses \r\n line ends, like the other files the tests write for these programs.
  WriteHost(drives_root_ + "/c/FileLoc",
            "Temporary path=C:\\Temp\r\n"
            "STATUS=C:\\Temp\\STATUS\r\n"
            "Korvan databanks at=S:\\Korvan\r\n");
  // Relink comes before the veq host is made, so S: already resolves when veq_ is built.
  Relink(share);
  veq_ = VeqWithProgramDirectory("C:\\Program");
}

// Every host shares the io folder, drives root, TEMP and computer name, and differs only in
// program directory. For "Bob" the environment carries COMPUTERNAME=BOB.
std::unique_ptr<cli_test::VeqHost> Computer::VeqWithProgramDirectory(
    const std::string& program_directory) {
  return std::make_unique<cli_test::VeqHost>(
      folder_ + "/io", std::vector<std::string>{
                           "VEQ_DRIVES=" + drives_root_,
                           "VEQ_PROGRAM_DIR=" + program_directory,
                           "TEMP=C:\\Temp",
                           "COMPUTERNAME=" + ComputerName(),
                       });
}

// Gives in-process modules the same drives root, TEMP and COMPUTERNAME as this computer's veq
// processes, so both see one computer.
std::unique_ptr<platform::HostPlatform> Computer::Platform(
    const std::string& program_directory) {
  platform::HostOptions options;
  options.drives_root = drives_root_;
  options.program_dir = program_directory;
  options.environment = std::map<std::string, std::string>{
      {"TEMP", "C:\\Temp"}, {"COMPUTERNAME", ComputerName()}};
  return std::make_unique<platform::HostPlatform>(std::move(options));
}

std::string Computer::ComputerName() const {
  std::string upper = name_;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  return upper;
}

// The old link is removed first because create_directory_symlink fails on an existing path. On the
// first call from the constructor, fs::remove finds nothing and returns false without throwing. S:
// and \\fileserver\games always point at the same folder.
void Computer::Relink(const std::string& share) {
  for (const std::string& link :
       {drives_root_ + "/s", drives_root_ + "/unc/fileserver/games"}) {
    fs::remove(link);
    fs::create_directory_symlink(share, link);
  }
}

std::string Computer::ReadLocal(const std::string& below_c) const {
  return ReadHost(drives_root_ + "/c/" + below_c);
}

// The directory_iterator throws when the folder is absent. Names are sorted because iteration
// order is unspecified.
std::vector<std::string> Computer::ListLocal(const std::string& below_c) const {
  std::vector<std::string> names;
  for (const auto& entry :
       fs::directory_iterator(drives_root_ + "/c/" + below_c)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TwoComputers::TwoComputers()
    : root_(cli_test::MakeTestFolder("korvan-shared")),
      share_(root_ + "/fileserver/games") {
  // The Korvan folder exists before either computer links to the share.
  fs::create_directories(share_ + "/Korvan");
  ann_ = std::make_unique<Computer>("Ann", root_ + "/ann", share_);
  bob_ = std::make_unique<Computer>("Bob", root_ + "/bob", share_);
}

TwoComputers::~TwoComputers() {
  // The error_code overloads keep cleanup from throwing in the destructor. The /dev/shm copy lies
  // outside root_, so it is removed separately.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
  if (!other_file_system_.empty()) fs::remove_all(other_file_system_, ignored);
}

bool TwoComputers::MoveShareToAnotherFileSystem() {
  const std::string other = "/dev/shm";
  struct stat here, there;
  // Stops if either stat fails, if both folders share a device (st_dev), or if /dev/shm is not
  // writable.
  if (::stat(root_.c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev || ::access(other.c_str(), W_OK) != 0) {
    return false;
  }
  std::string pattern = other + "/korvan-share-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's name.
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  other_file_system_ = pattern;
  // Copies the share's contents into the new folder. The old share stays under root_ until the
  // destructor removes it.
  fs::copy(share_, other_file_system_, fs::copy_options::recursive);
  share_ = other_file_system_;
  ann_->Relink(share_);
  bob_->Relink(share_);
  return true;
}

void TwoComputers::WriteShared(const std::string& below,
                               const std::string& bytes) {
  WriteHost(share_ + "/" + below, bytes);
}

std::string TwoComputers::ReadShared(const std::string& below) const {
  return ReadHost(share_ + "/" + below);
}

std::vector<std::string> TwoComputers::SharedFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(share_)) {
    if (entry.is_regular_file()) {
      // Paths are given relative to the share, such as "Korvan/Town.dbk". Only regular files are
      // listed.
      files.push_back(fs::relative(entry.path(), share_).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace shared_test
