/*
 * Builds a file's lock file name and tells such names apart, without regard to case, so that every
 * host treats the same files as lock files.
 */
#include "platform/lock_file_names.h"

#include <algorithm>

namespace platform {

std::string LockFileName(const std::string& name) {
  return "DSP." + name + ".LCK";
}

bool IsLockFileName(const std::string& name) {
  // "DSP." and ".LCK" alone take eight bytes, so a name needs something between them.
  if (name.size() <= 8) return false;
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return upper.rfind("DSP.", 0) == 0 &&
         upper.compare(upper.size() - 4, 4, ".LCK") == 0;
}

}  // namespace platform
