// The C++ API across the library's boundary: veq::Error with its code and
// path is what a program catches, and a Program's options decide where its
// files lie.
#include <gtest/gtest.h>
#include <veq/program.h>

#include <string>

#include "test_machine.h"

namespace {

class CppApiTest : public test_support::TestMachine {
 protected:
  CppApiTest() : program_(OptionsHere()) {
    MakeFolder("C:\\Temp");
    WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  }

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
    program_.interface_files().ReadTopEntry("C:\\Missing");
    FAIL() << "a missing interface file was read";
  } catch (const veq::Error& error) {
    EXPECT_EQ(error.code(), veq::Code::kFile);
    EXPECT_NE(std::string(error.what()).find("C:\\Missing"), std::string::npos)
        << error.what();
    EXPECT_EQ(error.path(), "C:\\Missing");
  }
  try {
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
  EXPECT_THROW(veq::Store::NumberAfterLetters("Item99999999999"), veq::Error);
}

TEST_F(CppApiTest, TheOptionsPlaceTheProgramsFiles) {
  EXPECT_EQ(program_.DrivesFolder(), drives_root());
  EXPECT_EQ(program_.HostPath("C:\\Bank"), drives_root() + "/c/Bank");
  EXPECT_EQ(program_.files().ProgramDirectory(), "C:\\Program");
  EXPECT_EQ(program_.store().ResolveDatabankPath("Local"),
            "C:\\Program\\Local");
  program_.files().WriteLogLine("Mapper", "started");
  EXPECT_NE(ReadFile("C:\\Program\\Mapper.log").find("| started\r\n"),
            std::string::npos);
  EXPECT_EQ(program_.store().Set("C:\\Bank", "Key", "value"), "value");
  EXPECT_EQ(program_.store().Query("C:\\Bank", "key"), "value");
}

TEST_F(CppApiTest, AViewSeesOneVersionOfOtherProgramsWritesAndAllOfItsOwn) {
  veq::Program other(OptionsHere());
  veq::Store store = program_.store();
  other.store().Set("C:\\Bank", "Key", "before");
  {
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
  EXPECT_EQ(program_.registry().GetRunPath("Stayer").rfind("C:\\Program\\", 0),
            0u);
  const std::string path = moved.registry().GetRunPath("Mover");
  EXPECT_EQ(path.rfind("C:\\Program\\", 0), std::string::npos) << path;
  EXPECT_EQ(path, moved.WindowsPath(TEST_EXECUTABLE_FOLDER) + "\\" +
                      "cpp_api_tests.EXE");
}

}  // namespace
