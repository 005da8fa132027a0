// Databank names to file paths: a name with ":" is a full path, any other
// lies in the program's directory.
#include "databank/store.h"
#include "text/text.h"

namespace databank {

std::string Store::ResolveDatabankPath(const std::string& name) {
  if (!no_caching_) return ResolvedPath(name);
  // The initialisation comes first: one that failed (a locator that could
  // not be read) is tried again at the next use.
  if (temp_dir_.empty() && !initialising_) InitDatabankAccess();
  return PathOfName(name);
}

const std::string& Store::ResolvedPath(const std::string& name) {
  // The initialisation comes first: one that failed (a locator that could
  // not be read) is tried again at the next use, whatever the memo holds.
  if (temp_dir_.empty() && !initialising_) InitDatabankAccess();
  if (name != memo_name_) {
    memo_path_ = PathOfName(name);
    memo_name_ = name;
  }
  return memo_path_;
}

std::string Store::PathOfName(const std::string& name) const {
  // A program's directory on a network share ("\\server\share\Prog") is
  // taken like any other: a relative name lies in it, on the share, and
  // nothing (no temporary directory) is put in front of the path. Every
  // name without ":" is relative, a network path too, whatever it begins
  // with: databanks on a share are named through a drive letter.
  return !run_path_.empty() && !text::Contains(name, ":")
             ? run_path_ + "\\" + name
             : name;
}

}  // namespace databank
