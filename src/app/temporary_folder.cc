// C:\Temp of the drives folder as the temporary folder when the environment
// names none.
#include "app/temporary_folder.h"

#include <cstdlib>

namespace app {

void DefaultTemporaryFolder(platform::HostPlatform& host) {
  for (const char* variable : {"VEQ", "TEMP", "TMP"}) {
    if (!host.GetEnvironment(variable).empty()) return;
  }
  host.CreateFolder(kDrivesTemp);
  std::string folder = host.ToHostPath(kDrivesTemp);
  ::setenv("TEMP", folder.c_str(), 1);
}

}  // namespace app
