// Network shares (\\server\share is the folder unc/server/share of the drives
// folder) and network drives (a drive letter whose folder is a symbolic link
// to a mount point) on the host platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "test_machine.h"

namespace {

namespace fs = std::filesystem;

// Fixture on top of TestMachine, which supplies root(), drives_root(), platform() and the
// Windows-path file helpers. The helpers here work on the host side: a mount folder, symbolic
// links, and raw file reads and writes. Tests can then check what the platform reports against
// what is really on disk.
class NetworkPathsTest : public test_support::TestMachine {
 protected:
  // Where the share is mounted on this computer.
  std::string Mount() const { return root() + "/mnt/games"; }

  // Makes `name` in the drives folder ("s", "unc/fileserver/games") a
  // symbolic link to `target`.
  void Link(const std::string& name, const std::string& target) {
    fs::path link = drives_root() + "/" + name;
    // The name may hold slashes, as in unc/server/share, so its parent folders are made first;
    // create_directory_symlink does not make them and throws if the link already exists.
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(target, link);
  }

  // Writes straight to the host file system, past the platform, so that files can sit in the mount
  // before any drive or share points at it.
  void WriteHost(const std::string& host_path, const std::string& bytes) {
    fs::create_directories(fs::path(host_path).parent_path());
    // Binary mode keeps the bytes exactly as given, so "\r\n" stays two bytes.
    std::ofstream(host_path, std::ios::binary) << bytes;
  }

