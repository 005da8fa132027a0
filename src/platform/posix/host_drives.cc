// The drives as the host maps them, and the kind of file system under each:
// the type of the mount that holds it (from /proc/self/mountinfo), or the
// file system's number from statfs where no mount names it.
#include "platform/posix/host_drives.h"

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
#include <vector>

#include "platform/posix/host_platform.h"
#include "platform/posix/mount_locking.h"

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

// ... and by the mount's type. A FUSE mount that is no block device's (not
// `fuseblk`) is a program's file system in user space: a client of a share
// most often (sshfs, smbnetfs), and the platform treats every such mount as
// a share (it takes lock files there), so it is told as one.
bool IsNetworkType(std::string type) {
  static const std::set<std::string> kNetwork = {
      "nfs",   "nfs4",  "cifs",   "smb3",      "smbfs",  "afs",  "ceph",
      "9p",    "ncpfs", "coda",   "glusterfs", "lustre", "gfs2", "ocfs2",
      "sshfs", "s3fs",  "rclone", "ceph-fuse", "davfs",
  };
  if (type == "fuse" || type.rfind("fuse.", 0) == 0) return true;
  if (type.rfind("fuseblk.", 0) == 0) type.erase(0, 8);
  return kNetwork.count(type) != 0;
}

struct Mount {
  std::string device;  // "major:minor"
  std::string point;
  std::string type;
  std::string options;  // the mount's, then the file system's
};

// A field of the mount table, whose blanks, tabs, line feeds and
// backslashes are written as octal escapes ("\040").
std::string Unescaped(const std::string& field) {
  auto octal = [&](std::size_t i) {
    return field[i] >= '0' && field[i] <= '7';
  };
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) &&
        octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 +
                               (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<Mount> Mounts() {
  std::vector<Mount> mounts;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, root, mount_options;
    Mount mount;
    fields >> id >> parent >> mount.device >> root >> mount.point >>
        mount_options;
    std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string source, super_options;
    rest >> mount.type >> source >> super_options;
    mount.options = mount_options + "," + super_options;
    mount.point = Unescaped(mount.point);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

// The mount that holds a folder: the mount of its device, or, where the
// file system gives its folders devices of their own (btrfs subvolumes),
// the innermost mount point above its real path. Empty when no mount names
// it.
Mount MountOf(const struct stat& st, const std::string& host_folder) {
  const std::vector<Mount> mounts = Mounts();
  const std::string device =
      std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  for (const Mount& mount : mounts) {
    if (mount.device == device) return mount;
  }
  char real[PATH_MAX];
  if (::realpath(host_folder.c_str(), real) == nullptr) return {};
  const std::string path = std::string(real) + "/";
  Mount found;
  std::size_t longest = 0;
  for (const Mount& mount : mounts) {
    const std::string point = mount.point == "/" ? "/" : mount.point + "/";
    if (path.rfind(point, 0) == 0 && point.size() >= longest) {
      longest = point.size();
      found = mount;
    }
  }
  return found;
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
  const Mount mount = MountOf(st, host_folder);
  FileSystemKind kind;
  kind.name = mount.type.empty() ? Hexadecimal(number) : mount.type;
  kind.network = IsNetworkNumber(number) || IsNetworkType(kind.name);
  kind.device = st.st_dev;
  kind.locking =
      JudgeLocking({kind.name, mount.options, IsNetworkNumber(number)});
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
