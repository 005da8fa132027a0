// The Windows host's file operations: every file is opened and closed
// within one call, except those held open under a lock (OpenLocked).
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/deadline.h"
#include "platform/lock_file_names.h"
#include "platform/platform_wrapper.h"
#include "platform/whole_append.h"
#include "platform/windows/file_handles.h"
#include "platform/windows/host_open_file.h"
#include "platform/windows/host_platform.h"
#include "platform/windows/wide_names.h"

namespace platform {

namespace {

// How long a call that another program's open handle refuses for a moment
// (a sharing violation, a file being deleted or replaced; virus scanners and
// indexers hold files so too) is tried again.
constexpr std::chrono::milliseconds kBusyBound{7000};

// Runs `call` (true on success) until it succeeds, fails otherwise than
// busy, or has been busy for the bound. The last error code, 0 on success.
template <typename Call>
unsigned long RetryWhileBusy(Call call) {
  const Deadline deadline(kBusyBound);
  Backoff backoff;
  for (;;) {
    if (call()) return 0;
    const unsigned long error = ::GetLastError();
    if (!IsBusyCode(error) || deadline.Passed()) return error;
    std::this_thread::sleep_for(backoff.Next(deadline));
  }
}

// Opens an existing or new file; retried while busy.
Handle OpenHandle(const WidePath& path, DWORD access, DWORD disposition,
                  unsigned long* error) {
  Handle handle;
  *error = RetryWhileBusy([&] {
    handle = Handle(::CreateFileW(path.wide.c_str(), access, kShareAll, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.valid()) return true;
    // A folder refuses a file's open as "access denied": never busy.
    const DWORD failure = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(path.wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ::SetLastError(ERROR_DIRECTORY);
      return false;
    }
    ::SetLastError(failure);
    return false;
  });
  return handle;
}

Handle OpenOrThrow(const WidePath& path, DWORD access, DWORD disposition) {
  unsigned long error = 0;
  Handle handle = OpenHandle(path, access, disposition, &error);
  if (!handle.valid()) {
    if (error == ERROR_DIRECTORY) {
      throw Error("cannot open", path.windows, "is a folder, not a file");
    }
    throw WindowsError("cannot open", path.windows, error);
  }
  return handle;
}

// The status of what stands at a path, links followed; exists == false
// when nothing does.
FileStatus StatusAt(const WidePath& path) {
  FileStatus status;
  Handle handle(::CreateFileW(path.wide.c_str(), FILE_READ_ATTRIBUTES,
                              kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.valid()) return StatusOfHandle(handle.get(), path.windows);
  const DWORD error = ::GetLastError();
  if (IsMissingCode(error)) return status;
  // A file that its opener shares with nobody: its attributes still tell.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.wide.c_str(), GetFileExInfoStandard,
                              &data)) {
    const DWORD second = ::GetLastError();
    if (IsMissingCode(second)) return status;
    throw WindowsError("cannot read the status of", path.windows, second);
  }
  status.exists = true;
  status.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.length =
      status.is_directory
          ? 0
          : static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                data.nFileSizeLow);
  status.identity.size = status.length;
  status.identity.modified_ns = FileTimeNs(data.ftLastWriteTime);
  status.modified_seconds = status.identity.modified_ns / 1000000000;
  return status;
}

// A file whose name is a lock file's is never written as any other file.
void RefuseLockFileName(const WidePath& path) {
  const std::size_t separator = path.windows.rfind('\\');
  if (IsLockFileName(path.windows.substr(separator + 1))) {
    throw Error("cannot write", path.windows,
                "the name is kept for lock files");
  }
}

HostOpenFile& HostFileOf(OpenFile& file) {
  auto* host = dynamic_cast<HostOpenFile*>(&OpenFileWrapper::Unwrap(file));
  if (host == nullptr) {
    throw std::logic_error("an open file of another platform: " + file.path());
  }
  return *host;
}

// Renames the file open as `handle` to `target` (a full path in call
// form); with `replace`, over a file that stands there.
bool RenameHandle(HANDLE handle, const std::wstring& target, bool replace,
                  DWORD flags_ex = 0) {
  // FILE_RENAME_INFO, with the flags of its extended form in place of the
  // one flag of the plain form.
  struct RenameInformation {
    union {
      BOOLEAN ReplaceIfExists;
      DWORD Flags;
    };
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[1];
  };
  const std::size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(RenameInformation) + bytes);
  auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
  if (flags_ex != 0) {
    info->Flags = flags_ex;
  } else {
    info->ReplaceIfExists = replace ? TRUE : FALSE;
  }
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, target.data(), bytes);
  // FileRenameInfoEx (22) where flags are given, else FileRenameInfo.
  const auto info_class = static_cast<FILE_INFO_BY_HANDLE_CLASS>(
      flags_ex != 0 ? 22 : FileRenameInfo);
  return ::SetFileInformationByHandle(handle, info_class, buffer.data(),
                                      static_cast<DWORD>(buffer.size()));
}

