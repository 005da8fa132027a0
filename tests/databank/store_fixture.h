// The fixture of the store's tests: a fresh machine with the locator naming
// C:\Temp as the temporary directory, a platform that counts and can be
// told to misbehave, and helpers to read the databank log.
#ifndef KORVAN_TESTS_DATABANK_STORE_FIXTURE_H_
#define KORVAN_TESTS_DATABANK_STORE_FIXTURE_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databank/store.h"
#include "platform/platform_wrapper.h"
#include "test_machine.h"

namespace databank_test {

// Forwards to the host and counts the calls a cache hit must not make; the
// hooks let a test play another program at a chosen moment.
class ProbePlatform final : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  platform::FileStatus Stat(const std::string& path) override;
  std::string ReadAll(const std::string& path) override;
  std::string ReadBytes(const std::string& path, std::int64_t offset,
                        std::int64_t count) override;
  void Append(const std::string& path, const std::string& bytes) override;
  std::optional<std::string> ListedName(const std::string& path) override;
  void Sleep(std::chrono::milliseconds duration) override;
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create) override;

 protected:
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override;

 public:
  void ResetCounts() { stats = reads = opens = 0; }

  int stats = 0;
  int reads = 0;  // ReadAll, ReadBytes and the reads of open files
  int opens = 0;  // files opened under a lock
  // When set, Stat reports this whole second as every file's modification
  // time, as a file system of coarse times would.
  std::optional<std::int64_t> frozen_seconds;
  // Run after the call they are named for (before, for before_append); a
  // hook may throw to make the call fail. The read and write hooks see the
  // calls of open files too (after each read; before each write), with the
  // file's Windows-form path.
  std::function<void(const std::string&)> after_read_all;
  std::function<void(const std::string&, const std::string&)> before_append;
  // Before a file is opened for writing under a lock.
  std::function<void(const std::string&)> before_write_lock;
  std::function<void(const std::string&)> after_listed_name;
  std::function<void()> after_sleep;
};

class StoreTest : public test_support::TestMachine {
 protected:
  static constexpr char kTemp[] = "C:\\Temp";
  static constexpr char kLog[] = "C:\\Program\\Database_IO.log";

  StoreTest();

  ProbePlatform& probe() { return probe_; }
  databank::Store& store() { return store_; }

  // The store's first operation settles its initialisation; the tests that
  // are not about it run it first, so that their log shows only their own
  // lines and their caches only their own slots.
  void Initialise() {
    store_.ResolveDatabankPath(databank::kLocator);
    store_.caches().ClearAll();
  }
  // Initialises and starts the log afresh.
  void StartLog();
  // The log's texts, without time stamps; empty when there is no log.
  std::vector<std::string> LogTexts();
  // The log's lines as they stand, time stamps included.
  std::vector<std::string> LogLines();
  // Set through a copy of `value`; gives the value as Set left it.
  std::string SetValue(const std::string& databank, const std::string& key,
                       const std::string& value);

 private:
  ProbePlatform probe_;
  databank::Store store_;
};

}  // namespace databank_test

#endif  // KORVAN_TESTS_DATABANK_STORE_FIXTURE_H_
