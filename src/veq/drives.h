// `veq drives`: the drive letters and network shares as the drives folder
// maps them, with their host folders and the kind of file system under each.
#ifndef KORVAN_VEQ_DRIVES_H_
#define KORVAN_VEQ_DRIVES_H_

#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include "platform/posix/host_drives.h"
#endif

namespace veq {

// The listing, one line a drive: its Windows root, "network", "local" or
// "missing" (a link to a folder that is gone), the file system's type ("-"
// when missing), how writers there keep each other out ("kernel locks",
// "lock files", "none: one computer only"; "-" when missing) and the host
// folder, with " -> " and the target of its
// symbolic link when it is one. The columns are aligned; the folder comes
// last, so that blanks in it do no harm. Names are shown in UTF-8 (a
// Windows-1252 name decoded) with control characters escaped as a batch's
// JSON escapes them ("\n", "\u001b"): one drive is one line, and nothing in
// a folder's name reaches the terminal as a command.
#ifndef _WIN32
void WriteDrives(const std::vector<platform::DriveFolder>& drives,
                 std::ostream& out);
#endif

// Runs `veq drives` with the words after "drives": the exit status. On
// Windows the drives are the system's own, with no drives folder to show:
// it says so (drives_windows.cc).
int RunDrives(const std::vector<std::string>& arguments, std::ostream& out,
              std::ostream& err);

}  // namespace veq

#endif  // KORVAN_VEQ_DRIVES_H_
