// The C++ API across the library's boundary: veq::Error with its code and
// path is what a program catches, and a Program's options decide where its
// files lie.
#include <gtest/gtest.h>
#include <unistd.h>
#include <veq/program.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "test_machine.h"

namespace {

// Gives each test a Program whose drives folder is the test machine's root and whose program
// directory is C:\Program, together with a C:\Temp folder and a C:\FileLoc that names it as the
// temporary path.
class CppApiTest : public test_support::TestMachine {
 protected:
  // program_ is constructed in the initializer, so it exists before the body makes C:\Temp and
  // writes C:\FileLoc.
  CppApiTest() : program_(OptionsHere()) {
    MakeFolder("C:\\Temp");
    WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  }

  // Tests that need a second Program build it from these same options, so both see the same
  // drives.
  veq::Options OptionsHere() {
    veq::Options options;
    options.drives_folder = drives_root();
    options.program_directory = "C:\\Program";
    return options;
  }

  veq::Program program_;
};

TEST_F(CppApiTest, FailuresAreErrorsWithTheirCodeAndPath) {
  WriteFile("C:\\Plain", "x=1\r\n");
  try {
    // Reading a missing interface file throws rather than handing back an empty entry.
    program_.interface_files().ReadTopEntry("C:\\Missing");
    FAIL() << "a missing interface file was read";
  } catch (const veq::Error& error) {
    EXPECT_EQ(error.code(), veq::Code::kFile);
    EXPECT_NE(std::string(error.what()).find("C:\\Missing"), std::string::npos)
        << error.what();
    // path() carries the name in its drive form, exactly as it was passed.
    EXPECT_EQ(error.path(), "C:\\Missing");
  }
  try {
    // The refused key leaves no file behind, as the check after the catch shows.
    program_.store().Set("C:\\Bank", "A=B", "v");
    FAIL() << "a key holding \"=\" was written";
  } catch (const veq::Error& error) {
    EXPECT_EQ(error.code(), veq::Code::kRefused);
  }
  EXPECT_FALSE(FileExists("C:\\Bank"));
  try {
    program_.store().Set("C:\\Plain\\Bank", "Key", "v");
    FAIL() << "a databank inside a file was written";
  } catch (const veq::Error& error) {
    EXPECT_EQ(error.code(), veq::Code::kFile);
  }
  // The number after the letters, 99999999999, is larger than 2147483647, so it cannot be returned
  // as a 32-bit number and is refused.
  EXPECT_THROW(veq::Store::NumberAfterLetters("Item99999999999"), veq::Error);
}

TEST_F(CppApiTest, TheOptionsPlaceTheProgramsFiles) {
  EXPECT_EQ(program_.DrivesFolder(), drives_root());
  // A drive name maps to a folder under the drives root named by the lowercase drive letter, here
  // "c".
  EXPECT_EQ(program_.HostPath("C:\\Bank"),
            (std::filesystem::path(drives_root()) / "c" / "Bank").string());
  EXPECT_EQ(program_.files().ProgramDirectory(), "C:\\Program");
  // A name without a drive or folder is placed in the program directory.
  EXPECT_EQ(program_.store().ResolveDatabankPath("Local"),
            "C:\\Program\\Local");
  program_.files().WriteLogLine("Mapper", "started");
  EXPECT_NE(ReadFile("C:\\Program\\Mapper.log").find("| started\r\n"),
            std::string::npos);
  // Set hands back the value it wrote.
  EXPECT_EQ(program_.store().Set("C:\\Bank", "Key", "value"), "value");
  EXPECT_EQ(program_.store().Query("C:\\Bank", "key"), "value");
}

TEST_F(CppApiTest, AViewSeesOneVersionOfOtherProgramsWritesAndAllOfItsOwn) {
  veq::Program other(OptionsHere());
  // store is a handle of program_; the view and the queries below go through it, while other
  // writes through its own Program.
  veq::Store store = program_.store();
  other.store().Set("C:\\Bank", "Key", "before");
  {
    // The view lasts until the closing brace, where its destructor ends it.
    veq::Store::View view(store);
    EXPECT_EQ(store.Query("C:\\Bank", "Key"), "before");
    other.store().Set("C:\\Bank", "Key", "during");
    EXPECT_EQ(store.Query("C:\\Bank", "Key"), "before");
    store.Set("C:\\Bank", "Own", "mine");
    EXPECT_EQ(store.Query("C:\\Bank", "Own"), "mine");
  }
  EXPECT_EQ(store.Query("C:\\Bank", "Key"), "during");
  // Without caching a view changes nothing: every Query reads the file.
  store.SetNoCaching(true);
  // This view stays open until the end of the test.
  veq::Store::View view(store);
  EXPECT_EQ(store.Query("C:\\Bank", "Key"), "during");
  other.store().Set("C:\\Bank", "Key", "after");
  EXPECT_EQ(store.Query("C:\\Bank", "Key"), "after");
}

TEST_F(CppApiTest, TheRegistryRecordsTheExecutablesFolderWhenAsked) {
  veq::Options options = OptionsHere();
  options.register_executable_folder = true;
  veq::Program moved(options);
  moved.registry().RegisterApplication("Mover");
  program_.registry().RegisterApplication("Stayer");
  // Without the option, the run path is recorded under the program directory.
  EXPECT_EQ(program_.registry().GetRunPath("Stayer").rfind("C:\\Program\\", 0),
            0u);
  const std::string path = moved.registry().GetRunPath("Mover");
  EXPECT_EQ(path.rfind("C:\\Program\\", 0), std::string::npos) << path;
  // With the option, the run path is the executable's folder in drive form joined with the
  // executable's name.
  EXPECT_EQ(path, moved.WindowsPath(TEST_EXECUTABLE_FOLDER) + "\\" +
                      "cpp_api_tests.EXE");
}

TEST_F(CppApiTest, AnUpdateRunsACallableUnderTheDatabanksLock) {
  veq::Store store = program_.store();
  store.Set("C:\\Scores", "Ann", "4");
  // Ann reads "4" through the lowercase key "ann"; NumberAfterLetters gives 4 and Set writes 5;
  // Bob is set and then removed, so only Ann=5 ends up in the file.
  store.Update("C:\\Scores", [](veq::Store::Values& values) {
    const int wins = veq::Store::NumberAfterLetters(values.Query("ann"));
    values.Set("Ann", std::to_string(wins + 1));
    values.Set("Bob", "1");
    values.Remove("Bob");
    EXPECT_EQ(values.Query("Ann"), "5");
    EXPECT_EQ(values.Query("Bob"), "");
    // The refused Set throws, but EXPECT_THROW catches it, so the callable still returns normally
    // and the update writes.
    EXPECT_THROW(values.Set("A=B", "1"), veq::Error);
  });
  EXPECT_EQ(ReadFile("C:\\Scores"), "Ann=5\r\n");

  // The function's own exception reaches the caller as it was thrown, and
  // nothing is written.
  try {
    // The callable throws after its Set, so the update writes nothing and the exception travels
    // out unchanged.
    store.Update("C:\\Scores", [](veq::Store::Values& values) {
      values.Set("Ann", "0");
      throw std::out_of_range("the caller's own");
    });
    FAIL() << "the exception was lost";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "the caller's own");
  }
  EXPECT_EQ(store.Query("C:\\Scores", "Ann"), "5");

