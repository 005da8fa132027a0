// The drives as the host maps them, and the kind of file system under each:
// the type of the mount that holds it (from /proc/self/mountinfo), or the
// file system's number from statfs where no mount names it.
#include "platform/host_drives.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/host_platform.h"

namespace platform {

namespace {

// File systems whose files live on another computer, by the kernel's number.
bool IsNetworkNumber(std::uint32_t number) {
  static const std::set<std::uint32_t> kNetwork = {
      NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, CIFS_SUPER_MAGIC,  SMB2_SUPER_MAGIC,
      AFS_SUPER_MAGIC, AFS_FS_MAGIC,    CODA_SUPER_MAGIC,  CEPH_SUPER_MAGIC,
      NCP_SUPER_MAGIC, V9FS_MAGIC,      OCFS2_SUPER_MAGIC,
      0x01161970,  // GFS2
      0x0BD00BD0,  // Lustre
  };
  return kNetwork.count(number) != 0;
}

// ... and by the mount's type; a FUSE mount is known by its subtype.
bool IsNetworkType(std::string type) {
  static const std::set<std::string> kNetwork = {
      "nfs",   "nfs4",  "cifs",   "smb3",      "smbfs",  "afs",  "ceph",
      "9p",    "ncpfs", "coda",   "glusterfs", "lustre", "gfs2", "ocfs2",
      "sshfs", "s3fs",  "rclone", "ceph-fuse", "davfs",
  };
  for (const char* prefix : {"fuse.", "fuseblk."}) {
    if (type.rfind(prefix, 0) == 0) type.erase(0, std::string(prefix).size());
  }
  return kNetwork.count(type) != 0;
}

// The type of the mount of the device `device`, from the process's mount
// table; empty when no mount names it.
std::string MountType(dev_t device) {
  std::ifstream table("/proc/self/mountinfo");
  const std::string wanted =
      std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    fields >> id >> parent >> numbers;
    if (numbers != wanted) continue;
    std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    return type;
  }
  return "";
}

std::string Hexadecimal(std::uint32_t number) {
  std::ostringstream out;
  out << "0x" << std::hex << number;
  return out.str();
}

std::string LinkTarget(const std::string& host_path) {
  char target[PATH_MAX];
  ssize_t length = ::readlink(host_path.c_str(), target, sizeof target - 1);
  if (length <= 0) return "";
  return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<FileSystemKind> FileSystemOf(const std::string& host_folder) {
  struct statfs file_system;
  struct stat st;
  if (::statfs(host_folder.c_str(), &file_system) != 0 ||
      ::stat(host_folder.c_str(), &st) != 0) {
    return std::nullopt;
  }
  const auto number = static_cast<std::uint32_t>(file_system.f_type);
  FileSystemKind kind;
  kind.name = MountType(st.st_dev);
  if (kind.name.empty()) kind.name = Hexadecimal(number);
  kind.network = IsNetworkNumber(number) || IsNetworkType(kind.name);
  return kind;
}

std::vector<DriveFolder> HostPlatform::DriveFolders() {
  std::vector<DriveFolder> drives;
  for (const MappedRoot& mapped : paths_.MappedRoots()) {
    DriveFolder drive;
    drive.windows = mapped.root.Text();
    drive.host_folder = mapped.host_folder;
    drive.link_target = LinkTarget(mapped.host_folder);
    drive.file_system = FileSystemOf(mapped.host_folder);
    drives.push_back(std::move(drive));
  }
  return drives;
}

}  // namespace platform
