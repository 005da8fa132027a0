// What the tests of the C API share: texts as the C API takes them, this
// thread's message, and a fixture with a program on a fresh machine whose
// temporary folder is C:\Temp.
#ifndef KORVAN_TESTS_API_C_API_FIXTURE_H_
#define KORVAN_TESTS_API_C_API_FIXTURE_H_

#include <gtest/gtest.h>
#include <veq/veq.h>

#include <string>

#include "test_machine.h"

namespace c_api_test {

// A text argument as the C API takes it.
struct Text {
  const char* data;
  size_t length;
};

inline Text Of(const std::string& text) { return {text.data(), text.size()}; }

// This thread's message of the last call.
inline std::string Message() {
  size_t length = 0;
  const char* message = veq_error_message(&length);
  return std::string(message, length);
}

// A text the library handed out, freed.
inline std::string Taken(char* text, size_t length) {
  std::string taken = text == nullptr ? "" : std::string(text, length);
  veq_free(text);
  return taken;
}

class CApiTest : public test_support::TestMachine {
 protected:
  CApiTest() {
    // Swap files and STATUS in a folder of this test, whatever the
    // environment says.
    MakeFolder("C:\\Temp");
    WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    program_ = Open("C:\\Program");
  }
  ~CApiTest() override { veq_close(program_); }

  // A program of this machine with the program directory `directory`.
  veq_program* Open(const std::string& directory) {
    veq_options* options = nullptr;
    EXPECT_EQ(veq_options_create(&options), VEQ_OK);
    EXPECT_EQ(veq_options_set_drives_folder(options, drives_root().data(),
                                            drives_root().size()),
              VEQ_OK);
    EXPECT_EQ(veq_options_set_program_directory(options, directory.data(),
                                                directory.size()),
              VEQ_OK);
    veq_program* program = nullptr;
    EXPECT_EQ(veq_open(options, &program), VEQ_OK) << Message();
    veq_options_destroy(options);
    return program;
  }

  std::string Query(const std::string& databank, const std::string& key) {
    return Query(program_, databank, key);
  }
  static std::string Query(veq_program* program, const std::string& databank,
                           const std::string& key) {
    char* value = nullptr;
    size_t length = 0;
    EXPECT_EQ(veq_query(program, databank.data(), databank.size(), key.data(),
                        key.size(), &value, &length),
              VEQ_OK)
        << Message();
    return Taken(value, length);
  }

  veq_program* program_ = nullptr;
};

}  // namespace c_api_test

#endif  // KORVAN_TESTS_API_C_API_FIXTURE_H_
