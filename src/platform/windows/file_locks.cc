/*
 * Takes and drops the one-byte lock at kLockedByte on an open handle, and counts per file how many
 * open files of this process hold it. TryLockByte never waits; a mutex guards the counts, so Add
 * and Remove pair up across threads.
 */
#include "platform/windows/file_locks.h"

#include "platform/windows/windows_api.h"

namespace platform {

namespace {

// Lock and unlock must name the same offset, split into low and high 32 bits: 2^62 gives Offset 0,
// OffsetHigh 0x40000000.
OVERLAPPED LockedByteOverlapped() {
  OVERLAPPED overlapped = {};
  overlapped.Offset = static_cast<DWORD>(kLockedByte & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(kLockedByte >> 32);
  return overlapped;
}

}  // namespace

unsigned long TryLockByte(void* handle, LockMode mode) {
  OVERLAPPED overlapped = LockedByteOverlapped();
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (mode == LockMode::kExclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  if (::LockFileEx(handle, flags, 0, 1, 0, &overlapped)) return 0;
  const DWORD error = ::GetLastError();
  // A lock another handle holds; some redirectors answer the second.
  return error == ERROR_SHARING_VIOLATION ? ERROR_LOCK_VIOLATION : error;
}

void UnlockByte(void* handle) {
  OVERLAPPED overlapped = LockedByteOverlapped();
  ::UnlockFileEx(handle, 0, 1, 0, &overlapped);
}

bool HeldFileLocks::Holds(const FileId& file) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return held_.contains(file);
}

void HeldFileLocks::Add(const FileId& file) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++held_[file];
}

void HeldFileLocks::Remove(const FileId& file) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = held_.find(file);
  // A count, not a set: the entry stays until every Add has its Remove, and a Remove without an
  // Add does nothing.
  if (it != held_.end() && --it->second == 0) held_.erase(it);
}

}  // namespace platform
