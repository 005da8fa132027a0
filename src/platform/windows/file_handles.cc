/*
 * Turns Windows error codes into Error values with readable reasons and flags, converts file times
 * between 100-nanosecond ticks since 1601 and nanoseconds since 1970, and reads, writes and sizes
 * files through a handle at explicit offsets. StatusOfHandle builds a FileStatus and its identity
 * from the handle's information, and FileIdOf reduces that to volume and file index. ReadAt and
 * WriteAt move data in pieces of at most 1 MiB, each piece placed by its own OVERLAPPED offset.
 * Each failure throws: a Windows code goes through WindowsError, and a negative read position or a
 * write that makes no progress throws a plain Error.
 */
#include "platform/windows/file_handles.h"

#include <algorithm>

#include "platform/windows/wide_names.h"

namespace platform {

namespace {

// 100-nanosecond ticks between 1601 and 1970.
constexpr std::int64_t kEpochTicks = 116444736000000000;

// The system allocates the text, freed with LocalFree. The text is trimmed and always ends with
// the code, as in "... (error 32)". An empty text becomes "Windows error".
std::string SystemMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring wide = length > 0 ? std::wstring(buffer, length) : L"";
  if (buffer != nullptr) ::LocalFree(buffer);
  // Trailing line ends, dots and spaces are dropped so the text can sit inside a longer sentence.
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' ||
                           wide.back() == L'.' || wide.back() == L' ')) {
    wide.pop_back();
  }
  std::string text = TextFromWide(wide);
  if (text.empty()) text = "Windows error";
  return text + " (error " + std::to_string(code) + ")";
}

}  // namespace

bool IsMissingCode(unsigned long code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
         code == ERROR_INVALID_NAME || code == ERROR_BAD_NETPATH ||
         code == ERROR_BAD_NET_NAME;
}

// Wider than the busy flag WindowsError sets: access denied and a pending delete also count here.
bool IsBusyCode(unsigned long code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED || code == ERROR_DELETE_PENDING;
}

// Not-found and exists codes get short fixed reasons. Sharing and lock violations get the busy
// wording plus the system text, and the busy flag. Exists codes also set the already-exists flag.
Error WindowsError(const std::string& operation, const std::string& path,
                   unsigned long code) {
  std::string reason;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      reason = "No such file or directory";
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      reason = "File exists";
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      reason = "busy: another program or computer holds the file open (" +
               SystemMessage(code) + ")";
      break;
    default:
      reason = SystemMessage(code);
  }
  Error error(operation, path, reason);
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
    error.SetAlreadyExists();
  }
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
    error.SetBusy();
  }
  return error;
}

// Joins the two 32-bit halves into ticks and rebases them on 1970. A time equal to kEpochTicks
// gives 0, and one tick later gives 100 ns.
std::int64_t FileTimeNs(const FILETIME& time) {
  const std::int64_t ticks =
      (static_cast<std::int64_t>(time.dwHighDateTime) << 32) |
      time.dwLowDateTime;
  return (ticks - kEpochTicks) * 100;
}

// ns / 100 truncates, so less than a tick is lost: 250 ns becomes 2 ticks and reads back as 200
// ns.
FILETIME FileTimeOfNs(std::int64_t ns) {
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(ns / 100 + kEpochTicks);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

// Directories report length 0. The change time is filled only when the extended query succeeds;
// otherwise it keeps its default.
FileStatus StatusOfHandle(HANDLE handle, const std::string& windows) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) {
    throw WindowsError("cannot read the status of", windows, ::GetLastError());
  }
  FileStatus status;
  status.exists = true;
  status.is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.is_special = (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
  status.length =
      status.is_directory
          ? 0
          : static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                info.nFileSizeLow);
  const std::int64_t modified = FileTimeNs(info.ftLastWriteTime);
  status.modified_seconds = modified / 1000000000;
  status.identity.device = info.dwVolumeSerialNumber;
  status.identity.inode =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
      info.nFileIndexLow;
  status.identity.size = status.length;
  status.identity.modified_ns = modified;
  // The change time moves with renames and attribute changes too.
  FILE_BASIC_INFO basic;
  if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                     sizeof basic)) {
    status.identity.changed_ns =
        (basic.ChangeTime.QuadPart - kEpochTicks) * 100;
  }
  return status;
}

FileId FileIdOf(HANDLE handle, const std::string& windows) {
  const FileStatus status = StatusOfHandle(handle, windows);
  return {static_cast<std::uint32_t>(status.identity.device),
          status.identity.inode};
}

// Stops early at end of file, either on the EOF error or on a zero-byte read, so the result may be
// shorter than `count`. Asking 3 MiB of a 2.5 MiB file from 0 returns 2.5 MiB. The buffer is grown
// per piece and cut back to what was read.
std::string ReadAt(HANDLE handle, std::int64_t offset, std::int64_t count,
                   const std::string& windows) {
  if (offset < 0 || count < 0) {
    throw Error("cannot read", windows, "negative position or count");
  }
  std::string bytes;
  constexpr std::int64_t kPiece = 1 << 20;
  while (count > 0) {
    const std::int64_t piece = std::min(count, kPiece);
    const std::size_t had = bytes.size();
    bytes.resize(had + static_cast<std::size_t>(piece));
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!::ReadFile(handle, bytes.data() + had, static_cast<DWORD>(piece),
                    &read, &at)) {
      const DWORD error = ::GetLastError();
      bytes.resize(had);
      if (error == ERROR_HANDLE_EOF) break;
      throw WindowsError("cannot read", windows, error);
    }
    bytes.resize(had + read);
    if (read == 0) break;
    offset += read;
    count -= read;
  }
  return bytes;
}

// Loops until every byte is written, each piece at its own position. A write that reports zero
// bytes throws instead of looping forever. Empty `bytes` writes nothing.
void WriteAt(HANDLE handle, std::int64_t offset, const std::string& bytes,
             const std::string& windows) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD piece =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    OVERLAPPED at = {};
    const std::int64_t position = offset + static_cast<std::int64_t>(done);
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, piece, &written, &at)) {
      throw WindowsError("cannot write", windows, ::GetLastError());
    }
    if (written == 0) throw Error("cannot write", windows, "nothing written");
    done += written;
  }
}

// Sets the end of file to exactly `length` through the handle, independent of any file pointer.
void SetLength(HANDLE handle, std::int64_t length, const std::string& windows) {
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = length;
  if (!::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end,
                                    sizeof end)) {
    throw WindowsError("cannot truncate", windows, ::GetLastError());
  }
}

}  // namespace platform
