// The log of korvan-turns.
#include "demo/turn_log.h"

#include <unistd.h>

#include "logs/log_file.h"

namespace demo {

std::string TurnLogPath(platform::HostPlatform& host) {
  const std::string program_directory =
      host.ProgramDirectory() + "\\" + kTurnLogName;
  try {
    if (::access(host.ToHostPath(host.ProgramDirectory()).c_str(), W_OK) == 0) {
      return program_directory;
    }
  } catch (const platform::Error&) {
    // A program's directory the platform cannot map: the state folder.
  }
  std::string state = host.GetEnvironment("XDG_STATE_HOME");
  // As for every XDG folder, a relative value is no value.
  if (state.empty() || state.front() != '/') {
    const std::string home = host.GetEnvironment("HOME");
    if (home.empty() || home.front() != '/') return program_directory;
    state = home + "/.local/state";
  }
  try {
    const std::string folder =
        host.ToWindowsPath(state + "/" + kStateFolderName);
    host.CreateFolder(folder);
    return folder + "\\" + kTurnLogName;
  } catch (const platform::Error&) {
    return program_directory;
  }
}

TurnLog::TurnLog(platform::Platform& platform, std::string path, LogStart start,
                 std::ostream& complaints)
    : platform_(platform), complaints_(complaints), path_(std::move(path)) {
  if (start == LogStart::kAfresh) {
    logs::StartLog(platform_, path_, /*keep_previous=*/true,
                   logs::StartFailures::kPassOver);
  }
}

TurnLog::TurnLog(platform::Platform& platform, std::ostream& complaints)
    : TurnLog(platform, platform.ProgramDirectory() + "\\" + kTurnLogName,
              LogStart::kAfresh, complaints) {}

void TurnLog::Write(const std::string& text) {
  try {
    platform_.Append(path_, logs::LogLine(platform_.Now(), text));
  } catch (const platform::Error& error) {
    if (!complained_) {
      complaints_ << "korvan-turns: cannot write its log: " << error.what()
                  << std::endl;
      complained_ = true;
    }
  }
}

}  // namespace demo
