// The Windows host implementation of the Platform interface.
//
// Paths are the host's own: drive letters and \\server\share paths as
// Windows names them, matched without regard to case by the file system.
// Names cross between the modules' text (Windows-1252 bytes, or UTF-8 from a
// terminal: text/names.h) and the wide-character calls at this boundary only
// (wide_names.h). Locks are LockFileEx byte-range locks on one byte far past
// any file's data (file_locks.h), which a Linux program's whole-file lock on
// the same file meets; files are opened sharing reading, writing and
// deletion, so that a file held open can still be replaced.
#ifndef KORVAN_PLATFORM_WINDOWS_HOST_PLATFORM_H_
#define KORVAN_PLATFORM_WINDOWS_HOST_PLATFORM_H_

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/deadline.h"
#include "platform/platform.h"
#include "platform/windows/file_locks.h"
#include "platform/windows/host_paths.h"

namespace platform {

// What a window would lend the host: a real modal message box and its event
// processing. Without one, message boxes go to standard error.
class Interaction {
 public:
  virtual ~Interaction() = default;
  virtual void MessageBox(const std::string& title,
                          const std::string& text) = 0;
  virtual void ProcessPendingEvents() = 0;
  // Called between the attempts of a wait for a lock; false gives it up.
  virtual bool WhileWaiting() { return true; }
};

struct HostOptions {
  // A host folder whose folders <drives_root>\l stand in for the drive
  // letters, as on the POSIX host (each test has a machine of its own);
  // empty: the system's own drives.
  std::string drives_root;
  // Program's directory (Windows form); empty: $VEQ_PROGRAM_DIR, else the
  // executable's folder.
  std::string program_dir;
  // When set, environment variables are read from this map only.
  std::optional<std::map<std::string, std::string>> environment;
  // When set, replaces the system clock; it must outlive the platform.
  Clock* clock = nullptr;
  // Unused on Windows (no memo of resolved paths: the file system matches
  // names without regard to case itself).
  bool watch_folders = true;
  // How long a lock that another program holds is waited for; nullopt:
  // $VEQ_LOCK_WAIT in seconds, else kDefaultLockWait.
  std::optional<std::chrono::milliseconds> lock_wait = std::nullopt;
};

// The wait for another program's lock when nothing else is set.
inline constexpr std::chrono::milliseconds kDefaultLockWait{7000};

class HostPlatform final : public Platform {
 public:
  explicit HostPlatform(HostOptions options = {});
  ~HostPlatform() override;

  FileStatus Stat(const std::string& path) override;
  std::optional<std::string> ListedName(const std::string& path) override;
  std::string ReadAll(const std::string& path) override;
  void Append(const std::string& path, const std::string& bytes) override;
  void WriteAll(const std::string& path, const std::string& bytes) override;
  std::string ReadBytes(const std::string& path, std::int64_t offset,
                        std::int64_t count) override;
  void WriteBytes(const std::string& path, std::int64_t offset,
                  const std::string& bytes) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Delete(const std::string& path) override;
  void SyncFolder(const std::string& path) override;
  std::vector<std::string> ListFolder(const std::string& path) override;
  void CreateFolder(const std::string& path) override;
  std::unique_ptr<OpenFile> OpenLocked(const std::string& path, LockMode mode,
                                       bool create) override;
  std::unique_ptr<OpenFile> CreateBeside(OpenFile& beside,
                                         const std::string& name) override;
  void DeleteBeside(OpenFile& beside, const std::string& name) override;
  void Replace(OpenFile& target, OpenFile& replacement) override;
  std::unique_ptr<OpenFile> LinkOrCopy(OpenFile& file,
                                       const std::string& to) override;
  bool InUse(const std::string& path) override;
  // Changes are left to the program to look for (file_watch.h).
  std::unique_ptr<FileWatch> NewFileWatch() override;
  FileNumbers& file_numbers() override { return file_numbers_; }
  ClockReading Now() override;
  void Sleep(std::chrono::milliseconds duration) override;
  std::string GetEnvironment(const std::string& name) override;
  std::string ProgramDirectory() override;
  std::string ExecutableName() override;
  std::string CurrentDirectory() override;
  void StartProgram(const std::string& path, int show_code) override;
  void MessageBox(const std::string& title, const std::string& text) override;
  void ProcessPendingEvents() override;

  void SetLockWait(std::optional<std::chrono::milliseconds> wait) {
    lock_wait_ = wait;
  }
  std::chrono::milliseconds LockWait() { return LockWaitBound(); }
  void SetInteraction(Interaction* interaction) { interaction_ = interaction; }
  // Whether a write follows a symbolic link at the file's own name (the
  // default), or refuses it with an error naming the file, as on the POSIX
  // host.
  void SetWriteThroughLinks(bool follow) { write_through_links_ = follow; }
  bool WriteThroughLinks() const { return write_through_links_; }
  // Sets a variable of the environment map given in HostOptions; throws
  // std::logic_error when the platform reads the process environment.
  void SetEnvironment(const std::string& name, const std::string& value);

  // The host path a Windows-form path stands at: itself in full form,
  // unless a drives folder stands in for the drive letters.
  std::string ToHostPath(const std::string& windows_path);
  // The Windows form of a host path (inside the drives folder: the drive's).
  std::string ToWindowsPath(const std::string& host_path);
  // The full Windows form of a path: drive or share, no "." or "..",
  // relative names resolved against the current directory.
  std::string FullWindowsPath(const std::string& windows_path);
  // The drives folder given in HostOptions, in full; empty without one.
  const std::string& drives_root() const { return paths_.drives_root(); }

 private:
  std::chrono::milliseconds LockWaitBound();
  // Refuses a write of `file` where a symbolic link stands at its name and
  // this program writes through none.
  void RefuseLinkUnlessFollowed(const WidePath& file) const;
  std::string RawEnvironment(const std::string& name) const;
  // Locks `handle` of the file `windows`, polling until the lock wait's
  // deadline; throws a busy() Error naming the file then.
  void LockUntilDeadline(void* handle, LockMode mode,
                         const std::string& windows);

  std::optional<std::map<std::string, std::string>> environment_;
  HostPaths paths_;
  std::string program_dir_;
  std::unique_ptr<Clock> system_clock_;
  Clock* clock_;
  Interaction* interaction_ = nullptr;
  bool write_through_links_ = true;
  std::optional<std::chrono::milliseconds> lock_wait_;
  FileNumbers file_numbers_;
  HeldFileLocks held_locks_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_HOST_PLATFORM_H_
