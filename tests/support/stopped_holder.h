// A program that holds a file locked and is stopped, as a debugger, a
// suspended laptop or a hung network client leaves one: a child process of
// the test that takes the lock through the host platform, stops itself, and
// once continued appends one line through the file it holds and ends.
#ifndef KORVAN_TEST_SUPPORT_STOPPED_HOLDER_H_
#define KORVAN_TEST_SUPPORT_STOPPED_HOLDER_H_

#include <sys/types.h>

#include <string>

namespace test_support {

class StoppedHolder {
 public:
  // The line the holder appends once continued.
  static constexpr const char* kLine = "Holder=kept\r\n";

  // Locks the file at `windows_path` (created when missing) on the drives
  // at `drives_root`, exclusively, and returns once the child has stopped
  // holding it; a failure fails the test.
  StoppedHolder(const std::string& drives_root,
                const std::string& windows_path);
  // Kills and reaps the child when it has not ended.
  ~StoppedHolder();
  StoppedHolder(const StoppedHolder&) = delete;
  StoppedHolder& operator=(const StoppedHolder&) = delete;

  pid_t pid() const { return pid_; }
  // SIGCONT: the child appends kLine and ends; true when it ended normally
  // having written it.
  bool Resume();

 private:
  pid_t pid_ = -1;
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_STOPPED_HOLDER_H_
