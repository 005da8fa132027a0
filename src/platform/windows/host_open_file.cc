#include "platform/windows/host_open_file.h"

#include "platform/windows/wide_names.h"

namespace platform {

HostOpenFile::HostOpenFile(Handle handle, const WidePath& path, FileId id,
                           HeldFileLocks* locks)
    : handle_(std::move(handle)),
      windows_(path.windows),
      full_(path.full),
      wide_(path.wide),
      id_(id),
      locks_(locks) {
  if (locks_ != nullptr) locks_->Add(id_);
}

HostOpenFile::~HostOpenFile() {
  if (locks_ == nullptr) return;
  // Let go at once: a lock that only the close ends is freed when the
  // system gets to it.
  UnlockByte(handle_.get());
  locks_->Remove(id_);
}

std::string HostOpenFile::name() const {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(wide_.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    ::FindClose(search);
    return TextFromWide(found.cFileName);
  }
  const std::size_t separator = windows_.rfind('\\');
  return separator == std::string::npos ? windows_
                                        : windows_.substr(separator + 1);
}

void HostOpenFile::Write(std::int64_t offset, const std::string& bytes) {
  if (offset < 0) throw Error("cannot write", windows_, "negative position");
  WriteAt(handle_.get(), offset, bytes, windows_);
}

void HostOpenFile::Append(const std::string& bytes) {
  const std::int64_t length = Status().length;
  try {
    WriteAt(handle_.get(), length, bytes, windows_);
  } catch (const Error&) {
    // Cut back, so that the file is as it was.
    try {
      SetLength(handle_.get(), length, windows_);
    } catch (const Error&) {
      // The write's error is the one to tell.
    }
    throw;
  }
}

void HostOpenFile::SetModified(std::int64_t modified_ns) {
  const FILETIME time = FileTimeOfNs(modified_ns);
  if (!::SetFileTime(handle_.get(), nullptr, nullptr, &time)) {
    throw WindowsError("cannot set the time of", windows_, ::GetLastError());
  }
}

void HostOpenFile::Sync() {
  if (!::FlushFileBuffers(handle_.get())) {
    throw WindowsError("cannot flush", windows_, ::GetLastError());
  }
}

}  // namespace platform