  // Another program waits for the hold, and gives up as busy after its
  // lock wait.
  veq::Program other(OptionsHere());
  // The default is kept so that the reset with -1 below can be checked against it.
  const std::chrono::milliseconds default_wait = other.LockWait();
  other.SetLockWait(std::chrono::milliseconds(100));
  EXPECT_EQ(other.LockWait(), std::chrono::milliseconds(100));
  // While this update holds the databank, the other program's Set waits its 100 ms and then throws
  // kBusy.
  store.Update("C:\\Scores", [&](veq::Store::Values&) {
    try {
      other.store().Set("C:\\Scores", "Ann", "9");
      ADD_FAILURE() << "a held databank was written";
    } catch (const veq::Error& error) {
      EXPECT_EQ(error.code(), veq::Code::kBusy) << error.what();
      EXPECT_EQ(error.path(), "C:\\Scores");
    }
  });
  EXPECT_EQ(store.Query("C:\\Scores", "Ann"), "5");
  // A wait of 25 hours is refused.
  EXPECT_THROW(other.SetLockWait(std::chrono::hours(25)), veq::Error);
  // A negative wait puts back the default.
  other.SetLockWait(std::chrono::milliseconds(-1));
  EXPECT_EQ(other.LockWait(), default_wait);
  EXPECT_STREQ(veq::CodeText(veq::Code::kBusy), "busy");
  EXPECT_EQ(veq::VersionNumber(), VEQ_VERSION_NUMBER);
}

