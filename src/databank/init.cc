// The store's initialisation at its first use: the temporary directory for
// swap files and the program's directory for relative names.
#include "databank/log_lines.h"
#include "databank/store.h"

namespace databank {

namespace {

inline constexpr char kTemporaryPathKey[] = "Temporary path";

}  // namespace

Store::Store(platform::Platform& platform) : platform_(platform) {}

void Store::InitDatabankAccess() {
  initialising_ = true;
  try {
    temp_dir_ = Query(kLocator, kTemporaryPathKey);
  } catch (...) {
    // A locator that cannot be read now is tried again at the next use.
    initialising_ = false;
    throw;
  }
  const bool locator_lacks_it = temp_dir_.empty();
  if (locator_lacks_it) {
    for (const char* variable : {"VEQ", "TEMP", "TMP"}) {
      temp_dir_ = platform_.GetEnvironment(variable);
      if (!temp_dir_.empty()) break;
    }
    if (temp_dir_.empty()) temp_dir_ = platform_.ProgramDirectory();
    // Later runs, and the other programs, take it from the locator.
    std::string value = temp_dir_;
    Set(kLocator, kTemporaryPathKey, value);
  }
  run_path_ = platform_.ProgramDirectory();
  if (log_on_) {
    WriteDatabankLog(log_lines::Initialized(temp_dir_, run_path_));
    WriteDatabankLog(log_lines::kInitializedSpacer);
  }
  initialising_ = false;
}

}  // namespace databank
