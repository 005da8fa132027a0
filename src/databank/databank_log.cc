// The databank log, "Database_IO.log" in the program's directory.
#include "databank/store.h"
#include "logs/log_file.h"

namespace databank {

namespace {

inline constexpr char kLogName[] = "Database_IO.log";

}  // namespace

std::string Store::DatabankLogPath() {
  return platform_.ProgramDirectory() + "\\" + kLogName;
}

void Store::StartDatabankLog(bool keep_previous) {
  logs::StartLog(platform_, DatabankLogPath(), keep_previous,
                 logs::StartFailures::kRaise);
  log_on_ = true;
}

void Store::WriteDatabankLog(const std::string& text) {
  platform::FileNumber file(platform_.file_numbers());
  platform_.Append(DatabankLogPath(), logs::LogLine(platform_.Now(), text));
}

}  // namespace databank
