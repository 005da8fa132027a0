// The store's initialisation (temporary directory, program's directory) and
// the databank log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace databank_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Path of the locator file that records the temporary directory. It is removed before every test,
// so the store's first operation chooses a directory and writes it there.
constexpr char kLocatorPath[] = "C:\\FileLoc";

class InitTest : public StoreTest {
 protected:
  // Every test begins as a first run. When no locator exists, std::remove fails, and that failure
  // is ignored.
  void SetUp() override { std::remove(HostFile(kLocatorPath).c_str()); }
};

// One environment to install, and the temporary directory the store is expected to choose from it.
struct FallbackCase {
  std::map<std::string, std::string> environment;
  std::string chosen;
};

TEST_F(InitTest, WithoutLocatorTheEnvironmentChoosesAndIsRecorded) {
  // The cases run in priority order: VEQ beats TEMP, TEMP beats TMP, and with none set the program
  // directory is taken. For example, the second case sets only TEMP and TMP, so C:\T1 is expected.
  const FallbackCase cases[] = {
      {{{"VEQ", "C:\\Veq"}, {"TEMP", "C:\\T1"}, {"TMP", "C:\\T2"}}, "C:\\Veq"},
      {{{"TEMP", "C:\\T1"}, {"TMP", "C:\\T2"}}, "C:\\T1"},
      {{{"TMP", "C:\\T2"}}, "C:\\T2"},
      {{}, "C:\\Program"},
  };
  for (const FallbackCase& c : cases) {
    // The locator is removed again because the previous case's store wrote it, and a later case
    // would otherwise read that value instead of consulting the environment.
    std::remove(HostFile(kLocatorPath).c_str());
    // All three variables are blanked before the case's own are set, so an earlier case's values
    // cannot leak. The last case shows that an empty value counts as unset.
    for (const char* name : {"VEQ", "TEMP", "TMP"}) SetEnvironment(name, "");
    for (const auto& [name, value] : c.environment) SetEnvironment(name, value);
    // Each case gets a fresh store because the initialisation runs once per store.
    databank::Store store(platform());
    // Relative databank names resolve against the run path, never against the chosen temporary
    // directory.
    EXPECT_EQ(store.ResolveDatabankPath("Maps\\Town"),
              "C:\\Program\\Maps\\Town");
    EXPECT_EQ(store.DatabankTempDir(), c.chosen);
    EXPECT_EQ(store.RunPath(), "C:\\Program");
    // The choice is recorded as a single "Temporary path=" line ending in CR LF.
    EXPECT_EQ(ReadFile(kLocatorPath), "Temporary path=" + c.chosen + "\r\n");
  }
}

TEST_F(InitTest, AHostPathFromTheEnvironmentIsSeenInWindowsForm) {
  // A host path under drives_root() in folder d maps to drive D, and it is reported with a drive
  // letter and backslashes.
  SetEnvironment("TEMP", drives_root() + "/d/tmp");
  store().ResolveDatabankPath("x");
  EXPECT_EQ(store().DatabankTempDir(), "D:\\tmp");
}

TEST_F(InitTest, ALaterRunTakesTheLocatorsValueAndWritesNothing) {
  // The locator has an unrelated line first, and blanks around both the key and the value. Both
  // are trimmed when read, giving C:\Temp.
  WriteFile(kLocatorPath, "Other=1\r\nTemporary path = C:\\Temp \r\n");
  // TEMP is set to a different folder, so the result proves the locator's value wins over the
  // environment.
  SetEnvironment("TEMP", "C:\\Elsewhere");
  store().StartDatabankLog(false);
  store().ResolveDatabankPath("x");
  EXPECT_EQ(store().DatabankTempDir(), "C:\\Temp");
  // The locator is left byte for byte, spacing included: a later run only reads it.
  EXPECT_EQ(ReadFile(kLocatorPath),
            "Other=1\r\nTemporary path = C:\\Temp \r\n");
  // The initialisation's log holds the locator query, a summary line and a line of three blanks.
  EXPECT_THAT(LogTexts(),
              ElementsAre("Database C:\\FileLoc serial 1 Query [Temporary "
                          "path] ==>> [C:\\Temp]",
                          "Innitialized databank access with tempdir "
                          "[C:\\Temp], runpath [C:\\Program]",
                          "   "));
  // The raw line shows that one blank separates the "|" from the text, so the three-blank text
  // appears as four.
  EXPECT_EQ(LogLines()[2], "12-11-2026 14:03:27|    ");
}

