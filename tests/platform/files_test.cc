// File operations of the host platform: contents, positions, renames and the
// errors that name the Windows-form path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "test_machine.h"

namespace {

using test_support::TestMachine;

class FilesTest : public TestMachine {
 protected:
  // The message of the platform::Error that `action` throws.
  template <typename Action>
  std::string ErrorOf(Action action) {
    try {
      action();
    } catch (const platform::Error& error) {
      return error.what();
    }
    ADD_FAILURE() << "no platform::Error";
    return "";
  }
};

TEST_F(FilesTest, WritesAppendsAndReadsRawBytes) {
  // A NUL byte before the last line: only a run of such lines at the end is
  // what a crash tore.
  const std::string bytes("a\0\r\nb\x80\xFF", 7);
  MakeFolder("C:\\K");
  platform().WriteAll("C:\\K\\f", bytes);
  // The file is named in another case and still found.
  platform().Append("C:\\k\\F", "tail");
  // The bytes end in a line without its line end: the append starts a line
  // of its own.
  EXPECT_EQ(platform().ReadAll("C:\\K\\f"), bytes + "\r\ntail");
  platform().WriteAll("C:\\K\\f", "new");
  EXPECT_EQ(ReadFile("C:\\K\\f"), "new");
  // Append makes a file that does not exist.
  platform().Append("C:\\K\\g", "made");
  EXPECT_EQ(ReadFile("C:\\K\\g"), "made");
}

TEST_F(FilesTest, ReadsAndWritesBytesAtPositions) {
  WriteFile("C:\\f", "0123456789");
  EXPECT_EQ(platform().ReadBytes("C:\\f", 0, 1), "0");
  EXPECT_EQ(platform().ReadBytes("C:\\f", 3, 4), "3456");
  // ReadBytes gives at most count bytes from the offset: from 8 only "89" remain, and at or past
  // the end the result is empty.
  EXPECT_EQ(platform().ReadBytes("C:\\f", 8, 5), "89");
  EXPECT_EQ(platform().ReadBytes("C:\\f", 10, 1), "");
  EXPECT_EQ(platform().ReadBytes("C:\\f", 99, 1), "");
  platform().WriteBytes("C:\\f", 2, "ab");
  // WriteBytes overwrites in place without changing the length: 0123456789 becomes 01ab456789,
  // then 01ab45678Z.
  platform().WriteBytes("C:\\F", 9, "Z");
  EXPECT_EQ(ReadFile("C:\\f"), "01ab45678Z");
  EXPECT_THROW(platform().ReadBytes("C:\\f", -1, 1), platform::Error);
  EXPECT_THROW(platform().WriteBytes("C:\\f", -1, "x"), platform::Error);
}

TEST_F(FilesTest, WriteBytesNeedsAnExistingFile) {
  EXPECT_EQ(ErrorOf([&] { platform().WriteBytes("C:\\none", 0, "x"); }),
            "cannot open C:\\none: No such file or directory");
  // The failed WriteBytes leaves no file behind.
  EXPECT_FALSE(FileExists("C:\\none"));
}

TEST_F(FilesTest, StatTellsExistenceLengthTimeAndIdentity) {
  EXPECT_FALSE(platform().Stat("C:\\Korvan\\People").exists);
  // An empty path is reported as missing, not thrown.
  EXPECT_FALSE(platform().Stat("").exists);
  WriteFile("C:\\Korvan\\People", "12345");
  platform::FileStatus status = platform().Stat("c:\\KORVAN\\people");
  EXPECT_TRUE(status.exists);
  EXPECT_FALSE(status.is_directory);
  EXPECT_EQ(status.length, 5);
  struct stat st;
  ASSERT_EQ(::stat(HostFile("C:\\Korvan\\People").c_str(), &st), 0);
  EXPECT_EQ(status.modified_seconds, st.st_mtim.tv_sec);
  EXPECT_EQ(status.identity.inode, st.st_ino);
  // The identity pairs the inode with the modification time in nanoseconds.
  EXPECT_EQ(status.identity.modified_ns,
            st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
  EXPECT_TRUE(platform().Stat("C:\\korvan").is_directory);
  // A file on the way is not a folder: nothing stands below it.
  EXPECT_FALSE(platform().Stat("C:\\Korvan\\People\\x").exists);

  platform().WriteBytes("C:\\Korvan\\People", 0, "9");
  // A write in place is expected to change the identity, though the length stays 5.
  EXPECT_NE(platform().Stat("C:\\Korvan\\People").identity, status.identity);
}

TEST_F(FilesTest, ErrorsNameTheWindowsPath) {
  MakeFolder("C:\\Korvan\\Folder");
  EXPECT_EQ(ErrorOf([&] { platform().ReadAll("C:\\Korvan\\People"); }),
            "cannot open C:\\Korvan\\People: No such file or directory");
  // The path in the message has its drive letter upper-cased and its .. resolved by name alone,
  // since Missing does not exist.
  EXPECT_EQ(ErrorOf([&] { platform().Append("c:\\Missing\\..\\No\\f", "x"); }),
            "cannot open C:\\No\\f: No such file or directory");
  EXPECT_EQ(ErrorOf([&] { platform().WriteAll("C:\\Missing\\f", "x"); }),
            "cannot open C:\\Missing\\f: No such file or directory");
  // The unary plus turns each captureless lambda into a plain function pointer, so the list has
  // one element type.
  for (auto action :
       {+[](platform::Platform& p) { p.ReadAll("C:\\korvan\\folder"); },
        +[](platform::Platform& p) { p.Append("C:\\korvan\\folder", "x"); },
        +[](platform::Platform& p) { p.WriteAll("C:\\korvan\\folder", "x"); },
        +[](platform::Platform& p) { p.ReadBytes("C:\\korvan\\folder", 0, 1); },
        +[](platform::Platform& p) {
          p.WriteBytes("C:\\korvan\\folder", 0, "x");
        }}) {
    // Each of the five operations refuses a folder with the same message, naming the path in the
    // case given.
    EXPECT_EQ(ErrorOf([&] { action(platform()); }),
              "cannot open C:\\korvan\\folder: is a folder, not a file");
  }
  EXPECT_EQ(ErrorOf([&] { platform().Delete("C:\\Korvan\\Folder"); }),
            "cannot delete C:\\Korvan\\Folder: is a folder, not a file");
  // The refused delete leaves the folder in place.
  EXPECT_TRUE(platform().Stat("C:\\Korvan\\Folder").is_directory);
  EXPECT_EQ(ErrorOf([&] { platform().Delete("C:\\Korvan\\none"); }),
            "cannot delete C:\\Korvan\\none: No such file or directory");
  EXPECT_EQ(ErrorOf([&] { platform().ListFolder("C:\\none"); }),
            "cannot list C:\\none: No such file or directory");
}

TEST_F(FilesTest, RefusesWhatIsNotARegularFile) {
  MakeFolder("C:\\K");
  ASSERT_EQ(::mkfifo(HostFile("C:\\K\\pipe").c_str(), 0600), 0);
  EXPECT_EQ(ErrorOf([&] { platform().ReadAll("C:\\K\\pipe"); }),
            "cannot open C:\\K\\pipe: not a regular file");
  EXPECT_EQ(platform().ListedName("C:\\K\\pipe"), std::nullopt);
}

TEST_F(FilesTest, ReadsLargeFilesWhole) {
  std::string content;
  // 70000 lines of at least eight bytes each exceed the 300000 bytes that the read from offset
  // 100000 reaches.
  for (int i = 0; i < 70000; ++i)
    content += "Key" + std::to_string(i) + "=v\r\n";
  WriteFile("C:\\big", content);
  EXPECT_EQ(platform().ReadAll("C:\\BIG"), content);
  EXPECT_EQ(platform().ReadBytes("C:\\big", 100000, 200000),
            content.substr(100000, 200000));
}

TEST_F(FilesTest, ErrorCarriesThePath) {
  try {
    platform().ReadAll("C:\\Korvan\\People");
    FAIL() << "no error";
  } catch (const platform::Error& error) {
    // path() gives the Windows-form path, not the host one.
    EXPECT_EQ(error.path(), "C:\\Korvan\\People");
  }
}

TEST_F(FilesTest, DeletesFilesAndListsFolders) {
  WriteFile("C:\\K\\b", "");
  WriteFile("C:\\K\\a", "");
  MakeFolder("C:\\K\\Sub");
  // The listing is sorted by byte value, so the upper-case Sub comes before a and b. The folder is
  // found under a lower-case name.
  EXPECT_EQ(platform().ListFolder("c:\\k"),
            (std::vector<std::string>{"Sub", "a", "b"}));
  platform().Delete("C:\\K\\A");
  EXPECT_FALSE(FileExists("C:\\K\\a"));
  EXPECT_EQ(platform().ListFolder("C:\\K"),
            (std::vector<std::string>{"Sub", "b"}));
}

TEST_F(FilesTest, CreatesFoldersAndTheirParents) {
  platform().CreateFolder("C:\\A\\B\\C");
  EXPECT_TRUE(platform().Stat("C:\\a\\b\\c").is_directory);
  // Creating an existing folder, in any case of its letters, does nothing. NEW is made under the
  // existing A in the case given.
  platform().CreateFolder("C:\\a\\B\\c");  // exists: nothing to do
  platform().CreateFolder("C:\\a\\NEW");
  EXPECT_EQ(platform().ListFolder("C:\\A"),
            (std::vector<std::string>{"B", "NEW"}));
  WriteFile("C:\\file", "");
  // A file in place of a folder, whether as the target or on the way to it, makes CreateFolder
  // throw.
  EXPECT_THROW(platform().CreateFolder("C:\\file"), platform::Error);
  EXPECT_THROW(platform().CreateFolder("C:\\file\\x"), platform::Error);
}

TEST_F(FilesTest, RenamesAndMovesWithoutOverwriting) {
  WriteFile("C:\\K\\old", "content");
  MakeFolder("C:\\Other");
  platform().Rename("C:\\k\\OLD", "C:\\other\\New");
  EXPECT_FALSE(FileExists("C:\\K\\old"));
  EXPECT_EQ(ReadFile("C:\\Other\\New"), "content");

  WriteFile("C:\\K\\second", "second");
  // Rename never overwrites: a target that is another case of an existing name is refused, and the
  // message names both paths.
  EXPECT_EQ(
      ErrorOf([&] { platform().Rename("C:\\K\\second", "C:\\OTHER\\NEW"); }),
      "cannot rename C:\\K\\second to C:\\OTHER\\NEW: File exists");
  EXPECT_EQ(ReadFile("C:\\Other\\New"), "content");
  EXPECT_EQ(ReadFile("C:\\K\\second"), "second");

  // A missing source is named alone. A missing target folder gets both paths named, and the source
  // stays.
  EXPECT_EQ(ErrorOf([&] { platform().Rename("C:\\K\\none", "C:\\K\\x"); }),
            "cannot rename C:\\K\\none: No such file or directory");
  EXPECT_EQ(
      ErrorOf([&] { platform().Rename("C:\\K\\second", "C:\\No\\x"); }),
      "cannot rename C:\\K\\second to C:\\No\\x: No such file or directory");
  EXPECT_EQ(ReadFile("C:\\K\\second"), "second");
}

TEST_F(FilesTest, RenameToAnotherCaseOfTheSameNameChangesTheCase) {
  WriteFile("C:\\K\\name", "x");
  platform().Rename("C:\\K\\name", "C:\\K\\NAME");
  EXPECT_EQ(platform().ListFolder("C:\\K"), std::vector<std::string>{"NAME"});
  // The source name, found without regard to case, is already NAME, so the listing does not
  // change.
  platform().Rename("C:\\K\\name", "C:\\K\\NAME");  // already so
  EXPECT_EQ(platform().ListFolder("C:\\K"), std::vector<std::string>{"NAME"});
}

TEST_F(FilesTest, MoveAcrossFileSystemsCopiesThenDeletes) {
  namespace fs = std::filesystem;
  const fs::path other = "/dev/shm";
  struct stat here, there;
  // Runs only if /dev/shm is writable and on another device than the test root, so the rename must
  // cross file systems.
  if (::stat(root().c_str(), &here) != 0 ||
      ::stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev ||
      ::access(other.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "needs /dev/shm writable on another file system than "
                 << root();
  }
  std::string folder = other / ("korvan-test-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Removes the temporary folder when the test leaves, whether it ends normally or by a failed
  // assertion.
  struct Cleanup {
    std::string folder;
    ~Cleanup() { fs::remove_all(folder); }
  } cleanup{folder};

  const std::string content(200000, 'q');
  WriteFile("C:\\K\\DATA", content);
  struct stat before;
  ASSERT_EQ(::stat(HostFile("C:\\K\\DATA").c_str(), &before), 0);
  const std::string target = platform().ToWindowsPath(folder) + "\\moved";
  platform().Rename("C:\\K\\DATA", target);
  EXPECT_FALSE(FileExists("C:\\K\\DATA"));
  EXPECT_EQ(platform().ReadAll(target), content);
  // The copy keeps the original's modification time in whole seconds.
  EXPECT_EQ(platform().Stat(target).modified_seconds, before.st_mtim.tv_sec);

  // And back, not over an existing file.
  WriteFile("C:\\K\\DATA", "in the way");
  // Moving back across file systems refuses an existing target too, and the moved file is
  // untouched.
  EXPECT_THROW(platform().Rename(target, "C:\\K\\DATA"), platform::Error);
  EXPECT_EQ(platform().ReadAll(target), content);
  platform().Delete("C:\\K\\DATA");
  platform().Rename(target, "C:\\K\\data");
  EXPECT_EQ(ReadFile("C:\\K\\data"), content);
  EXPECT_FALSE(platform().Stat(target).exists);
}

// The holder of the write lock looks at its file once between its own reads
// and changes, but a nested writer of the same process changes the file
// too: the holder then looks again, and its append lands after the nested
// one's instead of over it.
TEST_F(FilesTest, AWriteHoldersStatusFollowsEveryChangeOfThisProcess) {
  MakeFolder("C:\\K");
  WriteFile("C:\\K\\Town.dbk", "Gold=10\r\n");
  std::unique_ptr<platform::OpenFile> holder = platform().OpenLocked(
      "C:\\K\\Town.dbk", platform::LockMode::kExclusive, false);
  ASSERT_NE(holder, nullptr);
  // Gold=10\r\n is 9 bytes.
  EXPECT_EQ(holder->Status().length, 9);
  {
    // A second exclusive lock from the same process is granted, as the nested writer needs.
    std::unique_ptr<platform::OpenFile> nested = platform().OpenLocked(
        "C:\\K\\Town.dbk", platform::LockMode::kExclusive, false);
    ASSERT_NE(nested, nullptr);
    nested->Append("Food=1\r\n");
  }
  // The nested append of 8 bytes shows in the holder's status: 9 + 8 = 17, and its own append then
  // gives 25.
  EXPECT_EQ(holder->Status().length, 17);
  holder->Append("Wood=2\r\n");
  EXPECT_EQ(holder->Status().length, 25);
  holder->Write(0, "Iron");
  // Writing at offset 0 replaces Gold with Iron, so the length stays 25.
  EXPECT_EQ(holder->Status().length, 25);
  holder.reset();
  EXPECT_EQ(ReadFile("C:\\K\\Town.dbk"), "Iron=10\r\nFood=1\r\nWood=2\r\n");
}
}  // namespace
