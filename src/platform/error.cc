// The one mapping from host error numbers to platform::Error.
#include "platform/error.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace platform {

namespace {

// What a file system that answers "Operation not supported" lacks, by the
// operation it refused.
std::string Missing(const std::string& operation) {
  auto starts = [&](const char* prefix) {
    return operation.rfind(prefix, 0) == 0;
  };
  if (starts("cannot open for reading and writing")) {
    return "opening a file for reading and writing";
  }
  if (starts("cannot lock")) return "byte-range locks";
  if (starts("cannot replace") || starts("cannot rename")) {
    return "renaming a file over another";
  }
  if (starts("cannot set the time")) return "setting a file's time";
  if (starts("cannot create")) return "creating files exclusively";
  if (starts("cannot write")) return "writing into a file";
  return "this operation";
}

// The explanation of an unsupported operation goes once per path and
// process into an error; later errors on the same path only point back.
bool FirstTimeUnsupported(const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> guard(mutex);
  return told.insert(path).second;
}

}  // namespace

Error ErrnoError(const std::string& operation, const std::string& path,
                 int error_number) {
  std::string reason;
  switch (error_number) {
    case EISDIR:
      reason = "is a folder, not a file";
      break;
    case EOPNOTSUPP:
    case ENOSYS:
      reason = "Operation not supported: the file system lacks " +
               Missing(operation);
      reason += FirstTimeUnsupported(path)
                    ? ", which the databanks' writes need; see "
                      "docs/shared-disk.md, \"File systems and their locks\""
                    : " (see the first error on this file)";
      break;
    default: {
      char buffer[256];
#ifdef _WIN32
      ::strerror_s(buffer, sizeof buffer, error_number);
      reason = buffer;
#else
      // The GNU strerror_r may answer a static text instead of the buffer.
      reason = ::strerror_r(error_number, buffer, sizeof buffer);
#endif
    }
  }
  Error error(operation, path, reason);
  if (error_number == EEXIST) error.SetAlreadyExists();
  error.SetErrorNumber(error_number);
  return error;
}

}  // namespace platform
