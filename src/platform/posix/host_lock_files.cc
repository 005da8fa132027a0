// Which writes of the host take a lock file besides the kernel's lock: those
// on a mount whose byte-range locks stay on this computer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/lock_file.h"
#include "platform/own_names.h"
#include "platform/posix/host_platform.h"

namespace platform {


HostPlatform::FolderLocking HostPlatform::LockingOfFolder(
    const std::string& host_folder) {
  // One look at the mount table per folder and process: mounts do not
  // change under a running program (a share mounted later is another one).
  auto known = folder_locking_.find(host_folder);
  if (known != folder_locking_.end()) return known->second;
  FolderLocking folder{Locking::kKernelLocks, host_folder};
  if (char* real = ::realpath(host_folder.c_str(), nullptr)) {
    folder.real_folder = real;
    std::free(real);
  }
  std::optional<FileSystemKind> kind = FileSystemOf(folder.real_folder);
  if (kind) folder.locking = kind->locking;
  if (RawEnvironment("VEQ_LOCK_FILES") == "always" &&
      folder.locking == Locking::kKernelLocks) {
    folder.locking = Locking::kLockFiles;
  }
  folder_locking_.emplace(host_folder, folder);
  return folder;
}

std::unique_ptr<LockFile> HostPlatform::TakeLockFile(
    const std::string& host_path, const std::string& windows,
    const Deadline& deadline, const Resolved* resolved) {
  const FolderLocking folder = LockingOfFolder(HostParent(host_path));
  if (folder.locking != Locking::kLockFiles) return nullptr;
  // One lock file for every name of the file: beside the file that its
  // links lead to, in that file's real folder.
  std::string real = (folder.real_folder == "/" ? "" : folder.real_folder) +
                     "/" + HostName(host_path);
  struct stat st;
  // The memo's look at the path, made a moment ago, tells as well (the
  // path's last name is the same entry of the same folder as `real`): on a
  // network disk each look is a round trip.
  const bool known = resolved != nullptr && resolved->link_status &&
                     resolved->host.host_path == host_path;
  if (known) st = *resolved->link_status;
  if ((known || ::lstat(real.c_str(), &st) == 0) && S_ISLNK(st.st_mode)) {
    if (char* target = ::realpath(real.c_str(), nullptr)) {
      real = target;
      std::free(target);
    }
  }
  const std::string real_folder = HostParent(real);
  const std::string lock_path = (real_folder == "/" ? "" : real_folder) + "/" +
                                LockFileName(HostName(real));
  // Nested writes of this platform (one program's) are covered by the
  // outer one's; another program of this process waits for it.
  if (LockFile::Held(lock_path, this)) return nullptr;
  LockFileClaim claim(
      lock_path, windows,
      ThisProcess(ComputerName(RawEnvironment("COMPUTERNAME")),
                  ExecutableName()),
      this);
  return LockFileUntilDeadline(claim, deadline);
}

}  // namespace platform
