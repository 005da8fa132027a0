// The File module's path resolution and the temporary directory it settles.
#include "databank/store.h"
#include "files/file_access.h"
#include "text/text.h"

namespace files {

namespace {
constexpr char kTemporaryPathKey[] = "Temporary path";
constexpr char kInitialisedLine[] =
    "Innitialized interface file access with tempdir [";
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsFullFileName(std::string_view name) {
  return text::Contains(name, ":") ||
         (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]));
}

std::string FileAccess::ResolveFilePath(const std::string& name) {
  if (name == memo_name_) return memo_path_;
  if (temp_dir_.empty() && !initialising_) InitFileAccess();
  // The platform gives the program's directory with its drive or share, so
  // a path formed here is full and used as it stands: a relative name lies
  // in the program's directory also when that is on a share.
  std::string path =
      IsFullFileName(name) ? name : platform_.ProgramDirectory() + "\\" + name;
  memo_name_ = name;
  memo_path_ = path;
  return path;
}

void FileAccess::InitFileAccess() {
  initialising_ = true;
  temp_dir_ = store_.Query(databank::kLocator, kTemporaryPathKey);
  const bool locator_lacks_it = temp_dir_.empty();
  for (const char* variable : {"VEQ", "TEMP", "TMP"}) {
    if (!temp_dir_.empty()) break;
    temp_dir_ = platform_.GetEnvironment(variable);
  }
  if (temp_dir_.empty()) temp_dir_ = platform_.ProgramDirectory();
  if (locator_lacks_it) {
    // Later runs take the directory straight from the locator.
    std::string value = temp_dir_;
    store_.Set(databank::kLocator, kTemporaryPathKey, value);
  }
  if (file_log_on_) {
    WriteLogLine(kFileLog, kInitialisedLine + temp_dir_ + "]");
    WriteLogLine(kFileLog, "   ");
  }
  initialising_ = false;
}

}  // namespace files