// A second handle of an open file with DELETE access, which a rename
// takes, for the moment of the rename: the file's own handle never has it,
// so that another program that opens the file without sharing deletion
// (most do: the C library's fopen) can still open it while it is held.
Handle MoverOf(const HostOpenFile& file, const std::string& operation) {
  const WidePath path{file.path(), file.full(), file.wide()};
  unsigned long error = 0;
  Handle mover =
      OpenHandle(path, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING, &error);
  if (!mover.valid()) throw WindowsError(operation, path.windows, error);
  if (!(FileIdOf(mover.get(), path.windows) ==
        FileIdOf(file.handle(), path.windows))) {
    throw Error(operation, path.windows,
                "another file stands at the path than the one held");
  }
  return mover;
}

}  // namespace

void HostPlatform::RefuseLinkUnlessFollowed(const WidePath& file) const {
  if (write_through_links_) return;
  const DWORD attributes = ::GetFileAttributesW(file.wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    throw Error("cannot write", file.windows,
                "a symbolic link stands at the file's name, and this program "
                "writes through none");
  }
}

FileStatus HostPlatform::Stat(const std::string& path) {
  if (path.empty()) return FileStatus{};
  const std::optional<WidePath> file = paths_.ResolveToLook(path);
  return file ? StatusAt(*file) : FileStatus{};
}

