// Folders held open for the span of a view, so that each file in them is
// found by its own name instead of by a walk of its whole path.
#ifndef KORVAN_PLATFORM_POSIX_HELD_FOLDERS_H_
#define KORVAN_PLATFORM_POSIX_HELD_FOLDERS_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/posix/host_file_io.h"

namespace platform {

class HeldFolders {
 public:
  // Where a host path is found: relative to its held folder, or, outside a
  // span or where the folder could not be opened, by the whole path from
  // AT_FDCWD. `name` points into the host path given to Find, which must
  // outlive it: a status call answered from the caches makes no copy.
  struct At {
    int folder_fd;
    const char* name;
  };

  // Spans nest; the folders go when the outermost one ends.
  void Hold() { ++depth_; }
  void Release();

  // A folder is opened (O_PATH) at its first use in a span, by a walk of its
  // path, and answers for the rest of the span.
  At Find(const std::string& host_path);

 private:
  int depth_ = 0;
  // -1: could not be opened.
  std::map<std::string, Descriptor, std::less<>> folders_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HELD_FOLDERS_H_
