// The one interface between the modules and the host: files by Windows-form
// path, the clock, the environment, the program's directory, starting
// programs, message boxes and pending window events.
#ifndef KORVAN_PLATFORM_PLATFORM_H_
#define KORVAN_PLATFORM_PLATFORM_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_numbers.h"

namespace platform {

// A strong identity of a file's content: any write through any program
// changes at least one field on the file systems we run on.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What one status call tells about a path.
struct FileStatus {
  bool exists = false;        // something (file or folder) stands there
  bool is_directory = false;  // ... and it is a folder
  std::int64_t length = 0;
  std::int64_t modified_seconds = 0;  // whole seconds since the epoch
  FileIdentity identity;
};

// Files are named by Windows-form paths ("C:\Korvan\People"); see
// host_platform.h for how they map onto the host. Every call opens and closes
// what it needs; no handle outlives a call. Failures throw platform::Error
// naming the operation and the Windows-form path.
class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // --- Files -------------------------------------------------------------
  // One status call; a missing path gives exists == false (never throws for
  // a missing file or folder).
  virtual FileStatus Stat(const std::string& path) = 0;
  // The name of the regular file at `path` as the folder lists it (case as
  // stored), or nullopt when no regular file stands there.
  virtual std::optional<std::string> ListedName(const std::string& path) = 0;
  // Whole content of a regular file.
  virtual std::string ReadAll(const std::string& path) = 0;
  // Appends bytes, creating the file when missing (its folder must exist).
  virtual void Append(const std::string& path, const std::string& bytes) = 0;
  // Creates or truncates the file and writes `bytes`.
  virtual void WriteAll(const std::string& path, const std::string& bytes) = 0;
  // Reads up to `count` bytes from byte offset `offset` (0-based).
  virtual std::string ReadBytes(const std::string& path, std::int64_t offset,
                                std::int64_t count) = 0;
  // Overwrites bytes at offset `offset` (0-based) of an existing file.
  virtual void WriteBytes(const std::string& path, std::int64_t offset,
                          const std::string& bytes) = 0;
  // Renames or moves a file. A move to another file system copies, then
  // deletes the source; in either case no file stands at `from` afterwards.
  // Fails when a file already stands at `to`.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Deletes a regular file (never a folder).
  virtual void Delete(const std::string& path) = 0;
  // Names of the entries of a folder, as listed.
  virtual std::vector<std::string> ListFolder(const std::string& path) = 0;
  // Creates a folder and its missing parents.
  virtual void CreateFolder(const std::string& path) = 0;

  // File numbers shown in log lines: see file_numbers.h.
  virtual FileNumbers& file_numbers() = 0;

  // --- Clock ---------------------------------------------------------------
  virtual ClockReading Now() = 0;
  // Blocks the calling thread; a test clock advances instead.
  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  // --- Environment and program ---------------------------------------------
  // An environment variable's value; empty when unset.
  virtual std::string GetEnvironment(const std::string& name) = 0;
  // The program's directory in Windows form, without a trailing "\".
  virtual std::string ProgramDirectory() = 0;
  // The executable's file name without folder ("korvan-world").
  virtual std::string ExecutableName() = 0;
  // The current directory in Windows form, without a trailing "\".
  virtual std::string CurrentDirectory() = 0;

  // --- Programs and the user -----------------------------------------------
  // Starts the program at `path` directly (no shell, no arguments), detached,
  // without waiting. When no file stands at `path` and it ends in ".EXE" (any
  // case), the same path without the extension is tried. Throws when nothing
  // executable stands there.
  virtual void StartProgram(const std::string& path, int show_code) = 0;
  // A modal message box with a warning icon and an OK button.
  virtual void MessageBox(const std::string& title,
                          const std::string& text) = 0;
  // Lets the window handle the events that are waiting (no-op without one).
  virtual void ProcessPendingEvents() = 0;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_PLATFORM_H_
