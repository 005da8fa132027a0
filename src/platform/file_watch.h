// Watching files for changes made by any program: what the kernel hears at
// once, and what a program must look at itself.
#ifndef KORVAN_PLATFORM_FILE_WATCH_H_
#define KORVAN_PLATFORM_FILE_WATCH_H_

#include <string>
#include <vector>

namespace platform {

// A set of files (Windows-form paths) watched for changes: written, replaced,
// created, deleted or renamed, by this process or any other. Where the host
// hears such changes (a local file system), they are reported through a
// descriptor that a program's event loop waits on; changes it cannot hear
// (a network file system, whose other computers the kernel never hears) are
// left to the program, which looks at the `unheard` files itself.
class FileWatch {
 public:
  virtual ~FileWatch() = default;

  // Watches exactly these files from now on, in place of those before. A
  // file need not exist: its creation is a change. Never throws; a file
  // that cannot be watched is unheard.
  virtual void Watch(const std::vector<std::string>& paths) = 0;
  // A descriptor that turns readable when a change may have been heard, for
  // an event loop to wait on (never read it: call TakeHeard); -1 while
  // nothing is heard. Once set it stays the same for the life of the watch.
  virtual int descriptor() const = 0;
  // The watched paths (as given to Watch) whose change was heard since the
  // last call, each once; takes what the descriptor holds.
  virtual std::vector<std::string> TakeHeard() = 0;
  // The watched paths whose changes cannot be heard.
  virtual const std::vector<std::string>& unheard() const = 0;
};

// A watch that hears nothing: every file is the caller's to look at, as on
// a network file system (tests use it to play one).
class DeafFileWatch final : public FileWatch {
 public:
  void Watch(const std::vector<std::string>& paths) override { paths_ = paths; }
  int descriptor() const override { return -1; }
  std::vector<std::string> TakeHeard() override { return {}; }
  const std::vector<std::string>& unheard() const override { return paths_; }

 private:
  std::vector<std::string> paths_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_FILE_WATCH_H_