TEST_F(CppApiTest, AProgramThatWritesThroughNoLinkRefusesALinkedDatabank) {
  WriteFile("C:\\Real\\Bank", "Item1=a\r\n");
  std::error_code error;
  // Linked is a symbolic link to the real databank file in the same folder.
  std::filesystem::create_symlink(HostFile("C:\\Real\\Bank"),
                                  HostFile("C:\\Real") + "/Linked", error);
  ASSERT_FALSE(error) << error.message();
  // Writing through links is on by default.
  EXPECT_TRUE(program_.WriteThroughLinks());
  program_.SetWriteThroughLinks(false);
  EXPECT_FALSE(program_.WriteThroughLinks());
  try {
    program_.store().Set("C:\\Real\\Linked", "Item2", "b");
    FAIL() << "a write went through the link";
  } catch (const veq::Error& error) {
    EXPECT_EQ(error.code(), veq::Code::kFile) << error.what();
    EXPECT_EQ(error.path(), "C:\\Real\\Linked");
  }
  // Reads still follow it.
  EXPECT_EQ(program_.store().Query("C:\\Real\\Linked", "Item1"), "a");
  // The refused write left the real file as it was.
  EXPECT_EQ(ReadFile("C:\\Real\\Bank"), "Item1=a\r\n");
  program_.SetWriteThroughLinks(true);
  program_.store().Set("C:\\Real\\Linked", "Item2", "b");
  // With the setting back on, the write goes through the link and appends to the real file.
  EXPECT_EQ(ReadFile("C:\\Real\\Bank"), "Item1=a\r\nItem2=b\r\n");
}

TEST_F(CppApiTest, ReadsWorkThroughConstHandlesAndWritesRefuseFolders) {
  program_.store().Set("C:\\Bank", "Item1", "a");
  const veq::Program& program = program_;
  // Each handle is const here, so these calls show that reads are allowed on const handles.
  const veq::Store store = program_.store();
  const veq::Records records = program_.records();
  const veq::Files files = program_.files();
  EXPECT_EQ(store.Query("C:\\Bank", "item1"), "a");
  // Forward slashes become backslashes and "x\.." cancels out, leaving C:\Bank.
  EXPECT_EQ(store.ResolveDatabankPath("C:/x/../Bank"), "C:\\Bank");
  // Item1 holds "a", so the serial number found is 1.
  EXPECT_EQ(records.FindSerialNumber("C:\\Bank", "Item", "a"), 1);
  EXPECT_EQ(files.ProgramDirectory(), "C:\\Program");
  EXPECT_EQ(program.HostPath("C:\\Bank"),
            (std::filesystem::path(drives_root()) / "c" / "Bank").string());
  // An empty name, a blank name, a drive's root and a name ending in a backslash all name no
  // databank file, and each is refused as a bad argument.
  for (const std::string name : {"", " ", "C:\\", "C:\\Sub\\"}) {
    try {
      program_.store().Set(name, "Key", "v");
      ADD_FAILURE() << "[" << name << "] was written";
    } catch (const veq::Error& error) {
      EXPECT_EQ(error.code(), veq::Code::kBadArgument) << error.what();
    }
  }
  program_.files().CreateFolder("C:\\Sub\\Deeper");
  // The name differs from the created folders only in case, yet the write lands in
  // C:\Sub\Deeper\Bank.
  program_.store().Set("c:\\SUB\\deeper\\Bank", "Key", "v");
  EXPECT_EQ(ReadFile("C:\\Sub\\Deeper\\Bank"), "Key=v\r\n");
}

}  // namespace
