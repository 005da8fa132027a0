// Which writes of the host take a lock file besides the kernel's lock: those
// on a mount whose byte-range locks stay on this computer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/lock_file.h"
#include "platform/own_names.h"
#include "platform/posix/host_platform.h"

namespace platform {

HostPlatform::FolderLocking HostPlatform::LockingOfFolder(
    const std::string& host_folder) {
  // A folder is judged once until the mount table changes: a share mounted
  // under a running program (a network that came up late, a remount) is
  // written with lock files from the next write on.
  if (mount_table_.Changed()) folder_locking_.clear();
  auto known = folder_locking_.find(host_folder);
  if (known != folder_locking_.end()) return known->second;
  FolderLocking folder{Locking::kKernelLocks, host_folder};
  if (char* real = ::realpath(host_folder.c_str(), nullptr)) {
    folder.real_folder = real;
    std::free(real);
  }
  std::optional<FileSystemKind> kind = FileSystemOf(folder.real_folder);
  if (kind) {
    folder.locking = kind->locking;
    folder.network = kind->network;
    folder.device = kind->device;
  }
  if (RawEnvironment("VEQ_LOCK_FILES") == "always" &&
      folder.locking == Locking::kKernelLocks) {
    folder.locking = Locking::kLockFiles;
  }
  folder_locking_.emplace(host_folder, folder);
  return folder;
}

std::string HostPlatform::WrittenFile(const std::string& host_path,
                                      const std::string& windows,
                                      const Resolved* resolved) {
  // The look the resolution made at the path a moment ago tells whether its
  // name is a link, as a look here would: on a network disk each look is a
  // round trip.
  struct stat st;
  const bool known = resolved != nullptr && resolved->link_status &&
                     resolved->host.host_path == host_path;
  if (known) st = *resolved->link_status;
  if ((!known && ::lstat(host_path.c_str(), &st) != 0) ||
      !S_ISLNK(st.st_mode)) {
    return host_path;
  }
  if (!write_through_links_) {
    throw Error("cannot write", windows,
                "it is a symbolic link, and this program writes no file "
                "through one");
  }
  std::unique_ptr<char, decltype(&std::free)> target(
      ::realpath(host_path.c_str(), nullptr), &std::free);
  // A link that leads nowhere: the open says so.
  if (target == nullptr) return host_path;
  KeepLinkOnShare(host_path, windows, target.get());
  return target.get();
}

void HostPlatform::KeepLinkOnShare(const std::string& link,
                                   const std::string& windows,
                                   const std::string& target) {
  if (RawEnvironment("VEQ_SHARE_LINKS") == "anywhere") return;
  const FolderLocking target_folder = LockingOfFolder(HostParent(target));
  // The folder that holds the link, and the mount that the path's drive or
  // share leads to: where either is a share, other players may have made
  // the link, and it may lead only to another place on that share.
  std::vector<FolderLocking> shares = {LockingOfFolder(HostParent(link))};
  WindowsPath root = Parse(windows);
  root.names.clear();
  shares.push_back(LockingOfFolder(paths_.ExactHostPath(root)));
  for (const FolderLocking& share : shares) {
    if (share.network && share.device != target_folder.device) {
      throw Error("cannot write", windows,
                  "it is a symbolic link on a share that leads out of the "
                  "share, to " +
                      target +
                      "; another user of the share may have made it "
                      "(VEQ_SHARE_LINKS=anywhere follows such links)");
    }
  }
}

std::unique_ptr<LockFile> HostPlatform::TakeLockFile(
    const std::string& host_path, const std::string& windows,
    const Deadline& deadline, const Resolved* resolved) {
  // The mount of the folder that the file's links lead to decides: a
  // databank that is a link in a local folder may lead into a share. One
  // lock file for every name of the file, beside the file itself.
  const std::string file = WrittenFile(host_path, windows, resolved);
  const FolderLocking folder = LockingOfFolder(HostParent(file));
  if (folder.locking != Locking::kLockFiles) return nullptr;
  const std::string& real_folder = folder.real_folder;
  const std::string lock_path = (real_folder == "/" ? "" : real_folder) + "/" +
                                LockFileName(HostName(file));
  // Nested writes of this platform (one program's) are covered by the
  // outer one's; another program of this process waits for it.
  if (LockFile::Held(lock_path, this)) return nullptr;
  LockFileClaim claim(lock_path, windows,
                      ThisProcess(ComputerName(RawEnvironment("COMPUTERNAME")),
                                  ExecutableName()),
                      this);
  return LockFileUntilDeadline(claim, deadline);
}

}  // namespace platform
