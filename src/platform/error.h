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
  // The host's error number (errno) that the failure reported; 0 when none.
  int error_number() const { return error_number_; }
  Error& SetErrorNumber(int error_number) {
    error_number_ = error_number;
    return *this;
  }
  // Whether the failure was that another program held the file locked for
  // longer than the platform waits (nothing was read or written).
  bool busy() const { return busy_; }
  Error& SetBusy() {
    busy_ = true;
    return *this;
  }
  // Whether a writer's lock file was taken over by another program while
  // it stalled, so that it wrote nothing more.
  bool lock_lost() const { return lock_lost_; }
  Error& SetLockLost() {
    lock_lost_ = true;
    return *this;
  }
  // Whether a writer that lost its lock file while it stalled replaced
  // another program's version of the file, which is kept beside it under
  // the name the message gives.
  bool replaced_other() const { return replaced_other_; }
  Error& SetReplacedOther() {
    replaced_other_ = true;
    return *this;
  }

 private:
  std::string path_;
  bool already_exists_ = false;
  bool busy_ = false;
  bool lock_lost_ = false;
  bool replaced_other_ = false;
  int error_number_ = 0;
};

// A wait given up because the program is closing (its window closed while
// it waited): nothing was read or written, and no one is left to tell.
class WaitGivenUp : public Error {
 public:
  using Error::Error;
};

// Builds an Error from an errno value, in one place for the whole layer.
Error ErrnoError(const std::string& operation, const std::string& path,
                 int error_number);

}  // namespace platform

#endif  // KORVAN_PLATFORM_ERROR_H_
