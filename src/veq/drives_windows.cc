// `veq drives` on Windows: the system maps its own drives and shares, so
// there is no drives folder to list.
#include "veq/drives.h"
#include "veq/help.h"
#include "veq/single.h"

namespace veq {

int RunDrives(const std::vector<std::string>& arguments, std::ostream& out,
              std::ostream& err) {
  if (!arguments.empty()) {
    err << "veq: drives takes no arguments\n";
    WriteUsage(err);
    return kExitUsage;
  }
  out << "veq drives: on Windows the drive letters and network shares are "
         "the system's own (see \"net use\"); no drives folder maps them\n";
  return kExitDone;
}

}  // namespace veq
