// Folders held open for the span of a view.
#include "platform/posix/held_folders.h"

#include <fcntl.h>

namespace platform {

void HeldFolders::Release() {
  if (depth_ > 0 && --depth_ == 0) folders_.clear();
}

HeldFolders::At HeldFolders::Find(const std::string& host_path) {
  if (depth_ == 0) return {AT_FDCWD, host_path.c_str()};
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos || slash == 0 ||
      slash + 1 == host_path.size()) {
    return {AT_FDCWD, host_path.c_str()};
  }
  const std::string_view folder = std::string_view(host_path).substr(0, slash);
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    // A folder that is missing now is walked to afresh at each use: it may
    // be made within the span.
    const std::string name(folder);
    found =
        folders_
            .emplace(name, Descriptor(::open(name.c_str(),
                                             O_PATH | O_DIRECTORY | O_CLOEXEC)))
            .first;
  }
  if (found->second.get() < 0) return {AT_FDCWD, host_path.c_str()};
  return {found->second.get(), host_path.c_str() + slash + 1};
}

}  // namespace platform
