// libveq.a linked into a C++ program: errors thrown inside the library
// reach the program as veq::Error, and the C API still turns the ones it
// catches into codes. The program's own objects (this file, GoogleTest)
// throw and catch too, so the linker meets two copies of the compiler's
// exception groups and keeps the program's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <veq/program.h>
#include <veq/veq.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

class StaticLibraryTest : public ::testing::Test {
 protected:
  StaticLibraryTest() {
    char pattern[] = "/tmp/veq-static-XXXXXX";
    root_ = ::mkdtemp(pattern);
    options_.drives_folder = root_ + "/drives";
    options_.program_directory = "C:\\Program";
  }
  ~StaticLibraryTest() override { std::filesystem::remove_all(root_); }

  std::string root_;
  veq::Options options_;
};

TEST_F(StaticLibraryTest, AnErrorThrownInsideTheLibraryIsCaught) {
  // A throw and catch of the program's own first, so that its copies of the
  // exception groups come first.
  try {
    throw std::runtime_error("the program's own");
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "the program's own");
  }
  veq::Program program(options_);
  try {
    program.interface_files().ReadTopEntry("C:\\Missing");
    FAIL() << "a missing file was read";
  } catch (const veq::Error& error) {
    EXPECT_EQ(error.code(), veq::Code::kFile);
    EXPECT_EQ(error.path(), "C:\\Missing");
  }
  EXPECT_THROW(veq::Store::NumberAfterLetters("Item99999999999"), veq::Error);
}

TEST_F(StaticLibraryTest, TheCApiCatchesInsideTheLibrary) {
  veq_options* options = nullptr;
  ASSERT_EQ(veq_options_create(&options), VEQ_OK);
  ASSERT_EQ(
      veq_options_set_drives_folder(options, options_.drives_folder.data(),
                                    options_.drives_folder.size()),
      VEQ_OK);
  veq_program* program = nullptr;
  ASSERT_EQ(veq_open(options, &program), VEQ_OK);
  veq_options_destroy(options);
  char* text = nullptr;
  size_t length = 0;
  EXPECT_EQ(veq_read_top_entry(program, "C:\\Missing", 10, &text, &length),
            VEQ_FILE_ERROR);
  EXPECT_NE(std::string(veq_error_message(nullptr)).find("C:\\Missing"),
            std::string::npos);
  veq_close(program);
}

}  // namespace
