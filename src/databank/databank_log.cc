// The databank log, "Database_IO.log" in the program's directory.
#include "databank/store.h"
#include "logs/log_file.h"
#include "platform/whole_append.h"

namespace databank {

namespace {

inline constexpr char kLogName[] = "Database_IO.log";

}  // namespace

std::string Store::DatabankLogPath() {
  // The path is built anew on each call from the program directory.
  return platform_.ProgramDirectory() + "\\" + kLogName;
}

void Store::StartDatabankLog(bool keep_previous) {
  // Unlike the console log, kRaise lets failures to delete or rename old files escape, and log_on_
  // is then left unchanged.
  logs::StartLog(platform_, DatabankLogPath(), keep_previous,
                 logs::StartFailures::kRaise);
  log_on_ = true;
}

void Store::WriteDatabankLog(const std::string& text) {
  // A file number is held for the whole append, and each line is stamped with the current time.
  platform::FileNumber file(platform_.file_numbers());
  platform::AppendToFile(platform_, DatabankLogPath(),
                         logs::LogLine(platform_.Now(), text),
                         platform::Records::kLines);
}

}  // namespace databank
