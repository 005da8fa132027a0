// `veq drives`: what the host platform tells of its drives, in columns.
#include "veq/drives.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

#include "platform/host_platform.h"
#include "text/names.h"
#include "veq/help.h"
#include "veq/single.h"

namespace veq {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void AppendEscaped(char32_t c, std::string& out) {
  switch (c) {
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      out += code;
    }
  }
}

// A path as the terminal shows it: each name's characters (a name is
// UTF-8 when it is well-formed, else Windows-1252, as the platform reads
// it) in UTF-8, and each control character escaped as a batch's JSON
// escapes it ("\n", "\u001b"), so that a drive is one line and nothing in a
// folder's name reaches the terminal as a command.
std::string Shown(std::string_view path) {
  std::string out;
  for (std::size_t pos = 0; pos <= path.size();) {
    std::size_t end = path.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = path.size();
    for (char32_t c : text::NameCharacters(path.substr(pos, end - pos))) {
      if (IsControl(c)) {
        AppendEscaped(c, out);
      } else {
        text::AppendUtf8(c, out);
      }
    }
    if (end < path.size()) out += path[end];
    pos = end + 1;
  }
  return out;
}

// The characters of a UTF-8 text: its width in a terminal's columns.
std::size_t Width(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Padded(std::string text, std::size_t width) {
  const std::size_t has = Width(text);
  if (has < width) text.append(width - has, ' ');
  return text;
}

std::string Reach(const platform::DriveFolder& drive) {
  if (!drive.file_system) return "missing";
  return drive.file_system->network ? "network" : "local";
}

std::string FileSystemName(const platform::DriveFolder& drive) {
  return drive.file_system ? drive.file_system->name : "-";
}

// How writers on the drive keep each other out.
std::string LockingName(const platform::DriveFolder& drive) {
  return drive.file_system ? platform::LockingText(drive.file_system->locking)
                           : "-";
}

}  // namespace

void WriteDrives(const std::vector<platform::DriveFolder>& drives,
                 std::ostream& out) {
  std::size_t root_width = 0, name_width = 0, locking_width = 0;
  for (const platform::DriveFolder& drive : drives) {
    root_width = std::max(root_width, Width(Shown(drive.windows)));
    name_width = std::max(name_width, Width(Shown(FileSystemName(drive))));
    locking_width = std::max(locking_width, Width(LockingName(drive)));
  }
  for (const platform::DriveFolder& drive : drives) {
    out << Padded(Shown(drive.windows), root_width) << "  "
        << Padded(Reach(drive), 7) << "  "
        << Padded(Shown(FileSystemName(drive)), name_width) << "  "
        << Padded(LockingName(drive), locking_width) << "  "
        << Shown(drive.host_folder);
    if (!drive.link_target.empty()) out << " -> " << Shown(drive.link_target);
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
