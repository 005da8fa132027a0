// Open handles of the Windows host and the calls on them that every file
// operation shares: errors, status, reads and writes at an offset.
#ifndef KORVAN_PLATFORM_WINDOWS_FILE_HANDLES_H_
#define KORVAN_PLATFORM_WINDOWS_FILE_HANDLES_H_

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/file_status.h"
#include "platform/windows/file_locks.h"
#include "platform/windows/windows_api.h"

namespace platform {

// Owns a handle; closes it when destroyed.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.Release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  void Close() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Every handle shares reading, writing and deletion: other programs read and
// write beside it under the locks, and a file held open can be renamed.
inline constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The Error of a failed call from its Windows error code, for the whole
// host: already_exists() for a name that stands, busy() for a file that
// another program holds.
Error WindowsError(const std::string& operation, const std::string& path,
                   unsigned long code);
// Whether the code says that nothing stands at the path.
bool IsMissingCode(unsigned long code);
// Whether the code says that another program holds the file for a moment
// (a sharing violation, or a file just deleted or being replaced).
bool IsBusyCode(unsigned long code);

// Nanoseconds since 1970 of a FILETIME, and back.
std::int64_t FileTimeNs(const FILETIME& time);
FILETIME FileTimeOfNs(std::int64_t ns);

// One status call on an open handle.
FileStatus StatusOfHandle(HANDLE handle, const std::string& windows);
FileId FileIdOf(HANDLE handle, const std::string& windows);

// Up to `count` bytes at `offset`; fewer at the end.
std::string ReadAt(HANDLE handle, std::int64_t offset, std::int64_t count,
                   const std::string& windows);
// All of `bytes` at `offset`.
void WriteAt(HANDLE handle, std::int64_t offset, const std::string& bytes,
             const std::string& windows);
// Cuts or extends the file to `length` bytes.
void SetLength(HANDLE handle, std::int64_t length, const std::string& windows);

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_FILE_HANDLES_H_
