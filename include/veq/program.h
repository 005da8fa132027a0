/** @file
 * A program of the platform: the modules it carries, over one host.
 *
 * @code
 *   veq::Program program;                  // VEQ_DRIVES and the like decide
 *   program.registry().RegisterApplication("Mapper");
 *   std::string x = program.store().Query("C:\\Korvan\\Ann", "World X");
 *   program.registry().UnregisterApplication("Mapper");
 * @endcode
 *
 * Threading: a Program and every handle got from it are used by one thread
 * at a time. Programs in different threads share nothing and may work on
 * the same databanks, as separate processes do (docs/sdk.md, "Threading").
 */
#ifndef VEQ_PROGRAM_H_
#define VEQ_PROGRAM_H_

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "veq/console.h"
#include "veq/error.h"
#include "veq/export.h"
#include "veq/files.h"
#include "veq/interface_files.h"
#include "veq/records.h"
#include "veq/registry.h"
#include "veq/store.h"
#include "veq/version.h"

namespace veq {

namespace detail {
struct Modules;
}  // namespace detail

/** The library's version at run time ("1.1.0"). */
VEQ_EXPORT const char* Version() noexcept;
/** The same as major * 1000000 + minor * 1000 + patch (1001000); compare
 * VEQ_VERSION_NUMBER of the headers. */
VEQ_EXPORT int VersionNumber() noexcept;

/** Where a program's files lie. Every field left empty takes the host's
 * default, which the environment of the process decides (docs/sdk.md,
 * "Where your files go"). Fields are added only with a new major version;
 * later settings are member functions of Program (SetLockWait). */
struct Options {
  /** Host folder of the drives: drive letter L is its folder "l" (created
   * on first use), a network share \\\\server\\share its folder
   * "unc/server/share". Empty: $VEQ_DRIVES, else $XDG_DATA_HOME/veq/drives,
   * else
   * ~/.local/share/veq/drives. */
  std::string drives_folder;
  /** The program's directory (a host path or a Windows-form one): its logs
   * and its relative databank names lie there. Empty: $VEQ_PROGRAM_DIR,
   * else the folder of the running executable. */
  std::string program_directory;
  /** Whether the status registry records the folder of the running
   * executable as the program's path, whatever `program_directory` says.
   * A program that others start again from STATUS (RunApplication,
   * EnsureRunning) while its own files lie elsewhere ($VEQ_PROGRAM_DIR)
   * sets it, so that the recorded path is one that can be started. */
  bool register_executable_folder = false;
  /** Read every value from its file, never from the store's caches: for
   * programs that run long beside other writers of the same databanks. The
   * caches trust a file's stamp, which a write within the same second by a
   * program without our locks may leave unchanged. */
  bool no_caching = false;
};

/** The platform's modules as one program carries them, in dependency order
 * over one host: the store, its record operations, the log and file paths,
 * the status registry, interface files and console messaging. Each handle
 * (store(), registry(), ...) is a small value that refers to this object;
 * it stays valid while the Program lives.
 *
 * The rules a program of the platform keeps (docs/sdk.md): register in
 * STATUS when it starts, keep its running state up to date at the
 * platform's pulse, unregister when it ends; hold nothing of a databank
 * across events (every operation opens and closes its files). */
class VEQ_EXPORT Program {
 public:
  /** Builds the modules. Reads no file yet: the first operation settles
   * the temporary directory and the locator's entries. Throws Error
   * (kFile) when a folder named in `options` cannot be used. */
  explicit Program(const Options& options = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  /** The databank store. */
  Store store() noexcept;
  /** The record operations on the store. */
  Records records() noexcept;
  /** Log files and the program's file paths. */
  Files files() noexcept;
  /** The status registry. */
  Registry registry() noexcept;
  /** Interface files. */
  InterfaceFiles interface_files() noexcept;
  /** Console messaging. */
  Console console() noexcept;

  /** The host folder of the drives in use (absolute). */
  std::string DrivesFolder() const;
  /** The host path a Windows-form path maps to ("C:\\Korvan" gives
   * "<drives>/c/Korvan", matching existing names without regard to case). */
  std::string HostPath(const std::string& windows_path) const;
  /** The Windows form of a host path ("Z:\\tmp" for /tmp). */
  std::string WindowsPath(const std::string& host_path) const;

  /** How long an operation waits for a databank that another program
   * holds locked before it fails with Error kBusy. Zero: it does not wait;
   * a negative wait restores the default ($VEQ_LOCK_WAIT in seconds, else
   * 7 seconds). Throws Error kBadArgument for more than a day. */
  void SetLockWait(std::chrono::milliseconds wait);
  /** The lock wait in force. */
  std::chrono::milliseconds LockWait() const;

  /** Whether a write follows a symbolic link that stands at a file's own
   * name to the file it leads to (true, the default), or refuses it with
   * Error kFile naming the file (false). A program that writes files which
   * other people may replace by a link between its check of a file and its
   * write (the players' databanks on a share, a log among them) turns it
   * off: it then writes only the file it opened at the name, and never
   * creates, appends to or rewrites a file elsewhere. Links on the way to
   * the file (a drive's link to a mount point, a linked folder) are
   * followed either way. Reads follow every link. */
  void SetWriteThroughLinks(bool follow);
  /** Whether writes follow a link at a file's own name. */
  bool WriteThroughLinks() const;

 private:
  std::unique_ptr<detail::Modules> modules_;
};

}  // namespace veq

#endif  // VEQ_PROGRAM_H_
