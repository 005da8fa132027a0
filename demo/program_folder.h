// Where the demo's programs really lie. VEQ_PROGRAM_DIR moves a program's
// writable files (logs, relative databanks) elsewhere, but the registry
// must start korvan-turns from the folder its executable is in, so that path
// is taken from the executable itself (korvan-turns itself registers it so
// through veq::Options::register_executable_folder).
#ifndef KORVAN_DEMO_PROGRAM_FOLDER_H_
#define KORVAN_DEMO_PROGRAM_FOLDER_H_

#include <string>

#include "platform/host_platform.h"

namespace demo {

// The executable file name of the demo's game program.
inline constexpr char kTurnsExecutable[] = "korvan-turns";

// The folder that holds the running executable, in Windows form over the
// drives of `host`, whatever VEQ_PROGRAM_DIR says.
std::string ExecutableFolder(platform::HostPlatform& host);

// The path of korvan-turns beside the running executable, in the form the
// registry records and starts: folder, "\", name, ".EXE".
std::string TurnsProgramBeside(platform::HostPlatform& host);

}  // namespace demo

#endif  // KORVAN_DEMO_PROGRAM_FOLDER_H_