  // Reads the host file byte for byte past the platform, to see where a write through a share or
  // drive really landed.
  std::string ReadHost(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    // A missing file records a failure but still returns an empty string, so the test keeps going
    // and its own comparison fails as well.
    EXPECT_TRUE(in) << "no file " << host_path;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The message of the platform::Error that `call` throws.
  template <typename Call>
  std::string ErrorOf(Call call) {
    // Only platform::Error is caught; any other exception escapes and fails the test.
    try {
      call();
    } catch (const platform::Error& error) {
      return error.what();
    }
    // Reached only when the call returned normally; the empty result then also makes every find
    // for a message part fail.
    ADD_FAILURE() << "no error";
    return "";
  }
};

// Every spelling must resolve below drives_root()/unc/fileserver/games: backslashes or slashes,
// doubled separators, dots, another letter case, or a trailing separator. Dot-dots stop at the
// share root just as they stop at a drive root.
TEST_F(NetworkPathsTest, SharesMapToTheirFolderInTheDrivesFolder) {
  // The share folder must exist, since an unmapped share is an error (next test).
  fs::create_directories(drives_root() + "/unc/fileserver/games");
  const std::string share = drives_root() + "/unc/fileserver/games";
  const std::pair<std::string, std::string> cases[] = {
      {"\\\\fileserver\\games\\Korvan\\People", "/Korvan/People"},
      {"//fileserver/games/Korvan/People", "/Korvan/People"},
      {"\\/fileserver\\\\games/./Korvan\\People\\", "/Korvan/People"},
      {"\\\\fileserver\\games\\..\\..\\Korvan\\x\\..\\People",
       "/Korvan/People"},
      {"\\\\FILESERVER\\Games\\Korvan\\People", "/Korvan/People"},
      {"\\\\fileserver\\games", ""},
      {"\\\\fileserver\\games\\..", ""},
  };
  for (const auto& [windows, below] : cases) {
    EXPECT_EQ(platform().ToHostPath(windows), share + below) << windows;
  }
  // FullWindowsPath keeps the server name's case as given, turns slashes into backslashes and
  // folds a\..\b into b.
  EXPECT_EQ(platform().FullWindowsPath("//FileServer/games/a/../b"),
            "\\\\FileServer\\games\\b");
  // The share root alone gains a trailing backslash, as "C:\" does for a drive.
  EXPECT_EQ(platform().FullWindowsPath("\\\\fileserver\\games"),
            "\\\\fileserver\\games\\");
}

// Readers, writers, listing and a rename target must all refuse a share that has no folder. Each
// message names both the share and the host folder to create, and none of the calls may create it.
TEST_F(NetworkPathsTest, AnUnmappedShareIsAnErrorNamingTheFolderToCreate) {
  const std::string path = "\\\\fileserver\\games\\Korvan\\People";
  const std::vector<std::function<void()>> calls = {
      [&] { platform().ReadAll(path); },
      [&] { platform().Stat(path); },
      [&] { platform().WriteAll(path, "x"); },
      [&] { platform().Append(path, "x"); },
      [&] { platform().CreateFolder(path); },
      [&] { platform().ListFolder("\\\\fileserver\\games"); },
      [&] { platform().Rename("C:\\x", path); },
  };
  // The rename's source must exist, so that the only thing left to fail is the unmapped target.
  WriteFile("C:\\x", "x");
  // Once with nothing under unc, once with the server but another share.
  for (int round = 0; round < 2; ++round) {
    for (const auto& call : calls) {
      const std::string message = ErrorOf(call);
      EXPECT_NE(message.find("\\\\fileserver\\games is not mapped"),
                std::string::npos)
          << message;
      EXPECT_NE(message.find(drives_root() + "/unc/fileserver/games"),
                std::string::npos)
          << message;
    }
    // No failed call made the share folder as a side effect, in either round.
    EXPECT_FALSE(fs::exists(drives_root() + "/unc/fileserver/games"));
    // Second round: the server folder now exists but holds only another share, which must not make
    // games count as mapped.
    fs::create_directories(drives_root() + "/unc/fileserver/other");
  }
  // The failed rename left its source untouched.
  EXPECT_EQ(ReadFile("C:\\x"), "x");
}

// A share whose folder is a link to a mount works as a drive. Names are matched without regard to
// case, and renames within the share, to C: and back land in the mount. Deletion works the same
// way.
TEST_F(NetworkPathsTest, FilesOnAShareWorkAsOnADrive) {
  fs::create_directories(Mount());
  // The link is spelled FileServer/Games while the calls use fileserver\games, so server and share
  // names are also matched case-blind.
  Link("unc/FileServer/Games", Mount());
  platform().CreateFolder("\\\\fileserver\\games\\Korvan\\Sub");
  platform().WriteAll("\\\\fileserver\\games\\Korvan\\People.dbk", "I=x\r\n");
  EXPECT_EQ(ReadHost(Mount() + "/Korvan/People.dbk"), "I=x\r\n");
  EXPECT_TRUE(fs::is_directory(Mount() + "/Korvan/Sub"));

  const std::string upper = "//FILESERVER/GAMES/KORVAN/PEOPLE.DBK";
  EXPECT_EQ(platform().ReadAll(upper), "I=x\r\n");
  EXPECT_EQ(platform().ListedName(upper), "People.dbk");
  EXPECT_TRUE(platform().Stat("\\\\fileserver\\games\\").is_directory);
  EXPECT_EQ(platform().ListFolder("\\\\fileserver\\games\\korvan"),
            (std::vector<std::string>{"People.dbk", "Sub"}));

  // A rename that differs only in case changes the stored spelling in place.
  platform().Rename(upper, "\\\\fileserver\\games\\Korvan\\PEOPLE.dbk");
  EXPECT_EQ(platform().ListedName(upper), "PEOPLE.dbk");
  platform().Rename(upper, "C:\\People.dbk");
  EXPECT_EQ(ReadFile("C:\\People.dbk"), "I=x\r\n");
  // Back on the share no file matches upper any more, so the new file keeps the case given,
  // PEOPLE.DBK, inside the existing Korvan folder.
  platform().Rename("C:\\People.dbk", upper);
  EXPECT_EQ(ReadHost(Mount() + "/Korvan/PEOPLE.DBK"), "I=x\r\n");
  platform().Delete(upper);
  EXPECT_FALSE(fs::exists(Mount() + "/Korvan/PEOPLE.DBK"));

  // The message gives the path in Windows form, keeping the case it was given, followed by the
  // system's error text.
  EXPECT_EQ(ErrorOf([&] { platform().ReadAll(upper); }),
            "cannot open \\\\FILESERVER\\GAMES\\KORVAN\\PEOPLE.DBK: No such "
            "file or directory");
  // None of the operations replaced the link with a real folder.
  EXPECT_TRUE(fs::is_symlink(drives_root() + "/unc/FileServer/Games"));
}

// With the current directory on a share, relative names resolve on it and a leading backslash
// means the share root. Dot-dots stop at the share root, and a name with a drive letter goes to
// that drive's root.
TEST_F(NetworkPathsTest, RelativeNamesOnAShareStayOnIt) {
  fs::create_directories(drives_root() + "/unc/fileserver/games/Work/Sub");
  ChangeDirectory("\\\\fileserver\\games\\Work");
  EXPECT_EQ(platform().CurrentDirectory(), "\\\\fileserver\\games\\Work");
  const std::pair<const char*, const char*> cases[] = {
      {"Sub\\f", "\\\\fileserver\\games\\Work\\Sub\\f"},
      {"\\f", "\\\\fileserver\\games\\f"},
      {"..\\..\\..\\f", "\\\\fileserver\\games\\f"},
      {"C:f", "C:\\f"},
  };
  for (const auto& [name, full] : cases) {
    EXPECT_EQ(platform().FullWindowsPath(name), full) << name;
  }
}

// A drive letter whose folder is a link to a mount works through the link. This covers case-blind
// names with either case of the letter, writes, nested folders made in one call, and renames both
// within the drive and off it.
TEST_F(NetworkPathsTest, ADriveLinkedToAMountWorksThroughTheLink) {
  // The file exists on the host before the drive is linked, so the first read can only find it
  // through the link.
  WriteHost(Mount() + "/Korvan/People.dbk", "I=1\r\n");
  Link("s", Mount());
  EXPECT_EQ(platform().ReadAll("s:\\KORVAN\\people.DBK"), "I=1\r\n");
  EXPECT_EQ(platform().ListedName("S:\\korvan\\PEOPLE.dbk"), "People.dbk");

  platform().WriteAll("S:\\Korvan\\New.dbk", "n");
  // One call makes both Sub and Deeper.
  platform().CreateFolder("S:\\korvan\\Sub\\Deeper");
  EXPECT_EQ(ReadHost(Mount() + "/Korvan/New.dbk"), "n");
  EXPECT_TRUE(fs::is_directory(Mount() + "/Korvan/Sub/Deeper"));

  platform().Rename("S:\\Korvan\\New.dbk", "S:\\KORVAN\\NEW.dbk");
  EXPECT_TRUE(fs::exists(Mount() + "/Korvan/NEW.dbk"));
  // The source is named in yet another case, new.dbk, and must still find NEW.dbk.
  platform().Rename("S:\\Korvan\\new.dbk", "C:\\New.dbk");
  EXPECT_EQ(ReadFile("C:\\New.dbk"), "n");
  platform().Rename("C:\\New.dbk", "S:\\Korvan\\Back.dbk");
  EXPECT_EQ(ReadHost(Mount() + "/Korvan/Back.dbk"), "n");
  EXPECT_TRUE(fs::is_symlink(drives_root() + "/s"));
}

// ToWindowsPath shows a host path inside a mount through the share or drive that reaches it, even
// when the path does not exist yet. Host paths that no mapping covers fall back to Z:.
TEST_F(NetworkPathsTest, HostPathsInAMountAreSeenThroughTheirDriveOrShare) {
  fs::create_directories(Mount() + "/Prog");
  fs::create_directories(root() + "/mnt/other");
  Link("unc/fileserver/games", Mount());
  // The Windows forms are written with slashes, because root() is a host path, and are turned into
  // backslashes in the loop.
  const std::pair<std::string, std::string> share_only[] = {
      {Mount() + "/Prog/x", "\\\\fileserver\\games\\Prog\\x"},
      {Mount(), "\\\\fileserver\\games\\"},
      {Mount() + "/New/Deeper", "\\\\fileserver\\games\\New\\Deeper"},
      {drives_root() + "/unc/fileserver/games/Prog",
       "\\\\fileserver\\games\\Prog"},
      {root() + "/mnt/other", "Z:" + root() + "/mnt/other"},
  };
  // Taken by value so that the copy of windows can be rewritten in place.
  for (auto [host, windows] : share_only) {
    for (char& c : windows) {
      if (c == '/') c = '\\';
    }
    EXPECT_EQ(platform().ToWindowsPath(host), windows) << host;
  }

  // A drive letter on the same folder wins: a name with a drive is a full
  // path to every module.
  Link("s", Mount());
  EXPECT_EQ(platform().ToWindowsPath(Mount() + "/Prog/x"), "S:\\Prog\\x");
  // The innermost mapping wins.
  Link("t", Mount() + "/Prog");
  // T: links to Mount()/Prog, deeper than S:, so x is seen at T:\x.
  EXPECT_EQ(platform().ToWindowsPath(Mount() + "/Prog/x"), "T:\\x");
  // A host path reached through another link is seen by where it leads.
  fs::create_directory_symlink(Mount(), root() + "/alias");
  EXPECT_EQ(platform().ToWindowsPath(root() + "/alias/Other/y"),
            "S:\\Other\\y");
}

// Program directory and environment values that lie in the mount are given in share form. This
// holds whether they arrive as host paths, as the mount root, or as a slash-form share path with a
// trailing separator.
TEST_F(NetworkPathsTest,
       ProgramDirectoryEnvironmentAndCurrentDirectoryInAMount) {
  fs::create_directories(Mount() + "/Prog");
  Link("unc/fileserver/games", Mount());
  const std::pair<std::string, std::string> program_directories[] = {
      {Mount() + "/Prog", "\\\\fileserver\\games\\Prog"},
      {Mount(), "\\\\fileserver\\games"},
      {"//fileserver/games/Prog/", "\\\\fileserver\\games\\Prog"},
  };
  for (const auto& [value, expected] : program_directories) {
    // A new HostPlatform is built for each case, because the program directory and environment are
    // given through the options at construction.
    platform::HostOptions options;
    options.drives_root = drives_root();
    options.program_dir = value;
    options.environment = std::map<std::string, std::string>{
        {"TEMP", Mount() + "/Temp"}, {"TMP", "\\\\fileserver\\games\\Tmp"}};
    platform::HostPlatform host(options);
    EXPECT_EQ(host.ProgramDirectory(), expected) << value;
    EXPECT_EQ(host.GetEnvironment("TEMP"), "\\\\fileserver\\games\\Temp");
    EXPECT_EQ(host.GetEnvironment("TMP"), "\\\\fileserver\\games\\Tmp");
  }
  ChangeDirectory("\\\\fileserver\\games\\Prog");
  EXPECT_EQ(platform().CurrentDirectory(), "\\\\fileserver\\games\\Prog");
}

}  // namespace
