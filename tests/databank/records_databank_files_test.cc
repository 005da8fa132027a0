// Tests of databank creation and deletion and of free numbered names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "records_fixture.h"

namespace databank {
namespace {

// Record tests that need a file's modification time set on the host.
class DatabankFilesTest : public RecordsTest {
 protected:
  // Sets a file's modification time on the host, in seconds since the epoch.
  void SetModified(const std::string& windows_path, std::time_t seconds) {
    // The first entry is the access time and the second the modification time; both are set to
    // whole seconds.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // With AT_FDCWD and flag 0, a relative host path is taken from the working directory, and
    // symlinks are followed.
    ASSERT_EQ(utimensat(AT_FDCWD, HostFile(windows_path).c_str(), times, 0), 0);
  }
};

// Local time is UTC while a test holds one.
class UtcZone {
 public:
  // UtcZone saves TZ, forces UTC, and calls tzset so that local-time formatting uses UTC at once.
  // The destructor restores the saved TZ, or unsets it if there was none.
  UtcZone() {
    if (const char* zone = std::getenv("TZ")) saved_ = zone, had_ = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcZone() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// A new databank gets the flag line and a TDS line, both written with blanks around "=". The
// clock's milliseconds are dropped and the date is month, day, year, so Set(2026, 3, 4, ...) is
// written as 03-04-2026. A second call five seconds later changes nothing.
TEST_F(DatabankFilesTest, CreateDatabankWritesTheTwoHeaderLinesOnce) {
  clock().Set(2026, 3, 4, 9, 5, 7, 250);
  records_.CreateDatabank(kBank);
  const std::string header =
      "INTERNAL FLAG = EXISTS!\r\nTDS = 09:05:07 03-04-2026\r\n";
  EXPECT_EQ(ReadFile(kBankFile), header);
  clock().Advance(std::chrono::seconds(5));
  records_.CreateDatabank(kBank);
  EXPECT_EQ(ReadFile(kBankFile), header);
}

// An existing file without a TDS line gets one appended, with no blanks around "=". It is dated by
// the file's modification time, not by the clock; UTC makes that time read the same on every host.
TEST_F(DatabankFilesTest, CreateDatabankDatesAnExistingFileByItsModification) {
  UtcZone utc;
  WriteFile(kBankFile, "INTERNAL FLAG=EXISTS!\r\nName=Anna\r\n");
  SetModified(kBankFile, 1741338301);  // 2025-03-07 09:05:01 UTC
  records_.CreateDatabank(kBank);
  EXPECT_EQ(
      ReadFile(kBankFile),
      "INTERNAL FLAG=EXISTS!\r\nName=Anna\r\nTDS=09:05:01 03-07-2025\r\n");
}

// A missing flag line is appended at the end. "DELETED!" has eight characters and "EXISTS!" seven,
// so the replacement is padded with one blank and the line keeps its length. A lowercase value is
// uppercased, and a line that already reads EXISTS! is left as written.
TEST_F(DatabankFilesTest, CreateDatabankPutsTheLifeFlagRight) {
  struct Case {
    const char* content;
    const char* expected;
  } cases[] = {
      {"TDS=1\r\n", "TDS=1\r\nINTERNAL FLAG=EXISTS!\r\n"},
      {"INTERNAL FLAG=DELETED!\r\nTDS=1\r\n",
       "INTERNAL FLAG=EXISTS! \r\nTDS=1\r\n"},
      {"INTERNAL FLAG=exists!\r\nTDS=1\r\n",
       "INTERNAL FLAG=EXISTS!\r\nTDS=1\r\n"},
      {"internal flag = EXISTS! \r\nTDS=1\r\n",
       "internal flag = EXISTS! \r\nTDS=1\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    records_.CreateDatabank(kBank);
    EXPECT_EQ(ReadFile(kBankFile), c.expected) << c.content;
    EXPECT_EQ(store_.Query(kBank, "INTERNAL FLAG"), "EXISTS!");
  }
}

// An empty name, and names ending in a backslash, name a folder, and nothing is created inside it.
TEST_F(DatabankFilesTest, CreateDatabankForADirectoryNameDoesNothing) {
  MakeFolder("C:\\Program\\Maps");
  for (const char* name : {"", "Maps\\", "C:\\Program\\Maps\\"}) {
    records_.CreateDatabank(name);
  }
  EXPECT_TRUE(platform().ListFolder("C:\\Program\\Maps").empty());
}

// The file is only flagged DELETED! and kept when "Unreal delete" is YES, compared without regard
// to case after trimming. "YESS" and "no" both delete the file.
TEST_F(DatabankFilesTest, DeleteDatabankDeletesUnlessAskedToFlagOnly) {
  struct Case {
    const char* content;
    bool kept;
  } cases[] = {
      {"Name=Anna\r\n", false},
      {"Unreal delete=no\r\n", false},
      {"Unreal delete=YESS\r\n", false},
      {"Unreal delete=YES\r\n", true},
      {"unreal DELETE =  yes \r\n", true},
  };
  for (const Case& c : cases) {
    WriteFile(kBankFile, c.content);
    records_.DeleteDatabank(kBank);
    EXPECT_EQ(FileExists(kBankFile), c.kept) << c.content;
    if (c.kept) {
      EXPECT_EQ(store_.Query(kBank, "INTERNAL FLAG"), "DELETED!");
    }
  }
}

// The flagged file had no TDS line, so reviving it also adds one.
TEST_F(DatabankFilesTest, AFlaggedDatabankIsMadeLiveAgainByCreateDatabank) {
  WriteFile(kBankFile, "Unreal delete= yes\r\nINTERNAL FLAG=EXISTS!\r\n");
  records_.DeleteDatabank(kBank);
  EXPECT_EQ(store_.Query(kBank, "INTERNAL FLAG"), "DELETED!");
  records_.CreateDatabank(kBank);
  EXPECT_EQ(store_.Query(kBank, "INTERNAL FLAG"), "EXISTS!");
  EXPECT_NE(store_.Query(kBank, "TDS"), "");
}

// Empty names, names ending in a backslash and absent names all pass without deleting anything.
// "Maps" without a trailing backslash resolves to the folder and throws.
TEST_F(DatabankFilesTest, DeleteDatabankDeletesNothingButADatabankFile) {
  WriteFile("C:\\Program\\Maps\\Town", "Name=Town\r\n");
  WriteFile("C:\\Program\\Keep", "Name=Keep\r\n");
  for (const char* name : {"", "Maps\\", "C:\\Program\\Maps\\", "Nobody"}) {
    records_.DeleteDatabank(name);
  }
  // A folder named as a databank is not deleted, and that is no success.
  try {
    records_.DeleteDatabank("Maps");
    ADD_FAILURE() << "a folder reported deleted";
  } catch (const platform::Error& error) {
    EXPECT_STREQ(error.what(),
                 "cannot delete C:\\Program\\Maps: is a folder, not a file");
  }
  EXPECT_TRUE(FileExists("C:\\Program\\Maps\\Town"));
  EXPECT_TRUE(FileExists("C:\\Program\\Keep"));
}

// Both files are eight bytes long and carry the same modification time. The deletion must drop the
// cached "1", or the new file would match it.
TEST_F(DatabankFilesTest, ADeletedDatabanksCachedValuesDoNotAnswerForANewFile) {
  WriteFile(kBankFile, "Food=1\r\n");
  EXPECT_EQ(store_.Query(kBank, "Food"), "1");
  const std::time_t modified = 1741338301;
  SetModified(kBankFile, modified);
  EXPECT_EQ(store_.Query(kBank, "Food"), "1");
  records_.DeleteDatabank(kBank);
  // Another program makes a file of the same length and time.
  WriteFile(kBankFile, "Food=2\r\n");
  SetModified(kBankFile, modified);
  EXPECT_EQ(store_.Query(kBank, "Food"), "2");
}

// Numbers are tried from 1 upwards. In Banks, 3 is free even though 4 exists, and a folder named 1
// counts as taken. The directory is given back with a trailing backslash, and the free name is not
// created.
TEST_F(DatabankFilesTest, FreeDatabankNameFindsTheFirstFreeNumber) {
  struct Case {
    const char* directory;
    const char* given_back;
    const char* name;
  } cases[] = {
      {"C:\\Banks\\", "C:\\Banks\\", "C:\\Banks\\3"},
      {"C:\\Banks", "C:\\Banks\\", "C:\\Banks\\3"},
      {"C:\\Empty", "C:\\Empty\\", "C:\\Empty\\1"},
      {"C:\\Folders", "C:\\Folders\\", "C:\\Folders\\2"},
  };
  for (const char* file : {"C:\\Banks\\1", "C:\\Banks\\2", "C:\\Banks\\4"}) {
    WriteFile(file, "");
  }
  MakeFolder("C:\\Empty");
  MakeFolder("C:\\Folders\\1");
  for (const Case& c : cases) {
    std::string directory = c.directory;
    EXPECT_EQ(records_.FreeDatabankName(directory), c.name);
    EXPECT_EQ(directory, c.given_back);
    EXPECT_FALSE(FileExists(c.name));
  }
}

}  // namespace
}  // namespace databank
