// The one mapping from host error numbers to platform::Error.
#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace platform {

Error ErrnoError(const std::string& operation, const std::string& path,
                 int error_number) {
  std::string reason;
  switch (error_number) {
    case EISDIR:
      reason = "is a folder, not a file";
      break;
    default: {
      char buffer[256];
      // The GNU strerror_r may answer a static text instead of the buffer.
      reason = ::strerror_r(error_number, buffer, sizeof buffer);
    }
  }
  Error error(operation, path, reason);
  if (error_number == EEXIST) error.SetAlreadyExists();
  return error;
}

}  // namespace platform
