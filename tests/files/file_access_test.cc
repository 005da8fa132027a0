// Tests of the File module's log writer, path resolution and temporary
// directory.
#include "files/file_access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "databank/store.h"
#include "platform/platform_wrapper.h"
#include "test_machine.h"

namespace files {
namespace {

// A program's directory that a test can move, to see when it is looked at.
class MovablePlatform : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  std::string ProgramDirectory() override {
    return directory_.empty() ? target().ProgramDirectory() : directory_;
  }
  void MoveProgramDirectory(const std::string& directory) {
    directory_ = directory;
  }

 private:
  std::string directory_;
};

class FileAccessTest : public test_support::TestMachine {
 protected:
  // The members are built in declaration order, so platform_ exists before store_ and files_ are
  // handed it; reordering the three fields would pass them an unbuilt platform.
  FileAccessTest()
      : platform_(platform()), store_(platform_), files_(platform_, store_) {
    // The locator names C:\Temp as the temporary path, which is what the first path resolution is
    // expected to settle on.
    WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
  }

  // Wraps the test machine's platform, so the program directory stays C:\Program until a test
  // moves it.
  MovablePlatform platform_;
  databank::Store store_;
  FileAccess files_;
};

TEST_F(FileAccessTest,
       WriteLogLineAppendsTimeStampedLinesInTheProgramDirectory) {
  // The clock starts at 14:03:27 with no fraction, so the stamp has no decimal part; after 500 ms
  // it reads 27.5, and an empty text still gets a stamp, the bar and a blank.
  files_.WriteLogLine("STATUS.log", "Located STATUS databank in [C:\\S]");
  clock().Advance(std::chrono::milliseconds(500));
  files_.WriteLogLine("STATUS.log", "");
  EXPECT_EQ(ReadFile("C:\\Program\\STATUS.log"),
            "12-11-2026 14:03:27| Located STATUS databank in [C:\\S]\r\n"
            "12-11-2026 14:03:27.5| \r\n");
}

// A log name without its own extension gets ".log", a name with one is kept, a relative name goes
// into the program directory, and a "/" comes out as "\".
TEST_F(FileAccessTest, WriteLogLineFormsThePathFromTheLogName) {
  struct Case {
    const char* log_name;
    const char* file;
  } cases[] = {
      {"Trace", "C:\\Program\\Trace.log"},
      {"ZEF_use.log", "C:\\Program\\ZEF_use.log"},
      {"C:\\Logs\\own.txt", "C:\\Logs\\own.txt"},
      // Only the file's own name counts, not a "." of its folder.
      {"C:\\Logs.d\\plain", "C:\\Logs.d\\plain.log"},
      {"C:\\Logs.d/other", "C:\\Logs.d\\other.log"},
      {"C:\\Logs.d\\own.txt", "C:\\Logs.d\\own.txt"},
      {"C:\\Logs\\plain", "C:\\Logs\\plain.log"},
  };
  // Both folders exist before writing, so these cases only test how the path is formed.
  MakeFolder("C:\\Logs");
  MakeFolder("C:\\Logs.d");
  for (const Case& c : cases) {
    files_.WriteLogLine(c.log_name, "line");
    // Each case names a different file, so every file holds exactly the one line just written.
    EXPECT_EQ(ReadFile(c.file), "12-11-2026 14:03:27| line\r\n") << c.log_name;
  }
}

TEST_F(FileAccessTest, AppendLineAddsTextAndCrLfKeepingWhatIsThere) {
  // The relative name "notes" and the full path reach the same file, so both appends land after
  // "old".
  WriteFile("C:\\Program\\notes", "old\r\n");
  files_.AppendLine("notes", "first");
  // Line breaks inside the text stay as given, and one CR LF is added after the whole text.
  files_.AppendLine("C:\\Program\\notes", "second\r\nthird");
  EXPECT_EQ(ReadFile("C:\\Program\\notes"),
            "old\r\nfirst\r\nsecond\r\nthird\r\n");
}

TEST_F(FileAccessTest, AppendLineToAMissingFolderRaisesNamingThePath) {
  try {
    // The folder was never made, so the append cannot open the file and must throw a
    // platform::Error whose message contains this path.
    files_.AppendLine("C:\\Missing\\notes", "x");
    FAIL() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_NE(std::string(error.what()).find("C:\\Missing\\notes"),
              std::string::npos)
        << error.what();
  }
}

TEST_F(FileAccessTest,
       ResolveFilePathPutsTheProgramDirectoryBeforeRelativeNames) {
  EXPECT_EQ(files_.ResolveFilePath("Inbox.POF"), "C:\\Program\\Inbox.POF");
  EXPECT_EQ(files_.ResolveFilePath("D:\\Mail\\In"), "D:\\Mail\\In");
  EXPECT_EQ(files_.ResolveFilePath("Sub\\In"), "C:\\Program\\Sub\\In");
}

TEST_F(FileAccessTest, ResolveFilePathAnswersARepeatedNameFromItsMemo) {
  EXPECT_EQ(files_.ResolveFilePath("Inbox"), "C:\\Program\\Inbox");
  // The first call resolved "Inbox" while the directory was still C:\Program, so only a fresh
  // lookup would see the move.
  platform_.MoveProgramDirectory("C:\\Elsewhere");
  // Same name, case and all: the memo answers without looking again.
  EXPECT_EQ(files_.ResolveFilePath("Inbox"), "C:\\Program\\Inbox");
  // Any other name is worked out afresh and replaces the memo.
  EXPECT_EQ(files_.ResolveFilePath("inbox"), "C:\\Elsewhere\\inbox");
  // After "inbox" took the memo's place, "Inbox" is worked out again under the moved directory.
  EXPECT_EQ(files_.ResolveFilePath("Inbox"), "C:\\Elsewhere\\Inbox");
}

TEST_F(FileAccessTest, FirstResolutionSettlesTempDirOnce) {
  // TempDir stays empty until the first resolution reads the locator.
  EXPECT_EQ(files_.TempDir(), "");
  files_.ResolveFilePath("a");
  EXPECT_EQ(files_.TempDir(), "C:\\Temp");
  // The new locator is written after the first resolution, so it is never read and TempDir stays
  // C:\Temp.
  WriteFile(databank::kLocator, "Temporary path=C:\\Other\r\n");
  files_.ResolveFilePath("b");
  EXPECT_EQ(files_.TempDir(), "C:\\Temp");
}

// Where InitFileAccess finds the temporary directory, and what it records.
TEST_F(FileAccessTest, InitFileAccessTakesTheFirstPlaceThatNamesADirectory) {
  struct Case {
    const char* locator;  // file content; nullptr: no locator
    const char* veq;
    const char* temp;
    const char* tmp;
    const char* temp_dir;
    const char* locator_after;
  } cases[] = {
      {"Temporary path=C:\\Loc\r\n", "C:\\V", "C:\\T", "C:\\X", "C:\\Loc",
       "Temporary path=C:\\Loc\r\n"},
      {nullptr, "C:\\V", "C:\\T", "C:\\X", "C:\\V", "Temporary path=C:\\V\r\n"},
      {nullptr, "", "C:\\T", "C:\\X", "C:\\T", "Temporary path=C:\\T\r\n"},
      {"Other=1\r\n", "", "", "C:\\X", "C:\\X",
       "Other=1\r\nTemporary path=C:\\X\r\n"},
      {nullptr, "", "", "", "C:\\Program", "Temporary path=C:\\Program\r\n"},
  };
  // The sources are tried in this order: locator, VEQ, TEMP, TMP, then the program directory; when
  // the locator does not name the directory, the one found is appended to it as a "Temporary
  // path=" line and earlier lines stay.
  for (const Case& c : cases) {
    // The locator is deleted and a fresh store and FileAccess are built for every case, so nothing
    // from an earlier case carries over.
    std::remove(HostFile(databank::kLocator).c_str());
    if (c.locator != nullptr) WriteFile(databank::kLocator, c.locator);
    SetEnvironment("VEQ", c.veq);
    SetEnvironment("TEMP", c.temp);
    SetEnvironment("TMP", c.tmp);
    databank::Store store(platform_);
    FileAccess files(platform_, store);
    files.InitFileAccess();
    EXPECT_EQ(files.TempDir(), c.temp_dir);
    EXPECT_EQ(ReadFile(databank::kLocator), c.locator_after) << c.temp_dir;
  }
}

TEST_F(FileAccessTest, InitialisationLinesGoToTheFileLogWhenItIsOn) {
  // The log is switched on before the first resolution, so the initialisation lines written during
  // it go into ZEF_use.log.
  files_.StartFileLog(false);
  files_.ResolveFilePath("Inbox");
  EXPECT_EQ(ReadFile("C:\\Program\\ZEF_use.log"),
            "12-11-2026 14:03:27| Innitialized interface file access with "
            "tempdir [C:\\Temp]\r\n"
            "12-11-2026 14:03:27|    \r\n");
  // Its own lines went through the memo, which now pairs the last name
  // resolved with its path.
  EXPECT_EQ(files_.ResolveFilePath("Inbox"), "C:\\Program\\Inbox");
}

TEST_F(FileAccessTest, NoInitialisationLinesWhileTheFileLogIsOff) {
  files_.ResolveFilePath("Inbox");
  EXPECT_FALSE(FileExists("C:\\Program\\ZEF_use.log"));
  EXPECT_FALSE(files_.FileLogOn());
}

TEST_F(FileAccessTest, StartFileLogKeepsOnePreviousGeneration) {
  // Resolving first settles the temporary directory while the log is off, so its initialisation
  // lines never enter the files checked here.
  files_.ResolveFilePath("settled");  // no initialisation lines below
  files_.StartFileLog(true);
  EXPECT_TRUE(files_.FileLogOn());
  files_.WriteLogLine("ZEF_use.log", "between the starts");
  // Starting again with true moves the current log to ZEF_use.log.x and leaves no ZEF_use.log.
  files_.StartFileLog(true);
  EXPECT_EQ(ReadFile("C:\\Program\\ZEF_use.log.x"),
            "12-11-2026 14:03:27| between the starts\r\n");
  EXPECT_FALSE(FileExists("C:\\Program\\ZEF_use.log"));

  files_.WriteLogLine("ZEF_use.log", "after");
  // Starting with false deletes the current log but keeps the .x generation from before.
  files_.StartFileLog(false);
  EXPECT_FALSE(FileExists("C:\\Program\\ZEF_use.log"));
  EXPECT_EQ(ReadFile("C:\\Program\\ZEF_use.log.x"),
            "12-11-2026 14:03:27| between the starts\r\n");
}

TEST_F(FileAccessTest, LogPathIsWhereWriteLogLineWrites) {
  // These are the same rules as WriteLogLine: ".log" is added only when there is no extension, and
  // full paths stay as given.
  EXPECT_EQ(files_.LogPath("Console_use.log"), "C:\\Program\\Console_use.log");
  EXPECT_EQ(files_.LogPath("Trace"), "C:\\Program\\Trace.log");
  EXPECT_EQ(files_.LogPath("D:\\x.txt"), "D:\\x.txt");
}

}  // namespace
}  // namespace files
