// `veq drives`: what the host platform tells of its drives, in columns.
#include "veq/drives.h"

#include <algorithm>
#include <exception>

#include "platform/host_platform.h"
#include "veq/help.h"
#include "veq/single.h"

namespace veq {

namespace {

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string Reach(const platform::DriveFolder& drive) {
  if (!drive.file_system) return "missing";
  return drive.file_system->network ? "network" : "local";
}

std::string FileSystemName(const platform::DriveFolder& drive) {
  return drive.file_system ? drive.file_system->name : "-";
}

}  // namespace

void WriteDrives(const std::vector<platform::DriveFolder>& drives,
                 std::ostream& out) {
  std::size_t root_width = 0, name_width = 0;
  for (const platform::DriveFolder& drive : drives) {
    root_width = std::max(root_width, drive.windows.size());
    name_width = std::max(name_width, FileSystemName(drive).size());
  }
  for (const platform::DriveFolder& drive : drives) {
    out << Padded(drive.windows, root_width) << "  " << Padded(Reach(drive), 7)
        << "  " << Padded(FileSystemName(drive), name_width) << "  "
        << drive.host_folder;
    if (!drive.link_target.empty()) out << " -> " << drive.link_target;
    out << '\n';
  }
}

int RunDrives(const std::vector<std::string>& arguments, std::ostream& out,
              std::ostream& err) {
  if (!arguments.empty()) {
    err << "veq: drives takes no arguments\n";
    WriteUsage(err);
    return kExitUsage;
  }
  try {
    platform::HostPlatform platform;
    WriteDrives(platform.DriveFolders(), out);
    out.flush();
    return kExitDone;
  } catch (const std::exception& error) {
    err << ErrorLine("drives", error.what()) << '\n';
  }
  return kExitError;
}

}  // namespace veq
