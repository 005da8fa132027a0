// The log of korvan-turns.
#include "demo/turn_log.h"

#include "logs/log_file.h"

namespace demo {

TurnLog::TurnLog(platform::Platform& platform, std::ostream& complaints)
    : platform_(platform),
      complaints_(complaints),
      path_(platform.ProgramDirectory() + "\\" + kTurnLogName) {
  logs::StartLog(platform_, path_, /*keep_previous=*/true,
                 logs::StartFailures::kPassOver);
}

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
