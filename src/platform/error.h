// The one exception type of the host layer and the modules.
#ifndef KORVAN_PLATFORM_ERROR_H_
#define KORVAN_PLATFORM_ERROR_H_

#include <stdexcept>
#include <string>

namespace platform {

// A failure with a message that names what failed and, where a file is
// involved, its Windows-form path ("cannot open C:\Korvan\People: No such
// file or directory").
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  Error(const std::string& operation, const std::string& path,
        const std::string& reason)
      : std::runtime_error(operation + " " + path + ": " + reason),
        path_(path) {}

  // The Windows-form path involved; empty when none.
  const std::string& path() const { return path_; }
  // Whether the failure was that something already stood at the path.
  bool already_exists() const { return already_exists_; }
  Error& SetAlreadyExists() {
    already_exists_ = true;
    return *this;
  }

 private:
  std::string path_;
  bool already_exists_ = false;
};

// Builds an Error from an errno value, in one place for the whole layer.
Error ErrnoError(const std::string& operation, const std::string& path,
                 int error_number);

}  // namespace platform

#endif  // KORVAN_PLATFORM_ERROR_H_
