// The POSIX host implementation of the Platform interface.
//
// Paths. Drive letter L maps to the folder <drives_root>/l (created on first
// use), the network share \\server\share to <drives_root>/unc/server/share
// (never created: a share without a folder is an error naming the folder);
// either may be a symbolic link to a mount point. Z: maps to the host root
// "/". "\" and "/" both separate, repeated separators collapse, "." is
// dropped and ".." never climbs above a drive's root or a share. A name
// without a drive is relative to the current directory; a name that begins
// with a single "\" is relative to the root of the current drive or share.
// Names match without regard to case, component by component (server and
// share too), character by character: when a name does not exist in its
// host form (UTF-8, text/names.h), the folder is searched for a case-blind
// match. A new file keeps the case it was given in.
//
// A host absolute path entering the system (the program's directory, the
// values of VEQ, TEMP and TMP) is seen in Windows form: inside
// <drives_root>/l, or inside the folder its link leads to, as L:\..., inside
// a share's folder likewise as \\server\share\..., elsewhere as Z:\...
#ifndef KORVAN_PLATFORM_POSIX_HOST_PLATFORM_H_
#define KORVAN_PLATFORM_POSIX_HOST_PLATFORM_H_

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/deadline.h"
#include "platform/lock_file.h"
#include "platform/platform.h"
#include "platform/posix/held_folders.h"
#include "platform/posix/host_drives.h"
#include "platform/posix/host_file_io.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/mount_locking.h"
#include "platform/posix/mount_table_watch.h"
#include "platform/posix/path_memo.h"

namespace platform {

// What the window lends the host: a real modal message box and Qt's event
// processing. Without one, message boxes go to standard error.
class Interaction {
 public:
  virtual ~Interaction() = default;
  virtual void MessageBox(const std::string& title,
                          const std::string& text) = 0;
  virtual void ProcessPendingEvents() = 0;
  // Called between the attempts of a wait for a lock that another program
  // holds: handles the events that may end the program (a session-end
  // signal, the window manager's close), not the player's input, which
  // would start other work inside the waiting one. False gives the wait up
  // (the window has closed).
  virtual bool WhileWaiting() { return true; }
};

struct HostOptions {
  // Host folder of the drives; empty: $VEQ_DRIVES, else
  // $XDG_DATA_HOME/veq/drives, else $HOME/.local/share/veq/drives.
  std::string drives_root;
  // Program's directory (host path or Windows form); empty:
  // $VEQ_PROGRAM_DIR, else the executable's folder.
  std::string program_dir;
  // When set, environment variables are read from this map only.
  std::optional<std::map<std::string, std::string>> environment;
  // When set, replaces the system clock; it must outlive the platform.
  Clock* clock = nullptr;
  // Whether the folders of paths found case-blind are watched, so that a
  // path named again costs one status call (path_memo.h); off, each use
  // checks that the folders searched have not changed. The variable
  // VEQ_WATCH_FOLDERS=0 turns the watches off too.
  bool watch_folders = true;
  // How long a lock that another program holds is waited for before the
  // operation gives up with an error naming the file and the holder;
  // nullopt: $VEQ_LOCK_WAIT in seconds, else kDefaultLockWait.
  std::optional<std::chrono::milliseconds> lock_wait = std::nullopt;
};

// The wait for another program's lock when nothing else is set: the
// platform's 7 seconds, as for a swap file no one removes.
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
  void HoldFolders() override { held_folders_.Hold(); }
  void ReleaseFolders() override { held_folders_.Release(); }
  // Folder watches of its own for each (host_file_watch.h).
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

  // The wait for another program's lock from now on; nullopt restores the
  // default ($VEQ_LOCK_WAIT in seconds, else kDefaultLockWait).
  void SetLockWait(std::optional<std::chrono::milliseconds> wait) {
    lock_wait_ = wait;
  }
  // The wait in force.
  std::chrono::milliseconds LockWait() { return LockWaitBound(); }

  // Whether a write follows a symbolic link at the file's own name to the
  // file it leads to (the default), or refuses it with an error naming the
  // file: for a program that writes files which others may replace by a
  // link between its check of a file and its write. Links on the way (a
  // drive's link to a mount point) are followed either way.
  void SetWriteThroughLinks(bool follow) { write_through_links_ = follow; }
  bool WriteThroughLinks() const { return write_through_links_; }

