// A machine with the modules that console messaging builds on, the console's
// input file named in the locator, and a fixed local ID.
#ifndef KORVAN_TESTS_CONSOLE_CONSOLE_TEST_MACHINE_H_
#define KORVAN_TESTS_CONSOLE_CONSOLE_TEST_MACHINE_H_

#include <functional>
#include <string>

#include "console/console.h"
#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "platform/platform_wrapper.h"
#include "test_machine.h"

namespace console {

inline constexpr char kLocalId[] = "10.1.2.3";
inline constexpr char kInput[] = "C:\\VEQC\\Input.POF";
inline constexpr char kHeader[] =
    "--- Entry by ZEF Default on 12-11-2026 14:03:27\r\n";

// Fails the platform calls a test picks, as a file in use would.
class FailingPlatform : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  // Called with the operation's name and path; true makes the call throw.
  std::function<bool(const std::string&, const std::string&)> fails;

  platform::FileStatus Stat(const std::string& path) override {
    Check("Stat", path);
    return target().Stat(path);
  }
  std::string ReadAll(const std::string& path) override {
    Check("ReadAll", path);
    return target().ReadAll(path);
  }
  void Append(const std::string& path, const std::string& bytes) override {
    Check("Append", path);
    target().Append(path, bytes);
  }
  void Rename(const std::string& from, const std::string& to) override {
    Check("Rename", from);
    target().Rename(from, to);
  }
  // A write of a file held under its lock: an append or the take of an
  // entry.
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create) override {
    if (mode == platform::LockMode::kExclusive) Check("OpenToWrite", path);
    return PlatformWrapper::OpenLocked(path, mode, create);
  }
  void Replace(platform::OpenFile& target,
               platform::OpenFile& replacement) override {
    Check("Replace", target.path());
    PlatformWrapper::Replace(target, replacement);
  }

 private:
  void Check(const std::string& operation, const std::string& path) {
    if (fails && fails(operation, path)) {
      throw platform::Error(operation, path, "in use");
    }
  }
};

class ConsoleTestMachine : public test_support::TestMachine {
 protected:
  ConsoleTestMachine()
      : platform_(platform()),
        store_(platform_),
        access_(platform_, store_),
        files_(platform_, access_, [] { return std::string(kLocalId); }),
        console_(platform_, store_, access_, files_,
                 [] { return std::string(kLocalId); }) {
    WriteFile(
        databank::kLocator,
        "Temporary path=C:\\Temp\r\nVEQC PO Input=C:\\VEQC\\Input.POF\r\n");
    MakeFolder("C:\\Temp");
    MakeFolder("C:\\VEQC");
  }

  // One entry as WriteEntry writes it at the test clock's time.
  static std::string Entry(const std::string& body) {
    return kHeader + body + "\r\n";
  }
  // What the console's input file holds; empty when there is none.
  std::string Sent() { return FileExists(kInput) ? ReadFile(kInput) : ""; }

  FailingPlatform platform_;
  databank::Store store_;
  files::FileAccess access_;
  files::InterfaceFiles files_;
  Console console_;
};

}  // namespace console

#endif  // KORVAN_TESTS_CONSOLE_CONSOLE_TEST_MACHINE_H_
