// Windows-form paths over the drives folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "test_machine.h"

namespace {

using test_support::TestMachine;

// Adds nothing to TestMachine; the tests use its platform() and helpers on the default drives.
class PathsTest : public TestMachine {};

// The Windows form of a host path outside the drives.
std::string OnZ(std::string host) {
  // Turns every slash into a backslash, so "/tmp/x" becomes "Z:\tmp\x".
  for (char& c : host) {
    if (c == '/') c = '\\';
  }
  return "Z:" + host;
}

// One Windows path paired with the host path it must map to.
struct MappingCase {
  const char* windows;
  const char* host;  // below the drives folder; "/..." for Z:
};

// A drive letter of either case maps to a lowercase folder under drives_root(), and separators may
// be mixed or doubled. Dot-dots never climb above the drive root, so "C:\..\..\..\etc\passwd"
// stays at c/etc/passwd. Z: maps onto the host root instead.
TEST_F(PathsTest, MapsDrivesSeparatorsDotsAndDotDots) {
  const MappingCase cases[] = {
      {"C:\\Korvan\\People", "c/Korvan/People"},
      {"c:\\Korvan\\People", "c/Korvan/People"},
      {"C:/Korvan/People", "c/Korvan/People"},
      {"C:\\\\Korvan\\/\\People\\", "c/Korvan/People"},
      {"C:\\.\\Korvan\\.\\People", "c/Korvan/People"},
      {"C:\\Korvan\\x\\..\\People", "c/Korvan/People"},
      {"C:\\..\\x", "c/x"},
      {"C:\\..\\..\\..\\etc\\passwd", "c/etc/passwd"},
      {"C:\\Korvan\\..\\..\\..\\x", "c/x"},
      {"C:\\", "c"},
      {"C:", "c"},
      {"D:\\Data", "d/Data"},
      {"Z:\\tmp\\x", "/tmp/x"},
      {"z:\\..\\etc", "/etc"},
      {"Z:\\", "/"},
  };
  for (const MappingCase& c : cases) {
    // A host path that starts with '/' is a Z: case and is taken as is; all others lie below the
    // drives folder.
    std::string expected =
        c.host[0] == '/' ? std::string(c.host) : drives_root() + "/" + c.host;
    EXPECT_EQ(platform().ToHostPath(c.windows), expected) << c.windows;
  }
}

// The root of an unused drive reports as a folder, so its folder has been made, while a file on it
// still does not exist.
TEST_F(PathsTest, CreatesADriveFolderOnFirstUse) {
  EXPECT_FALSE(platform().Stat("Q:\\x").exists);
  EXPECT_TRUE(platform().Stat("Q:\\").is_directory);
}

// Existing folders and files are found in any case, and ListedName gives the name as stored.
TEST_F(PathsTest, MatchesExistingNamesWithoutRegardToCase) {
  WriteFile("C:\\Korvan\\Data\\People.dbk", "x");
  EXPECT_EQ(platform().ToHostPath("C:\\KORVAN\\data\\PEOPLE.DBK"),
            drives_root() + "/c/Korvan/Data/People.dbk");
  EXPECT_EQ(platform().ReadAll("c:\\korvan\\DATA\\people.dbk"), "x");
  EXPECT_EQ(platform().ListedName("C:\\KORVAN\\DATA\\PEOPLE.DBK"),
            "People.dbk");
}

// Case folding covers Windows-1252 letters beyond A to Z.
TEST_F(PathsTest, MatchesWindows1252LettersWithoutRegardToCase) {
  WriteFile("C:\\Sp\xE9l\xFF", "x");  // small e acute, y diaeresis
  EXPECT_EQ(platform().ListedName("C:\\SP\xC9L\x9F"), "Sp\xE9l\xFF");
}

// When host names differ only in case, the exact one wins. Failing that, the first match in byte
// order wins, which for "Abc" is "ABC", since capitals sort before small letters.
TEST_F(PathsTest, PrefersTheExactNameWhenSeveralMatch) {
  // Written on the host: the helpers would find "abc" for "ABC".
  std::filesystem::create_directories(drives_root() + "/c/k");
  std::ofstream(drives_root() + "/c/k/abc") << "lower";
  std::ofstream(drives_root() + "/c/k/ABC") << "upper";
  EXPECT_EQ(platform().ReadAll("C:\\k\\ABC"), "upper");
  EXPECT_EQ(platform().ReadAll("C:\\k\\abc"), "lower");
  EXPECT_EQ(platform().ReadAll("C:\\k\\Abc"), "upper");  // first in byte order
}

// The new file keeps exactly the case given for its own name, while KORVAN resolves to the
// existing Korvan folder.
TEST_F(PathsTest, NewFileKeepsTheCaseGivenInsideAnExistingFolder) {
  MakeFolder("C:\\Korvan");
  platform().WriteAll("C:\\KORVAN\\NewFile.Txt", "y");
  EXPECT_EQ(ReadFile("C:\\Korvan\\NewFile.Txt"), "y");
  EXPECT_EQ(platform().ListFolder("C:\\korvan"),
            std::vector<std::string>{"NewFile.Txt"});
}

// ListedName gives no value for a folder, a missing file, a drive root or the empty string.
TEST_F(PathsTest, ListedNameIsForRegularFilesOnly) {
  MakeFolder("C:\\Folder");
  EXPECT_EQ(platform().ListedName("C:\\folder"), std::nullopt);
  EXPECT_EQ(platform().ListedName("C:\\missing"), std::nullopt);
  EXPECT_EQ(platform().ListedName("C:\\"), std::nullopt);
  EXPECT_EQ(platform().ListedName(""), std::nullopt);
}

// Plain relative names, names starting at the drive root and names with the drive letter but no
// backslash all resolve against D:\Work.
TEST_F(PathsTest, RelativeNamesFollowTheCurrentDirectory) {
  MakeFolder("D:\\Work\\Sub");
  WriteFile("D:\\Top", "top");
  WriteFile("D:\\Work\\Sub\\f", "f");
  WriteFile("C:\\OnC", "c");
  ChangeDirectory("D:\\Work");
  EXPECT_EQ(platform().CurrentDirectory(), "D:\\Work");
  EXPECT_EQ(platform().FullWindowsPath("Sub\\f"), "D:\\Work\\Sub\\f");
  EXPECT_EQ(platform().ReadAll("sub\\F"), "f");
  EXPECT_EQ(platform().ReadAll("..\\Top"), "top");
  EXPECT_EQ(platform().ReadAll("\\Top"), "top");
  EXPECT_EQ(platform().ReadAll("d:Sub\\f"), "f");
  EXPECT_EQ(platform().ReadAll("c:OnC"), "c");  // another drive: its root
}

// A current directory outside the drives folder is reported through Z:, the same as ToWindowsPath
// gives.
TEST_F(PathsTest, CurrentDirectoryOutsideTheDrivesIsOnZ) {
  MakeFolder(OnZ(root() + "/elsewhere"));
  ChangeDirectory(OnZ(root() + "/elsewhere"));
  EXPECT_EQ(platform().CurrentDirectory(),
            platform().ToWindowsPath(root() + "/elsewhere"));
  EXPECT_EQ(platform().CurrentDirectory().substr(0, 3), "Z:\\");
}

// Only lowercase one-letter folders directly under drives_root() count as drives. "C", "cc" and
// "z" there, and the drives folder itself, are shown through Z:. The host path is normalised
// first, so c/../d/x lands on D:.
TEST_F(PathsTest, ToWindowsPathSeesDrivesAndTheHostRoot) {
  const std::pair<std::string, std::string> cases[] = {
      {drives_root() + "/c/Korvan/People", "C:\\Korvan\\People"},
      {drives_root() + "/d", "D:\\"},
      {drives_root() + "/c/../d/x", "D:\\x"},
      {drives_root() + "/C/x", OnZ(drives_root() + "/C/x")},
      {drives_root() + "/cc/x", OnZ(drives_root() + "/cc/x")},
      {drives_root() + "/z/x", OnZ(drives_root() + "/z/x")},
      {drives_root(), OnZ(drives_root())},
      {"/tmp/x", "Z:\\tmp\\x"},
      {"/", "Z:\\"},
      {"//tmp///x/./", "Z:\\tmp\\x"},
  };
  for (const auto& [host, windows] : cases) {
    EXPECT_EQ(platform().ToWindowsPath(host), windows) << host;
  }
}

TEST_F(PathsTest, RefusesPathsTheHostCannotReach) {
  const std::string paths[] = {
      "1:\\x",
      std::string("C:\\a\0b", 6),
      "\\\\",
      "\\\\server",
      "//server/",
      "\\\\server\\..\\x",
      "\\\\..\\share\\x",
      "\\\\?\\C:\\x",
      "\\\\.\\pipe\\x",
  };
  for (const std::string& path : paths) {
    try {
      platform().ReadAll(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const platform::Error& error) {
      EXPECT_EQ(std::string(error.what()).rfind("cannot use", 0), 0u)
          << error.what();
    }
  }
}

// The same host value is turned into Z: form for TMP but left as is for OTHER, so conversion
// depends on the variable's name, not only its value. An unset variable gives an empty string.
TEST_F(PathsTest, ProgramDirectoryAndEnvironmentPathsInWindowsForm) {
  EXPECT_EQ(platform().ProgramDirectory(), "C:\\Program");
  SetEnvironment("TEMP", drives_root() + "/d/Temp");
  SetEnvironment("TMP", "/var/tmp");
  SetEnvironment("VEQ", "C:\\Veq");
  SetEnvironment("OTHER", "/var/tmp");
  EXPECT_EQ(platform().GetEnvironment("TEMP"), "D:\\Temp");
  EXPECT_EQ(platform().GetEnvironment("TMP"), "Z:\\var\\tmp");
  EXPECT_EQ(platform().GetEnvironment("VEQ"), "C:\\Veq");
  EXPECT_EQ(platform().GetEnvironment("OTHER"), "/var/tmp");
  EXPECT_EQ(platform().GetEnvironment("UNSET"), "");
}

// VEQ_PROGRAM_DIR may be a host path under the drives, a Windows path with slashes or dot-dots, a
// drive root or a share. A drive root comes back as "D:" with no backslash, and trailing
// separators are dropped.
TEST_F(PathsTest, ProgramDirectoryFromTheEnvironmentOrTheExecutable) {
  const std::pair<std::string, std::string> cases[] = {
      {drives_root() + "/e/Prog/", "E:\\Prog"},
      {"c:/apps/../Veq\\", "C:\\Veq"},
      {"D:\\", "D:"},
      {"\\\\server\\share\\Prog\\", "\\\\server\\share\\Prog"},
      {"//server/share", "\\\\server\\share"},
  };
  for (const auto& [value, expected] : cases) {
    platform::HostOptions options;
    options.drives_root = drives_root();
    options.environment = {{"VEQ_PROGRAM_DIR", value}};
    platform::HostPlatform host(options);
    EXPECT_EQ(host.ProgramDirectory(), expected) << value;
  }
  platform::HostOptions options;
  options.drives_root = drives_root();
  options.environment =
      std::map<std::string, std::string>{{"VEQ_PROGRAM_DIR", "\\\\server"}};
  // A server with no share name is refused already at construction.
  EXPECT_THROW(platform::HostPlatform{options}, platform::Error);
  // environment is an optional, and emplace() leaves it an empty map. With no VEQ_PROGRAM_DIR, the
  // folder of the running executable is used, in Windows form.
  options.environment.emplace();
  platform::HostPlatform host(options);
  EXPECT_EQ(host.ProgramDirectory(),
            host.ToWindowsPath(
                std::filesystem::read_symlink("/proc/self/exe").parent_path()));
  EXPECT_EQ(host.ExecutableName(), "platform_tests");
}

// The drives folder comes from VEQ_DRIVES, else XDG_DATA_HOME/veq/drives, else
// HOME/.local/share/veq/drives. With none of the three set, construction throws.
TEST_F(PathsTest, DrivesRootFromTheEnvironment) {
  platform::HostOptions options;
  options.environment = {{"VEQ_DRIVES", root() + "/v"},
                         {"XDG_DATA_HOME", root() + "/x"},
                         {"HOME", root() + "/h"}};
  EXPECT_EQ(platform::HostPlatform(options).drives_root(), root() + "/v");
  options.environment->erase("VEQ_DRIVES");
  EXPECT_EQ(platform::HostPlatform(options).drives_root(),
            root() + "/x/veq/drives");
  options.environment->erase("XDG_DATA_HOME");
  EXPECT_EQ(platform::HostPlatform(options).drives_root(),
            root() + "/h/.local/share/veq/drives");
  options.environment->erase("HOME");
  EXPECT_THROW(platform::HostPlatform{options}, platform::Error);
}

}  // namespace
