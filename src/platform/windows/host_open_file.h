// A file held open by the Windows host, under its lock.
#ifndef KORVAN_PLATFORM_WINDOWS_HOST_OPEN_FILE_H_
#define KORVAN_PLATFORM_WINDOWS_HOST_OPEN_FILE_H_

#include <string>

#include "platform/open_file.h"
#include "platform/windows/file_handles.h"
#include "platform/windows/file_locks.h"
#include "platform/windows/host_paths.h"

namespace platform {

class HostOpenFile final : public OpenFile {
 public:
  // `locks`, when given, is where this file's lock registers until the file
  // closes (nullptr: a nested open within another's lock).
  HostOpenFile(Handle handle, const WidePath& path, FileId id,
               HeldFileLocks* locks);
  ~HostOpenFile() override;

  const std::string& path() const override { return windows_; }
  std::string name() const override;
  FileStatus Status() override {
    return StatusOfHandle(handle_.get(), windows_);
  }
  std::string Read(std::int64_t offset, std::int64_t count) override {
    return ReadAt(handle_.get(), offset, count, windows_);
  }
  void Write(std::int64_t offset, const std::string& bytes) override;
  void Append(const std::string& bytes) override;
  void Truncate(std::int64_t length) override {
    SetLength(handle_.get(), length, windows_);
  }
  void SetModified(std::int64_t modified_ns) override;
  void Sync() override;
  // A folder cannot be flushed on Windows: its names are the file system's
  // journal's to keep (NTFS journals every name it makes or removes).
  void SyncFolder() override {}

  HANDLE handle() const { return handle_.get(); }
  const std::wstring& wide() const { return wide_; }
  const std::wstring& full() const { return full_; }
  // After a replace: the file now stands at another path.
  void Moved(const WidePath& path) {
    windows_ = path.windows;
    full_ = path.full;
    wide_ = path.wide;
  }

 private:
  Handle handle_;
  std::string windows_;
  std::wstring full_;
  std::wstring wide_;
  FileId id_;
  HeldFileLocks* locks_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_HOST_OPEN_FILE_H_
