// The one interface between the modules and the host: files by Windows-form
// path, the clock, the environment, the program's directory, starting
// programs, message boxes and pending window events.
#ifndef KORVAN_PLATFORM_PLATFORM_H_
#define KORVAN_PLATFORM_PLATFORM_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_numbers.h"
#include "platform/file_status.h"
#include "platform/file_watch.h"
#include "platform/open_file.h"

namespace platform {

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
  // Appends bytes, creating the file when missing (its folder must exist),
  // under an exclusive lock. A torn tail that a writer who died left is cut
  // off first, and a last line that a person left without its line end is
  // ended (torn_tail.h), so the bytes start a line of their own. A write that
  // fails part-way is cut back, so the file is as it was.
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
  // Flushes the folder at `path`, so that the names made and removed in it
  // survive a power cut. File systems that cannot flush a folder (some
  // network ones) are left to their own rules.
  virtual void SyncFolder(const std::string& path) = 0;

  // --- Files held open under a lock (see open_file.h) ----------------------
  // Opens the regular file at `path` and locks it, waiting while another
  // open file holds a conflicting lock, for a bounded time (HostOptions
  // lock_wait): then a busy() Error names the file and its holder. Once the
  // lock is granted it checks that the file still stands at `path` (a
  // rename may have put another one there meanwhile) and opens the path
  // again when not. Without `create` a missing file gives nullptr; with it
  // a missing file is created empty. A folder, pipe or device at `path` is
  // an error either way. A symbolic link gives the file it leads to (its
  // final target, where CreateBeside and Replace then work); one that leads
  // to nothing is an error, never created.
  // A file this process already holds locked is given without a second lock,
  // so that nested opens never wait for their own process.
  virtual std::unique_ptr<OpenFile> OpenLocked(const std::string& path,
                                               LockMode mode, bool create) = 0;
  // Creates the file `name` in the folder of `beside`, named exactly so (no
  // case-blind match), open for writing and locked; a file left there
  // before is replaced. Under a lock file (a holder may lose it in a stall)
  // the name becomes the writer's own instead (own_names.h; name() of the
  // new file tells it), files that other writers left under their own
  // names from `name` are removed, and first, as before every change
  // beside a file held under a lock file, the lock file is checked.
  virtual std::unique_ptr<OpenFile> CreateBeside(OpenFile& beside,
                                                 const std::string& name) = 0;
  // Deletes the file `name` in the folder of `beside` when one stands there:
  // one that CreateBeside made at once, any other only while the lock file
  // of `beside` is still its holder's.
  virtual void DeleteBeside(OpenFile& beside, const std::string& name) = 0;
  // Puts `replacement` (made by CreateBeside of `target`) at the path of
  // `target` in one atomic rename. Afterwards `replacement` stands at that
  // path and `target` at none; replacement.SyncFolder() makes it durable.
  // Under a lock file that was lost in a stall between its last check and
  // the rename, the version the rename replaced is kept beside the file and
  // the Error (replaced_other()) names it.
  virtual void Replace(OpenFile& target, OpenFile& replacement) = 0;
  // Gives the content of `file` a second name, `to`: a hard link where the
  // file system allows it, else a new copy, which is then returned open and
  // locked (a link is covered by the lock on `file`: nullptr). Throws
  // platform::Error with already_exists() when something stands at `to`.
  virtual std::unique_ptr<OpenFile> LinkOrCopy(OpenFile& file,
                                               const std::string& to) = 0;
  // Whether some open file, of any process of this machine or, on a network
  // file system, of any computer, holds a lock on the file at `path`.
  virtual bool InUse(const std::string& path) = 0;

  // Between HoldFolders and ReleaseFolders (a view of the store: one unit of
  // work), a file is looked at and opened for reading relative to its folder
  // as first found in that span: a lookup of its own name, not a walk of
  // every name of its path, which is a round trip each on a network disk.
  // A folder that another program replaces meanwhile shows at the next
  // span. Writes always go by the path. Calls nest; the outermost counts.
  virtual void HoldFolders() {}
  virtual void ReleaseFolders() {}

  // A new, empty watch of files for changes by any program (file_watch.h).
  virtual std::unique_ptr<FileWatch> NewFileWatch() = 0;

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
