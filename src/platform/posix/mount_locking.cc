// The table of file systems and their locking (docs/shared-disk.md, "File
// systems and their locks").
#include "platform/posix/mount_locking.h"

#include <set>
#include <sstream>
#include <vector>

namespace platform {

namespace {

std::vector<std::string> Options(const std::string& options) {
  std::vector<std::string> out;
  std::istringstream in(options);
  for (std::string option; std::getline(in, option, ',');) {
    out.push_back(option);
  }
  return out;
}

bool HasOption(const MountFacts& mount,
               std::initializer_list<const char*> wanted) {
  for (const std::string& option : Options(mount.options)) {
    for (const char* one : wanted) {
      if (option == one) return true;
    }
  }
  return false;
}

// The type without a FUSE prefix; `fuse` tells whether it had one.
std::string BareType(const std::string& type, bool& fuse, bool& block) {
  fuse = block = false;
  if (type == "fuse" || type == "fuseblk") {
    fuse = true;
    block = type == "fuseblk";
    return "";
  }
  for (const char* prefix : {"fuse.", "fuseblk."}) {
    const std::string text = prefix;
    if (type.rfind(text, 0) == 0) {
      fuse = true;
      block = text == "fuseblk.";
      return type.substr(text.size());
    }
  }
  return type;
}

}  // namespace

const char* LockingText(Locking locking) {
  switch (locking) {
    case Locking::kKernelLocks:
      return "kernel locks";
    case Locking::kLockFiles:
      return "lock files";
    case Locking::kNone:
      break;
  }
  return "none: one computer only";
}

Locking JudgeLocking(const MountFacts& mount) {
  bool fuse = false, block = false;
  const std::string type = BareType(mount.type, fuse, block);
  // Clients whose servers decide neither locks nor an exclusive create.
  static const std::set<std::string> kNoExclusiveCreate = {
      "gvfsd-fuse", "s3fs",     "rclone",    "goofys",
      "gcsfuse",    "blobfuse", "blobfuse2", "davfs"};
  if (kNoExclusiveCreate.count(type) != 0) return Locking::kNone;
  // Clients that forward byte-range locks to their servers.
  if (type == "nfs" || type == "nfs4") {
    return HasOption(mount, {"nolock", "local_lock=all", "local_lock=posix"})
               ? Locking::kLockFiles
               : Locking::kKernelLocks;
  }
  if (type == "cifs" || type == "smb3") {
    return HasOption(mount, {"nobrl"}) ? Locking::kLockFiles
                                       : Locking::kKernelLocks;
  }
  if (type == "9p") {
    return HasOption(mount, {"version=9p2000.L"}) ? Locking::kKernelLocks
                                                  : Locking::kLockFiles;
  }
  if (type == "lustre") {
    return HasOption(mount, {"localflock", "noflock"}) ? Locking::kLockFiles
                                                       : Locking::kKernelLocks;
  }
  static const std::set<std::string> kForwarding = {
      "ceph", "ceph-fuse", "glusterfs", "gfs2", "ocfs2"};
  if (kForwarding.count(type) != 0) return Locking::kKernelLocks;
  // A FUSE file system on a block device of this computer (ntfs-3g, exfat)
  // is a local disk; its locks meet every program here.
  if (block) return Locking::kKernelLocks;
  if (fuse) return Locking::kLockFiles;
  static const std::set<std::string> kLocalOnly = {"afs", "coda", "ncpfs",
                                                   "smbfs", "sshfs"};
  if (kLocalOnly.count(type) != 0 || mount.network_number) {
    return Locking::kLockFiles;
  }
  return Locking::kKernelLocks;
}

}  // namespace platform
