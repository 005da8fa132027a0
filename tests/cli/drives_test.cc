// veq drives: each drive letter and mapped share, its host folder and the
// kind of file system under it.
#include "veq/drives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

using Drives = VeqMachine;

// The type of the file system that holds a host path, as findmnt reports it.
std::string FindmntType(const std::string& host_path) {
  // The unique_ptr closes the pipe with pclose on return. If popen fails, the pointer is null, the
  // loop never runs and the type is "".
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      ::popen(("findmnt -n -o FSTYPE --target '" + host_path + "'").c_str(),
              "r"),
      &::pclose);
  std::string type;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    type += buffer;
  }
  // findmnt ends its output with a line feed, which is stripped here along with any trailing
  // blanks.
  while (!type.empty() && (type.back() == '\n' || type.back() == ' ')) {
    type.pop_back();
  }
  return type;
}

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string& line) {
  // Comparing words rather than whole lines makes the test ignore the column padding.
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The setup has an absolute link for S:, a relative link for the share and a link to a missing
// target for R:. A two-letter folder and a "z" folder must not appear as drives. R: shows as
// missing with "-" columns. Z: stays the host root, "/".
TEST_F(Drives, ListsLettersSharesAndTheHostRootWithTheirFileSystems) {
  const std::string drives = drives_root();
  fs::create_directories(root() + "/mnt/games");
  fs::create_directories(drives + "/unc/FileServer");
  fs::create_directories(drives + "/cc");  // no drive: two letters
  fs::create_directories(drives + "/z");   // no drive: Z: is the host root
  fs::create_directory_symlink(root() + "/mnt/games", drives + "/s");
  fs::create_directory_symlink("../../../mnt/games",
                               drives + "/unc/FileServer/Games");
  fs::create_directory_symlink(root() + "/gone", drives + "/r");

  Outcome outcome = Veq({"drives"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // Every drive except Z: lives under the test root, so all of them share its file system type.
  const std::string here = FindmntType(root());
  const std::vector<std::vector<std::string>> expected = {
      {"C:\\", "local", here, "kernel", "locks", drives + "/c"},
      {"R:\\", "missing", "-", "-", drives + "/r", "->", root() + "/gone"},
      {"S:\\", "local", here, "kernel", "locks", drives + "/s", "->",
       root() + "/mnt/games"},
      {"\\\\FileServer\\Games\\", "local", here, "kernel", "locks",
       drives + "/unc/FileServer/Games", "->", "../../../mnt/games"},
      {"Z:\\", "local", FindmntType("/"), "kernel", "locks", "/"},
  };
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), expected.size()) << outcome.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Words(lines[i]), expected[i]) << lines[i];
  }
  // The listing creates nothing.
  EXPECT_FALSE(fs::exists(drives + "/d"));
}

TEST_F(Drives, EachShareIsOneLineWithoutControlCharactersAndOnlyFoldersCount) {
  const std::string drives = drives_root();
  const std::string server = drives + "/unc/srv";
  fs::create_directories(server + "/evil\n\x1B[31mred");
  fs::create_directories(server +
                         "/Bj\xF6rn");  // named by a Windows-1252 program
  std::ofstream(server + "/notashare") << "a file";
  fs::create_symlink(server + "/notashare", server + "/filelink");
  fs::create_directory_symlink(root() + "/gone", server + "/unmounted");
  std::ofstream(drives + "/d") << "a file, no drive";

  Outcome outcome = Veq({"drives"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  for (char c : outcome.out) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F))
        << "control byte " << int(byte) << " in " << outcome.out;
  }
  std::vector<std::string> roots;
  for (const std::string& line : Lines(outcome.out)) {
    roots.push_back(Words(line).at(0));
  }
  // The expected roots are C: first, then the shares in byte order of their names, then Z:.
  const std::vector<std::string> expected = {"C:\\", "\\\\srv\\Bj\xC3\xB6rn\\",
                                             "\\\\srv\\evil\\n\\u001b[31mred\\",
                                             "\\\\srv\\unmounted\\", "Z:\\"};
  EXPECT_EQ(roots, expected) << outcome.out;
}

// An extra argument prints a usage message to stderr, exits with status 2 and writes nothing to
// stdout.
TEST_F(Drives, TakesNoArguments) {
  Outcome outcome = Veq({"drives", "C:"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("usage: veq"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "");
}

// WriteDrives prints padded columns: the root, then local, network or missing from the network
// flag, the file system type, the locking and the host path. The path is followed by "-> target"
// when a target is set. A drive with no FileSystemKind prints "missing" and "-" for both the type
// and the locking.
TEST(DrivesListing, SaysWhichDrivesAreOnANetworkAndTheirLockingInColumns) {
  using platform::Locking;
  std::vector<platform::DriveFolder> drives(5);
  drives[0] = {"C:\\", "/d/c", "",
               platform::FileSystemKind{"ext4", false, Locking::kKernelLocks}};
  drives[1] = {"\\\\fileserver\\games\\", "/d/unc/fileserver/games",
               "/mnt/games",
               platform::FileSystemKind{"nfs4", true, Locking::kKernelLocks}};
  drives[2] = {"R:\\", "/d/r", "/mnt/gone", std::nullopt};
  drives[3] = {
      "S:\\", "/d/s", "/mnt/s",
      platform::FileSystemKind{"fuse.sshfs", true, Locking::kLockFiles}};
  drives[4] = {
      "T:\\", "/d/t", "/mnt/t",
      platform::FileSystemKind{"fuse.gvfsd-fuse", true, Locking::kNone}};
  std::ostringstream out;
  veq::WriteDrives(drives, out);
  EXPECT_EQ(out.str(),
            "C:\\                  local    ext4             kernel locks  "
            "           /d/c\n"
            "\\\\fileserver\\games\\  network  nfs4             kernel "
            "locks             /d/unc/fileserver/games -> /mnt/games\n"
            "R:\\                  missing  -                -            "
            "            /d/r -> /mnt/gone\n"
            "S:\\                  network  fuse.sshfs       lock files    "
            "           /d/s -> /mnt/s\n"
            "T:\\                  network  fuse.gvfsd-fuse  none: one "
            "computer only  /d/t -> /mnt/t\n");
}

}  // namespace
}  // namespace cli_test
