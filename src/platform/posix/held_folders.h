// Folders held open for the span of a view, so that each file in them is
// found by its own name instead of by a walk of its whole path.
#ifndef KORVAN_PLATFORM_POSIX_HELD_FOLDERS_H_
#define KORVAN_PLATFORM_POSIX_HELD_FOLDERS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/posix/host_file_io.h"

namespace platform {

class HeldFolders {
 public:
  // The most folders held at once. A view over more folders (a world whose
  // pictures lie in many) holds those it used last, and the others are
  // found by a walk of their whole path; a descriptor for each folder would
  // take the process's whole allowance (often 1024, or less) and make every
  // open of the program fail for the rest of the span.
  static constexpr std::size_t kMostFolders = 64;

  // Where a host path is found: relative to its held folder, or, outside a
  // span or where the folder could not be opened, by the whole path from
  // AT_FDCWD. `name` points into the host path given to Find, which must
  // outlive it: a status call answered from the caches makes no copy. Use
  // it before the next Find, which may give its folder back.
  struct At {
    int folder_fd;
    const char* name;
  };

  // Spans nest; the folders go when the outermost one ends.
  void Hold() { ++depth_; }
  void Release();

  // A folder is opened (O_PATH) at its first use in a span, by a walk of its
  // path, and answers for the rest of the span while it is among the last
  // kMostFolders used.
  At Find(const std::string& host_path);

  // Closes the folder used longest ago, for an open that met the process's
  // limit of descriptors and is tried again; false when none is held.
  bool GiveBackOne();

  // How many folders are held open now.
  std::size_t held() const;

 private:
  struct Held {
    Descriptor fd;  // -1: could not be opened
    std::uint64_t used = 0;
  };

  int depth_ = 0;
  std::uint64_t uses_ = 0;
  std::map<std::string, Held, std::less<>> folders_;
};

// Whether an error number says that the process or the system has no
// descriptor left.
bool OutOfDescriptors(int error_number);

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HELD_FOLDERS_H_
