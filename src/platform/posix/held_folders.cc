// Folders held open for the span of a view.
#include "platform/posix/held_folders.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace platform {

bool OutOfDescriptors(int error_number) {
  return error_number == EMFILE || error_number == ENFILE;
}

void HeldFolders::Release() {
  if (depth_ > 0 && --depth_ == 0) folders_.clear();
}

bool HeldFolders::GiveBackOne() {
  if (folders_.empty()) return false;
  auto oldest = std::min_element(folders_.begin(), folders_.end(),
                                 [](const auto& a, const auto& b) {
                                   return a.second.used < b.second.used;
                                 });
  folders_.erase(oldest);
  return true;
}

std::size_t HeldFolders::held() const {
  return std::count_if(folders_.begin(), folders_.end(), [](const auto& one) {
    return one.second.fd.get() >= 0;
  });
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
    if (folders_.size() >= kMostFolders) GiveBackOne();
    // A folder that is missing now is walked to afresh at each use: it may
    // be made within the span.
    const std::string name(folder);
    int fd;
    while ((fd = ::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0 &&
           OutOfDescriptors(errno) && GiveBackOne()) {
    }
    // No descriptor left even so: the path is walked, and the folder tried
    // again at its next use.
    if (fd < 0 && OutOfDescriptors(errno)) {
      return {AT_FDCWD, host_path.c_str()};
    }
    found = folders_.emplace(name, Held{Descriptor(fd)}).first;
  }
  found->second.used = ++uses_;
  if (found->second.fd.get() < 0) return {AT_FDCWD, host_path.c_str()};
  return {found->second.fd.get(), host_path.c_str() + slash + 1};
}

}  // namespace platform