// The line is not removed through a swap file in an unsettled place (the
// root of the current drive, where the user may not write): the
// initialisation's own write replaces it once the directory is settled.
TEST_F(InitTest, AnEmptyValueIsReplacedOnceTheDirectoryIsSettled) {
  // An empty value counts as no value, so TEMP is chosen and written into that same line.
  WriteFile(kLocatorPath, "Other=1\r\nTemporary path=\r\n");
  SetEnvironment("TEMP", "C:\\Temp");
  ChangeDirectory("C:\\Program");
  store().StartDatabankLog(false);
  store().ResolveDatabankPath("x");
  EXPECT_EQ(store().DatabankTempDir(), "C:\\Temp");
  EXPECT_EQ(ReadFile(kLocatorPath), "Other=1\r\nTemporary path=C:\\Temp\r\n");
  // The replacement went through a swap file in the chosen temporary directory, named after the
  // locator.
  EXPECT_THAT(LogTexts(), Contains("Database [C:\\FileLoc] ==>> allocated swap "
                                   "[C:\\Temp\\DSP.Root.FileLoc.TMP]"));
  // No swap file is left at the drive root or in the temporary directory.
  EXPECT_FALSE(FileExists("C:\\DSP.Root.FileLoc.TMP"));
  EXPECT_FALSE(FileExists("C:\\Temp\\DSP.Root.FileLoc.TMP"));
}

TEST_F(InitTest, TheFirstOperationLogsTheInitialisationFirst) {
  SetEnvironment("TEMP", "C:\\Temp");
  // The relative name People resolves under the run path C:\Program.
  WriteFile("C:\\Program\\People", "Name=Anna\r\n");
  store().StartDatabankLog(false);
  EXPECT_EQ(store().Query("People", "Name"), "Anna");
  // Before answering the query, the first operation logs the failed locator query, the appended
  // Set with its zero inscribed bytes, the summary and the blank line. The query itself comes
  // last, with serial 1.
  EXPECT_THAT(
      LogTexts(),
      ElementsAre(
          "Database C:\\FileLoc serial  Query [Temporary path] ==>> DATABANK "
          "NOT FOUND!!",
          "Database C:\\FileLoc serial 0 Set [Temporary path], [C:\\Temp]",
          " Methods: Appending. ", " Swap serial 0 Set", " Bytes inscribed 0",
          "Innitialized databank access with tempdir [C:\\Temp], runpath "
          "[C:\\Program]",
          "   ", "Database People serial 1 Query [Name] ==>> [Anna]"));
}

TEST_F(InitTest, TheLocatorResolvesToItselfAndRunsTheInitialisation) {
  WriteFile(kLocatorPath, "Temporary path=C:\\Temp\r\n");
  // Resolving the locator's own path returns it unchanged and still runs the initialisation, as
  // the next line shows.
  EXPECT_EQ(store().ResolveDatabankPath(kLocatorPath), kLocatorPath);
  EXPECT_EQ(store().DatabankTempDir(), "C:\\Temp");
  // A leading backslash does not make a name absolute: it is joined after a separator, which
  // doubles the backslash.
  EXPECT_EQ(store().ResolveDatabankPath("\\Lead"), "C:\\Program\\\\Lead");
  // Turning caching off does not change how names resolve.
  store().SetNoCaching(true);
  EXPECT_EQ(store().ResolveDatabankPath("Maps\\Town"),
            "C:\\Program\\Maps\\Town");
}

