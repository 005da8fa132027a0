// The log of korvan-turns.
#include "demo/turn_log.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace demo {

std::string TurnLogPath(veq::Program& program) {
  const std::string program_directory =
      program.files().ProgramDirectory() + "\\" + kTurnLogName;
  try {
    const std::string host =
        program.HostPath(program.files().ProgramDirectory());
    if (::access(host.c_str(), W_OK) == 0) return program_directory;
  } catch (const veq::Error&) {
    // A program's directory the platform cannot map: the state folder.
  }
  const char* state_variable = ::getenv("XDG_STATE_HOME");
  std::string state = state_variable == nullptr ? "" : state_variable;
  // As for every XDG folder, a relative value is no value.
  if (state.empty() || state.front() != '/') {
    const char* home = ::getenv("HOME");
    if (home == nullptr || home[0] != '/') return program_directory;
    state = std::string(home) + "/.local/state";
  }
  try {
    const std::string folder = state + "/" + kStateFolderName;
    std::filesystem::create_directories(folder);
    return program.WindowsPath(folder) + "\\" + kTurnLogName;
  } catch (const std::exception&) {
    return program_directory;
  }
}

TurnLog::TurnLog(veq::Files files, std::string path, LogStart start,
                 std::ostream& complaints)
    : files_(files), complaints_(complaints), path_(std::move(path)) {
  if (start == LogStart::kAfresh) {
    try {
      files_.StartLog(path_, /*keep_previous=*/true);
    } catch (const veq::Error&) {
      // The old log stays; the lines go on below it (Write complains when
      // they cannot be written either).
    }
  }
}

TurnLog::TurnLog(veq::Files files, std::ostream& complaints)
    : TurnLog(files, files.ProgramDirectory() + "\\" + kTurnLogName,
              LogStart::kAfresh, complaints) {}

void TurnLog::Write(const std::string& text) {
  try {
    files_.WriteLogLine(path_, text);
  } catch (const veq::Error& error) {
    if (!complained_) {
      complaints_ << "korvan-turns: cannot write its log: " << error.what()
                  << std::endl;
      complained_ = true;
    }
  }
}

}  // namespace demo