  // The window installs itself here; nullptr restores the console behaviour.
  // The interaction must outlive its installation.
  void SetInteraction(Interaction* interaction) { interaction_ = interaction; }

  // Sets a variable of the environment map given in HostOptions (tests use
  // it); throws std::logic_error when the platform reads the process
  // environment.
  void SetEnvironment(const std::string& name, const std::string& value);

  // The host path a Windows-form path maps to, following existing names
  // case-blind; components that do not exist keep the case given.
  std::string ToHostPath(const std::string& windows_path);
  // The Windows form of a host path ("C:\Korvan", "Z:\tmp"; a drive's root
  // is "C:\"); a relative host path is taken against the current directory.
  std::string ToWindowsPath(const std::string& host_path);
  // The canonical Windows form of a Windows-form path: drive, no "." or
  // "..", relative names resolved against the current directory.
  std::string FullWindowsPath(const std::string& windows_path);
  // The host folder of the drives (absolute).
  const std::string& drives_root() const { return paths_.drives_root(); }
  // The drive letters and network shares mapped in the drives folder, letters
  // first, then shares, and Z: last, each with its folder and file system.
  std::vector<DriveFolder> DriveFolders();

 private:
  // A path as the operations see it: its canonical Windows form (for error
  // messages) and where it stands on the host.
  struct Resolved {
    std::string windows;
    HostLocation host;
    // The path's own status (links not followed) when the memo just looked
    // at it; nullopt otherwise.
    std::optional<struct stat> link_status;
  };
  Resolved Resolve(const std::string& windows_path);
  // The memo's entry for `path` unless a folder it searched case-blind has
  // changed since (then forgotten); nullptr when none.
  const PathMemo::Entry* RememberedEntry(const std::string& path);
  // After the status call on a watched entry's path: whether no change
  // reported meanwhile touched it (`entry` is found again when others went).
  bool StillWatched(const std::string& path, const PathMemo::Entry*& entry);
  // The memo's answers (host_remembered_paths.cc): nullopt when it has none
  // that is still true.
  std::optional<FileStatus> StatRemembered(const std::string& path);
  // stat() and a reader's open of a host path, relative to its held folder
  // within a span of HoldFolders (held_folders.h).
  int StatHeld(const std::string& host_path, struct stat* st);
  // lstat() of a host path, likewise.
  int LookHeld(const std::string& host_path, struct stat* st);
  Descriptor OpenHeld(const std::string& host_path, const std::string& windows,
                      int flags, struct stat* status);
  // Runs an open; where it meets the process's limit of descriptors, gives
  // back a folder held for the view (the one used longest ago) and tries
  // again, until none is left to give.
  Descriptor WithRoom(const std::function<Descriptor()>& open);
  // An appender's open of a resolved file (created when missing).
  Descriptor OpenAppended(const Resolved& file, struct stat* status);
  std::optional<Resolved> ResolveRemembered(const std::string& path);
  // A remembered entry as a resolution, without the look at its path that
  // ResolveRemembered makes: for a caller whose open tells as much.
  static Resolved Unlooked(const PathMemo::Entry& entry);
  // The path with every name in its host form, unlooked at: what Resolve
  // finds when those names stand there. A reader opens it first; when the
  // open finds nothing there, it resolves the path (RememberOpened, else).
  Resolved ExactUnlooked(const std::string& windows_path);
  // After an open of ExactUnlooked's path: it is remembered as found.
  void RememberOpened(const std::string& windows_path, const Resolved& file);
  // Remembers a path whose names all stood in their host form.
  void RememberExact(const std::string& path, const WindowsPath& parsed,
                     const HostLocation& location);
  // PathMap::Locate, remembering where the path was found when the memo can
  // keep that true.
  HostLocation LocateAndRemember(const std::string& path,
                                 const WindowsPath& parsed);
  // The host folders whose changes can change how a path resolves.
  std::vector<std::string> FoldersOnTheWay(const WindowsPath& parsed,
                                           const std::string& resolved) const;
  WindowsPath Parse(const std::string& windows_path);
  // Locks the whole open file `fd` (of the file `windows`), the one wait
  // for a lock of the platform: non-blocking attempts with growing sleeps
  // until the lock wait's deadline, the interaction's WhileWaiting between
  // them. Gives 0 once the lock is held and the error number of a file
  // system that refuses locks; throws a busy() platform::Error naming the
  // file and the holder at the deadline, and an Error when the interaction
  // gave the wait up (host_lock_wait.cc).
  // With `shared`, the wait ends at that deadline, which an acquisition
  // that took a lock file first (host_lock_files.cc) shares with it.
  int LockUntilDeadline(int fd, LockMode mode, const std::string& windows,
                        const Deadline* shared = nullptr);
  // The lock file of `claim`, waited for within `deadline` in the same
  // polled wait (and past it only while its holder awaits take-over).
  std::unique_ptr<LockFile> LockFileUntilDeadline(LockFileClaim& claim,
                                                  const Deadline& deadline);
  // What a wait does between its attempts: the interaction's WhileWaiting
  // (WaitGivenUp when the program is closing), held lock files refreshed.
  void BetweenAttempts(const std::string& windows);
  std::chrono::milliseconds LockWaitBound();
  std::string RawEnvironment(const std::string& name) const;
  // Lock files (host_lock_files.cc). The locking of the mount that holds a
  // host folder and the folder's real path (its links followed), looked up
  // once per folder until the mount table changes. VEQ_LOCK_FILES=always
  // gives lock files to mounts whose kernel locks would do.
  struct FolderLocking {
    Locking locking;
    std::string real_folder;
    // Whether the folder lies on a share (a network or FUSE file system),
    // and the device of its file system.
    bool network = false;
    dev_t device = 0;
  };
  FolderLocking LockingOfFolder(const std::string& host_folder);
  // The file a write of `host_path` reaches: the path itself, or the final
  // target of a symbolic link at its name. Refuses such a link where this
  // program writes through none (SetWriteThroughLinks), and one on a share
  // that leads out of it (KeepLinkOnShare). `resolved` as for TakeLockFile.
  std::string WrittenFile(const std::string& host_path,
                          const std::string& windows,
                          const Resolved* resolved = nullptr);
  // Another user of a share can make a link there to any path, which would
  // lead this program's writes into its own files: a link in a folder on a
  // share, or on a drive or share whose folder leads to one, is followed
  // only to a file on the same share, unless VEQ_SHARE_LINKS=anywhere.
  void KeepLinkOnShare(const std::string& link, const std::string& windows,
                       const std::string& target);
  // Removes the files beside `beside` that other writers made under names
  // of their own from `name` (own_names.h) and left: under the lock file
  // of `beside`, which this writer holds, none of them is a live writer's.
  void DropLeftBeside(OpenFile& beside, const std::string& name);
  // The lock file a write of the file at `host_path` takes, beside the file
  // its links lead to (WrittenFile), waited for within the bound; nullptr
  // where the mount of that file's folder needs none or this process holds
  // it already.
  // `resolved` is the file's, when the caller resolved its path just now.
  std::unique_ptr<LockFile> TakeLockFile(const std::string& host_path,
                                         const std::string& windows,
                                         const Deadline& deadline,
                                         const Resolved* resolved = nullptr);

  std::optional<std::map<std::string, std::string>> environment_;
  PathMap paths_;
  std::string program_dir_;  // Windows form, no trailing "\"
  std::unique_ptr<Clock> system_clock_;
  Clock* clock_;
  Interaction* interaction_ = nullptr;
  std::optional<std::chrono::milliseconds> lock_wait_;
  FileNumbers file_numbers_;
  // Every open file that holds a lock registers here until it closes; open
  // files must not outlive the platform.
  HeldLocks held_locks_;
  PathMemo memo_;
  HeldFolders held_folders_;
  std::map<std::string, FolderLocking> folder_locking_;
  MountTableWatch mount_table_;
  bool write_through_links_ = true;
  // The host paths of the files CreateBeside made that still stand there:
  // this platform's own, removed without a look at any lock file.
  std::set<std::string> made_beside_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HOST_PLATFORM_H_
