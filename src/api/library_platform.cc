// C:\Temp of the drives folder as a library program's temporary folder when
// the environment names none.
#include "api/library_platform.h"

namespace veq::detail {

std::string LibraryPlatform::GetEnvironment(const std::string& name) {
  std::string value = host_.GetEnvironment(name);
  if (!value.empty() || name != "TEMP") return value;
  for (const char* variable : {"VEQ", "TMP"}) {
    if (!host_.GetEnvironment(variable).empty()) return value;
  }
  host_.CreateFolder(kDrivesTemp);
  return kDrivesTemp;
}

}  // namespace veq::detail
