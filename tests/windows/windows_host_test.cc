// What the Windows host decides where Windows differs from the POSIX host
// (docs/platform.md, "The Windows host"), over a test machine of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "databank/store.h"
#include "platform/error.h"
#include "platform/windows/windows_api.h"
#include "test_machine.h"

namespace {

class WindowsHostTest : public test_support::TestMachine {
 protected:
  // The error message of `call`, or "" when it did not throw.
  template <typename Call>
  static std::string ErrorOf(Call call) {
    try {
      call();
    } catch (const platform::Error& error) {
      return error.what();
    }
    return "";
  }
};

// Devices' names reach a device on Windows, never a file, and a trailing dot
// or blank is dropped, so the name would reach another file: a write is
// refused naming the path, and a look finds nothing there.
TEST_F(WindowsHostTest, NamesWindowsCannotHoldAreRefusedForWritesAndMissing) {
  const std::vector<std::string> refused = {
      "C:\\Bank\\CON",     "C:\\Bank\\con.dbk", "C:\\Bank\\NUL.txt",
      "C:\\Bank\\Com1",    "C:\\Bank\\LPT9.x",  "C:\\Bank\\AUX .db",
      "C:\\Bank\\Town.",   "C:\\Bank\\Town ",   "C:\\PRN\\Town.dbk",
      "C:\\Bank\\Who?.db", "C:\\Bank\\A<B"};
  MakeFolder("C:\\Bank");
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    const std::string message =
        ErrorOf([&] { platform().WriteAll(path, "A=1\r\n"); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("Windows"), std::string::npos) << message;
    EXPECT_FALSE(platform().Stat(path).exists);
    EXPECT_EQ(platform().OpenLocked(path, platform::LockMode::kShared, false),
              nullptr);
    databank::Store store(platform());
    EXPECT_EQ(store.Query(path, "A"), "");
  }
  // Names that only look like them are files like any other.
  for (const std::string name : {"CONSOLE.dbk", "COM0", "LPT10", "NULL",
                                 "A.CON", ".profile", "Town.dbk"}) {
    SCOPED_TRACE(name);
    const std::string path = "C:\\Bank\\" + name;
    platform().WriteAll(path, "A=1\r\n");
    EXPECT_EQ(ReadFile(path), "A=1\r\n");
  }
}

// Windows-1252 bytes from a databank and the UTF-8 a terminal types name
// the same file; the folder lists it in Windows-1252, and a name beyond
// Windows-1252 in UTF-8, each naming the file again.
TEST_F(WindowsHostTest, NamesCrossAsCharactersInEitherEncoding) {
  MakeFolder("C:\\Players");
  platform().WriteAll("C:\\Players\\Bj\xF6rn.plr", "Gold=5\r\n");
  EXPECT_TRUE(platform().Stat("C:\\Players\\Bj\xC3\xB6rn.plr").exists);
  EXPECT_EQ(platform().ReadAll("C:\\Players\\BJ\xC3\x96RN.PLR"), "Gold=5\r\n");
  platform().WriteAll("C:\\Players\\\xD0\xAF.plr", "Gold=7\r\n");
  std::vector<std::string> names = platform().ListFolder("C:\\Players");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Bj\xF6rn.plr", "\xD0\xAF.plr"}));
  for (const std::string& name : names) {
    EXPECT_TRUE(platform().Stat("C:\\Players\\" + name).exists) << name;
  }
  // Case-blind by the file system, the listed name as stored.
  EXPECT_EQ(platform().ListedName("C:\\PLAYERS\\bj\xD6rn.PLR"),
            std::optional<std::string>("Bj\xF6rn.plr"));
}

// Beyond 260 characters the long form takes the path: files, folders,
// listings and a databank's rewrite all work there.
TEST_F(WindowsHostTest, PathsLongerThan260CharactersWork) {
  std::string folder = "C:\\Deep";
  while (folder.size() < 300) folder += "\\" + std::string(40, 'f');
  platform().CreateFolder(folder);
  const std::string bank = folder + "\\Town.dbk";
  ASSERT_GT(platform().FullWindowsPath(bank).size(), 260u);
  databank::Store store(platform());
  std::string value = "Ann";
  store.Set(bank, "Mayor", value);
  value = "Bob";
  store.Set(bank, "Baker", value);
  store.RemoveEntry(bank, "Mayor");  // a rewrite: a replace beside the file
  EXPECT_EQ(store.Query(bank, "Baker"), "Bob");
  EXPECT_EQ(platform().ReadAll(bank), "Baker=Bob\r\n");
  EXPECT_EQ(platform().ListFolder(folder),
            std::vector<std::string>{"Town.dbk"});
  EXPECT_EQ(platform().Stat(bank).length, 11);
}

// A databank whose lines end in LF alone (a Linux editor's) reads as one
// with CR LF; the store's own lines end in CR LF on both hosts.
TEST_F(WindowsHostTest, LinesEndedByLineFeedAloneReadAsTheirCrLfForm) {
  WriteFile("C:\\Town.dbk", "Mayor=Ann\nBaker=Bob\n");
  databank::Store store(platform());
  EXPECT_EQ(store.Query("C:\\Town.dbk", "Baker"), "Bob");
  std::string value = "Cy";
  store.Set("C:\\Town.dbk", "Smith", value);
  EXPECT_EQ(ReadFile("C:\\Town.dbk"), "Mayor=Ann\nBaker=Bob\nSmith=Cy\r\n");
}

// Locks lie past the data: a writer's lock refuses no reader a byte (Windows'
// locks are mandatory), yet another writer's lock waits for it.
TEST_F(WindowsHostTest, AWritersLockRefusesNoReaderButKeepsOtherWritersOut) {
  WriteFile("C:\\Town.dbk", "Mayor=Ann\r\n");
  auto held = platform().OpenLocked("C:\\Town.dbk",
                                    platform::LockMode::kExclusive, false);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ReadFile("C:\\Town.dbk"), "Mayor=Ann\r\n");
  EXPECT_TRUE(platform().InUse("C:\\Town.dbk"));
  // A handle of another program, as the lock of another process meets it.
  HANDLE other = ::CreateFileW(
      std::filesystem::path(HostFile("C:\\Town.dbk")).wstring().c_str(),
      GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED past_the_data = {};
  past_the_data.OffsetHigh = 0x40000000;  // byte 2^62
  EXPECT_FALSE(::LockFileEx(other,
                            LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                            0, 1, 0, &past_the_data));
  char byte = 0;
  DWORD read = 0;
  EXPECT_TRUE(::ReadFile(other, &byte, 1, &read, nullptr));
  EXPECT_EQ(byte, 'M');
  held.reset();
  EXPECT_TRUE(::LockFileEx(other,
                           LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                           0, 1, 0, &past_the_data));
  ::CloseHandle(other);
  EXPECT_FALSE(platform().InUse("C:\\Town.dbk"));
}

// A rewrite replaces a databank that another program holds open; that
// program keeps reading the old file, and the next open finds the new one.
TEST_F(WindowsHostTest, AReplaceLeavesAReadersHandleTheOldFile) {
  WriteFile("C:\\Town.dbk", "Mayor=Ann\r\nBaker=Bob\r\n");
  HANDLE reader = ::CreateFileW(
      std::filesystem::path(HostFile("C:\\Town.dbk")).wstring().c_str(),
      GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  databank::Store store(platform());
  store.RemoveEntry("C:\\Town.dbk", "Mayor");
  EXPECT_EQ(ReadFile("C:\\Town.dbk"), "Baker=Bob\r\n");
  char bytes[64] = {};
  DWORD read = 0;
  EXPECT_TRUE(::ReadFile(reader, bytes, sizeof bytes, &read, nullptr));
  EXPECT_EQ(std::string(bytes, read), "Mayor=Ann\r\nBaker=Bob\r\n");
  ::CloseHandle(reader);
  // Nothing is left beside it once the old file's last handle closed.
  for (const std::string& name : platform().ListFolder("C:\\")) {
    EXPECT_NE(name.rfind("DSP.", 0), 0u) << name;
  }
}

}  // namespace