std::optional<std::string> HostPlatform::ListedName(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::optional<WidePath> file = paths_.ResolveToLook(path);
  if (!file) return std::nullopt;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(file->wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  if (found.dwFileAttributes &
      (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    return std::nullopt;
  }
  return TextFromWide(found.cFileName);
}

std::string HostPlatform::ReadAll(const std::string& path) {
  const WidePath file = paths_.Resolve(path);
  Handle handle = OpenOrThrow(file, GENERIC_READ, OPEN_EXISTING);
  // Waits for writes in progress, so that whole writes are read.
  const FileId id = FileIdOf(handle.get(), file.windows);
  const bool lock = !held_locks_.Holds(id);
  if (lock) LockUntilDeadline(handle.get(), LockMode::kShared, file.windows);
  const std::int64_t length = StatusOfHandle(handle.get(), file.windows).length;
  std::string bytes = ReadAt(handle.get(), 0, length, file.windows);
  if (lock) UnlockByte(handle.get());
  return bytes;
}

void HostPlatform::Append(const std::string& path, const std::string& bytes) {
  std::unique_ptr<OpenFile> file =
      OpenLocked(path, LockMode::kExclusive, /*create=*/true);
  if (bytes.empty()) return;
  AppendWhole(*file, bytes, Records::kLines);
}

void HostPlatform::WriteAll(const std::string& path, const std::string& bytes) {
  const WidePath file = paths_.Resolve(path);
  RefuseLockFileName(file);
  RefuseLinkUnlessFollowed(file);
  Handle handle = OpenOrThrow(file, GENERIC_WRITE, CREATE_ALWAYS);
  WriteAt(handle.get(), 0, bytes, file.windows);
}

std::string HostPlatform::ReadBytes(const std::string& path,
                                    std::int64_t offset, std::int64_t count) {
  const WidePath file = paths_.Resolve(path);
  if (offset < 0 || count < 0) {
    throw Error("cannot read", file.windows, "negative position or count");
  }
  Handle handle = OpenOrThrow(file, GENERIC_READ, OPEN_EXISTING);
  return ReadAt(handle.get(), offset, count, file.windows);
}

void HostPlatform::WriteBytes(const std::string& path, std::int64_t offset,
                              const std::string& bytes) {
  const WidePath file = paths_.Resolve(path);
  if (offset < 0)
    throw Error("cannot write", file.windows, "negative position");
  RefuseLinkUnlessFollowed(file);
  Handle handle = OpenOrThrow(file, GENERIC_WRITE, OPEN_EXISTING);
  WriteAt(handle.get(), offset, bytes, file.windows);
}

void HostPlatform::Rename(const std::string& from, const std::string& to) {
  const WidePath source = paths_.Resolve(from);
  const WidePath target = paths_.Resolve(to);
  RefuseLockFileName(target);
  const std::string operation = "cannot rename " + source.windows + " to";
  // Never over a file that stands there; across volumes a copy, flushed,
  // then the source's removal.
  const unsigned long error = RetryWhileBusy([&] {
    return ::MoveFileExW(source.wide.c_str(), target.wide.c_str(),
                         MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
  });
  if (error == 0) return;
  if (IsMissingCode(error) && !StatusAt(source).exists) {
    throw WindowsError("cannot rename", source.windows, error);
  }
  throw WindowsError(operation, target.windows, error);
}

void HostPlatform::Delete(const std::string& path) {
  const WidePath file = paths_.Resolve(path);
  const DWORD attributes = ::GetFileAttributesW(file.wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    throw WindowsError("cannot delete", file.windows, ::GetLastError());
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw Error("cannot delete", file.windows, "is a folder, not a file");
  }
  const unsigned long error =
      RetryWhileBusy([&] { return ::DeleteFileW(file.wide.c_str()) != 0; });
  if (error != 0) throw WindowsError("cannot delete", file.windows, error);
}

void HostPlatform::SyncFolder(const std::string& path) {
  // NTFS journals the names of a folder; a folder cannot be flushed.
  paths_.Resolve(path);
}

std::vector<std::string> HostPlatform::ListFolder(const std::string& path) {
  const WidePath folder = paths_.Resolve(path);
  std::wstring pattern = folder.full;
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern = CallForm(pattern + L"*");
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};  // an empty drive's root
    throw WindowsError("cannot list", folder.windows, error);
  }
  std::vector<std::string> names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(TextFromWide(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

void HostPlatform::CreateFolder(const std::string& path) {
  const WidePath folder = paths_.Resolve(path);
  std::vector<std::wstring> missing;
  std::wstring current = folder.full;
  while (!current.empty() && current.back() == L'\\') current.pop_back();
  // Up to the first folder that stands, then down again creating each.
  for (;;) {
    const DWORD attributes = ::GetFileAttributesW(CallForm(current).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw Error("cannot create the folder", paths_.ToWindows(current),
                    "a file stands there");
      }
      break;
    }
    missing.push_back(current);
    const std::size_t separator = current.rfind(L'\\');
    if (separator == std::wstring::npos || separator < 3) break;
    current = current.substr(0, separator);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!::CreateDirectoryW(CallForm(*it).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      throw WindowsError("cannot create the folder", paths_.ToWindows(*it),
                         ::GetLastError());
    }
  }
}

std::unique_ptr<OpenFile> HostPlatform::OpenLocked(const std::string& path,
                                                   LockMode mode, bool create) {
  // A rename may put another file at the path while this one waits for the
  // lock: under the lock the path is looked at again.
  constexpr int kAttempts = 100;
  for (int attempt = 1;; ++attempt) {
    if (!create && !paths_.ResolveToLook(path)) return nullptr;
    const WidePath file = paths_.Resolve(path);
    if (mode == LockMode::kExclusive || create) {
      RefuseLockFileName(file);
      RefuseLinkUnlessFollowed(file);
    }
    // Never DELETE access: another program that opens the file without
    // sharing deletion (most do: the C library's fopen) could not open it
    // while this handle holds it.
    const DWORD access = mode == LockMode::kExclusive
                             ? GENERIC_READ | GENERIC_WRITE
                             : GENERIC_READ;
    unsigned long error = 0;
    Handle handle =
        OpenHandle(file, access, create ? OPEN_ALWAYS : OPEN_EXISTING, &error);
    if (!handle.valid()) {
      if (!create && IsMissingCode(error)) return nullptr;
      if (error == ERROR_DIRECTORY) {
        throw Error("cannot open", file.windows, "is a folder, not a file");
      }
      throw WindowsError("cannot open", file.windows, error);
    }
    const FileStatus status = StatusOfHandle(handle.get(), file.windows);
    if (status.is_directory || status.is_special) {
      throw Error("cannot open", file.windows, "is not a regular file");
    }
    const FileId id{static_cast<std::uint32_t>(status.identity.device),
                    status.identity.inode};
    if (held_locks_.Holds(id)) {
      return std::make_unique<HostOpenFile>(std::move(handle), file, id,
                                            nullptr);
    }
    LockUntilDeadline(handle.get(), mode, file.windows);
    const FileStatus now = StatusAt(file);
    const bool still = now.exists && now.identity.SameFile(status.identity);
    if (!still && attempt < kAttempts) continue;
    return std::make_unique<HostOpenFile>(std::move(handle), file, id,
                                          &held_locks_);
  }
}

std::unique_ptr<OpenFile> HostPlatform::CreateBeside(OpenFile& beside,
                                                     const std::string& name) {
  HostOpenFile& host = HostFileOf(beside);
  const WidePath file =
      HostPaths::Beside(WidePath{host.path(), host.full(), host.wide()}, name);
  // Deletion too: the replacement is renamed by its own handle.
  Handle handle =
      OpenOrThrow(file, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_ALWAYS);
  const FileId id = FileIdOf(handle.get(), file.windows);
  LockUntilDeadline(handle.get(), LockMode::kExclusive, file.windows);
  return std::make_unique<HostOpenFile>(std::move(handle), file, id,
                                        &held_locks_);
}

void HostPlatform::DeleteBeside(OpenFile& beside, const std::string& name) {
  HostOpenFile& host = HostFileOf(beside);
  const WidePath file =
      HostPaths::Beside(WidePath{host.path(), host.full(), host.wide()}, name);
  const unsigned long error =
      RetryWhileBusy([&] { return ::DeleteFileW(file.wide.c_str()) != 0; });
  if (error != 0 && !IsMissingCode(error)) {
    throw WindowsError("cannot delete", file.windows, error);
  }
}

void HostPlatform::Replace(OpenFile& target, OpenFile& replacement) {
  HostOpenFile& old_file = HostFileOf(target);
  HostOpenFile& new_file = HostFileOf(replacement);
  const std::string operation = "cannot replace";
  const WidePath at{old_file.path(), old_file.full(), old_file.wide()};
  // Windows 10 and later: one rename that replaces the file even while
  // handles (the writer's, readers') hold it, which keep the old file.
  constexpr DWORD kReplaceIfExists = 0x1;
  constexpr DWORD kPosixSemantics = 0x2;
  HANDLE new_mover = new_file.handle();
  unsigned long error = RetryWhileBusy([&] {
    return RenameHandle(new_mover, at.full, true,
                        kReplaceIfExists | kPosixSemantics);
  });
  if (error == 0) {
    new_file.Moved(at);
    return;
  }
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
      error != ERROR_INVALID_FUNCTION) {
    throw WindowsError(operation, at.windows, error);
  }
  // Without it (older systems, some shares, Wine) a file held open cannot be
  // replaced, and the old file is ours, locked. It is renamed aside while
  // its lock still holds and then the new one takes the free path, so a
  // writer that waits for the old file's lock finds another file at the
  // path once it has it, and opens that. For the moment between the two
  // renames no file stands at the path.
  const WidePath aside = HostPaths::Beside(
      at, "DSP." + old_file.name() + "." +
              std::to_string(::GetCurrentProcessId()) + ".OLD");
  Handle old_mover = MoverOf(old_file, operation);
  error = RetryWhileBusy(
      [&] { return RenameHandle(old_mover.get(), aside.full, true); });
  if (error != 0) throw WindowsError(operation, at.windows, error);
  error =
      RetryWhileBusy([&] { return RenameHandle(new_mover, at.full, false); });
  if (error != 0) {
    // Put the old file back where it was.
    RenameHandle(old_mover.get(), at.full, false);
    throw WindowsError(operation, at.windows, error);
  }
  new_file.Moved(at);
  old_file.Moved(aside);
  // Gone once its last handle (the writer's) closes.
  FILE_DISPOSITION_INFO gone = {TRUE};
  ::SetFileInformationByHandle(old_mover.get(), FileDispositionInfo, &gone,
                               sizeof gone);
}

std::unique_ptr<OpenFile> HostPlatform::LinkOrCopy(OpenFile& file,
                                                   const std::string& to) {
  HostOpenFile& host = HostFileOf(file);
  const WidePath target = paths_.Resolve(to);
  RefuseLockFileName(target);
  if (StatusAt(target).exists) {
    throw WindowsError("cannot link " + host.path() + " to", target.windows,
                       ERROR_ALREADY_EXISTS);
  }
  if (::CreateHardLinkW(target.wide.c_str(), host.wide().c_str(), nullptr)) {
    return nullptr;
  }
  const DWORD refused = ::GetLastError();
  if (refused == ERROR_ALREADY_EXISTS || refused == ERROR_FILE_EXISTS) {
    throw WindowsError("cannot link " + host.path() + " to", target.windows,
                       refused);
  }
  // A file system without links: a copy, made new, open and locked.
  Handle handle = OpenOrThrow(target, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  const FileId id = FileIdOf(handle.get(), target.windows);
  LockUntilDeadline(handle.get(), LockMode::kExclusive, target.windows);
  auto copy = std::make_unique<HostOpenFile>(std::move(handle), target, id,
                                             &held_locks_);
  constexpr std::int64_t kChunk = 1 << 20;
  for (std::int64_t offset = 0;; offset += kChunk) {
    const std::string chunk = host.Read(offset, kChunk);
    if (chunk.empty()) break;
    copy->Write(offset, chunk);
  }
  copy->SetModified(host.Status().identity.modified_ns);
  copy->Sync();
  return copy;
}

bool HostPlatform::InUse(const std::string& path) {
  const std::optional<WidePath> file = paths_.ResolveToLook(path);
  if (!file) return false;
  // An exclusive lock meets every other; a file this process may only read
  // is asked with a shared one, which meets a writer's.
  LockMode probe = LockMode::kExclusive;
  Handle handle(::CreateFileW(file->wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                              kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    probe = LockMode::kShared;
    handle = Handle(::CreateFileW(file->wide.c_str(), GENERIC_READ, kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
  }
  if (!handle.valid()) return false;
  if (held_locks_.Holds(FileIdOf(handle.get(), file->windows))) return true;
  if (TryLockByte(handle.get(), probe) != 0) return true;
  UnlockByte(handle.get());
  return false;
}

}  // namespace platform
