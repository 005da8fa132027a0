// The executable's own folder, seen through a platform that ignores
// VEQ_PROGRAM_DIR.
#include "demo/program_folder.h"

#include <map>

namespace demo {

std::string ExecutableFolder(platform::HostPlatform& host) {
  // With an environment of its own and no program directory given, a host
  // platform takes the folder of the running executable.
  platform::HostOptions bare;
  bare.drives_root = host.drives_root();
  bare.environment = std::map<std::string, std::string>();
  platform::HostPlatform where_it_lies(std::move(bare));
  return where_it_lies.ProgramDirectory();
}

std::string TurnsProgramBeside(platform::HostPlatform& host) {
  return ExecutableFolder(host) + "\\" + kTurnsExecutable + ".EXE";
}

}  // namespace demo