TEST_F(InitTest, ALocatorThatCannotBeWrittenStopsTheFirstOperation) {
  SetEnvironment("TEMP", "C:\\Temp");
  // The hook throws just before the locator's write lock is taken, so the locator behaves as
  // read-only.
  probe().before_write_lock = [](const std::string& path) {
    if (path == kLocatorPath) {
      throw platform::Error("cannot open", kLocatorPath, "Read-only");
    }
  };
  EXPECT_THROW(store().Query("People", "Name"), platform::Error);
  // The directory was already chosen from TEMP when the write failed, but the run path was never
  // set.
  EXPECT_EQ(store().DatabankTempDir(), "C:\\Temp");
  EXPECT_EQ(store().RunPath(), "");
  probe().before_write_lock = nullptr;
  // With the hook cleared, writes could succeed, so a still-missing locator shows the store did
  // not repeat the initialisation's write.
  store().ResolveDatabankPath("Other");
  EXPECT_FALSE(FileExists(kLocatorPath));  // not tried again
}

TEST_F(InitTest, AnUnreadableLocatorIsTriedAgainAtTheNextOperation) {
  WriteFile(kLocatorPath, "Temporary path=C:\\Temp\r\n");
  bool fail = true;
  // Wraps the platform so that every OpenLocked throws while the test's flag is true, and
  // delegates to the real call otherwise.
  struct FailingReads : platform::PlatformWrapper {
    using PlatformWrapper::PlatformWrapper;
    std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                   platform::LockMode mode,
                                                   bool create) override {
      if (*fail) throw platform::Error("cannot read", path, "I/O error");
      return PlatformWrapper::OpenLocked(path, mode, create);
    }
    bool* fail = nullptr;
  } failing(platform());
  // The pointer must be set before the store first opens a file, because OpenLocked reads through
  // it.
  failing.fail = &fail;
  databank::Store store(failing);
  // Unlike the failed write above, a failed read leaves the initialisation undone, so the next
  // call retries and reads C:\Temp.
  EXPECT_THROW(store.ResolveDatabankPath("x"), platform::Error);
  fail = false;
  EXPECT_EQ(store.ResolveDatabankPath("x"), "C:\\Program\\x");
  EXPECT_EQ(store.DatabankTempDir(), "C:\\Temp");
}

class DatabankLogTest : public StoreTest {};

// Each StartDatabankLog(true) moves the current log to the ".x" name, replacing the one there.
// After two restarts only the second run's line survives, and no current log exists until the next
// write.
TEST_F(DatabankLogTest, KeepPreviousLeavesOneGeneration) {
  StartLog();
  store().WriteDatabankLog("first run");
  store().StartDatabankLog(true);
  store().WriteDatabankLog("second run");
  store().StartDatabankLog(true);
  EXPECT_FALSE(FileExists(kLog));
  EXPECT_EQ(ReadFile(std::string(kLog) + ".x"),
            "12-11-2026 14:03:27| second run\r\n");
  // Starting with false leaves the ".x" generation alone and begins a new log holding only later
  // lines.
  store().StartDatabankLog(false);
  EXPECT_TRUE(FileExists(std::string(kLog) + ".x"));
  store().WriteDatabankLog("third run");
  EXPECT_THAT(LogTexts(), ElementsAre("third run"));
  EXPECT_TRUE(store().DatabankLogOn());
}

TEST_F(DatabankLogTest, LinesCarryTheFractionOfTheSecond) {
  // A non-zero millisecond part appears as a fraction after the seconds (500 gives ".5"), and a
  // whole second shows none. Dates are printed as month, day and year.
  clock().Set(2026, 12, 11, 14, 3, 27, 500);
  store().WriteDatabankLog("half");
  clock().Set(2026, 1, 2, 0, 0, 1);
  store().WriteDatabankLog("whole");
  EXPECT_THAT(LogLines(), ElementsAre("12-11-2026 14:03:27.5| half",
                                      "01-02-2026 00:00:01| whole"));
}

TEST_F(DatabankLogTest, AnUnwritableLogIsAnError) {
  // With a folder at the log's path, the write throws instead of losing the line silently.
  MakeFolder(kLog);  // a folder where the log should be
  EXPECT_THROW(store().WriteDatabankLog("lost"), platform::Error);
}

}  // namespace
}  // namespace databank_test
