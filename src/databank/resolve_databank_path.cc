// Databank names to file paths: a name with ":" is a full path, any other
// lies in the program's directory.
#include "databank/store.h"
#include "text/text.h"

namespace databank {

std::string Store::ResolveDatabankPath(const std::string& name) {
  // The initialisation comes first: one that failed (a locator that could
  // not be read) is tried again at the next use, whatever the memo holds.
  if (temp_dir_.empty() && !initialising_) InitDatabankAccess();
  if (!no_caching_ && name == memo_name_) {
    return memo_path_;
  }
  // A program's directory on a network share ("\\server\share\...") is
  // taken like any other: the name is put after it unchanged.
  std::string path = !run_path_.empty() && !text::Contains(name, ":")
                         ? run_path_ + "\\" + name
                         : name;
  if (!no_caching_) {
    memo_name_ = name;
    memo_path_ = path;
  }
  return path;
}

}  // namespace databank
