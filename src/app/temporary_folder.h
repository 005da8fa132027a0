// The temporary folder of a korvan-world that runs as an installed program.
#ifndef KORVAN_APP_TEMPORARY_FOLDER_H_
#define KORVAN_APP_TEMPORARY_FOLDER_H_

#include "platform/host_platform.h"

namespace app {

// The folder C:\Temp of the drives folder.
inline constexpr char kDrivesTemp[] = "C:\\Temp";

// When none of VEQ, TEMP and TMP is set, as on most Linux desktops, the
// store would take the program's directory as its temporary folder (which
// also holds the STATUS databank) and record it in the locator: for an
// installed program a system folder that the player cannot write. Then this
// creates C:\Temp in the drives folder and sets TEMP to it, before the
// store's first use, so that the store records C:\Temp, as demo-world does
// for a new locator. A temporary folder that the locator already names wins
// over TEMP, so this changes nothing for a world already set up.
void DefaultTemporaryFolder(platform::HostPlatform& host);

}  // namespace app

#endif  // KORVAN_APP_TEMPORARY_FOLDER_H_
