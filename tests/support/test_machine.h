// TestMachine: a GoogleTest fixture that gives each test a fresh machine.
//
// Each test gets its own temporary folder (under the system's temporary
// directory, removed afterwards) holding the drives (`drives_root()`: C:\ is
// <root>/drives/c), a program directory C:\Program (created), an empty
// environment map and a FakeClock set to 12-11-2026 14:03:27, and a
// HostPlatform built over them. Derive a fixture from it, or use it directly:
//
//   class StoreTest : public test_support::TestMachine {};
//   TEST_F(StoreTest, ReadsBack) {
//     WriteFile("C:\\Korvan\\People", "World X=12\r\n");
//     databank::Store store(platform());
//     ...
//     EXPECT_EQ(ReadFile("C:\\Korvan\\People"), "World X=7 \r\n");
//   }
//
// The helpers work on the host directly (not through the platform under
// test), except that they find existing names case-blind as the platform
// does. Failures of the helpers fail the test.
#ifndef KORVAN_TEST_SUPPORT_TEST_MACHINE_H_
#define KORVAN_TEST_SUPPORT_TEST_MACHINE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_clock.h"
#include "platform/host_platform.h"

namespace test_support {

class TestMachine : public ::testing::Test {
 protected:
  // The program's directory in Windows form.
  static constexpr const char* kProgramDirectory = "C:\\Program";

  TestMachine();
  // The test's folder under `parent` instead of the system's temporary
  // directory (a tmpfs for tests that write many files).
  explicit TestMachine(const std::string& parent);
  ~TestMachine() override;

  platform::HostPlatform& platform() { return *platform_; }
  FakeClock& clock() { return clock_; }

  // Sets a variable of the platform's environment (TEMP, VEQ, ...).
  void SetEnvironment(const std::string& name, const std::string& value);

  // The host folder of this test, and the drives within it.
  const std::string& root() const { return root_; }
  const std::string& drives_root() const { return drives_root_; }

  // The host path a Windows-form path maps to.
  std::string HostFile(const std::string& windows_path);
  // Writes raw bytes, creating the file's folders as needed.
  void WriteFile(const std::string& windows_path, const std::string& bytes);
  // The raw bytes of a file; fails the test when there is none.
  std::string ReadFile(const std::string& windows_path);
  // Whether a regular file stands at the path.
  bool FileExists(const std::string& windows_path);
  // Creates a folder and its parents.
  void MakeFolder(const std::string& windows_path);
  // Makes the path the process's current directory until the test ends.
  void ChangeDirectory(const std::string& windows_path);

 private:
  std::string root_;
  std::string drives_root_;
  std::string original_directory_;
  FakeClock clock_;
  std::unique_ptr<platform::HostPlatform> platform_;
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_TEST_MACHINE_H_
