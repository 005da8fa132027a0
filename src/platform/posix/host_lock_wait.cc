// The one wait for a lock of the host platform: bounded, polled, and
// responsive to the program's end while it waits.
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/deadline.h"
#include "platform/lock_file.h"
#include "platform/posix/host_file_io.h"
#include "platform/posix/host_platform.h"
#include "text/text.h"

namespace platform {

std::chrono::milliseconds HostPlatform::LockWaitBound() {
  if (lock_wait_) return *lock_wait_;
  const std::string text = text::Trim(GetEnvironment("VEQ_LOCK_WAIT"));
  if (!text.empty()) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Up to a day; anything else (a word, a negative number) is no setting.
    if (end != nullptr && *end == '\0' && seconds >= 0 && seconds <= 86400) {
      return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
  }
  return kDefaultLockWait;
}

void HostPlatform::BetweenAttempts(const std::string& windows) {
  if (interaction_ != nullptr && !interaction_->WhileWaiting()) {
    throw WaitGivenUp("cannot lock", windows,
                      "gave up waiting for another program's lock: the "
                      "program is closing");
  }
  // A waiter that holds a lock file already keeps it fresh.
  LockFile::RefreshHeld();
}

int HostPlatform::LockUntilDeadline(int fd, LockMode mode,
                                    const std::string& windows,
                                    const Deadline* shared) {
  int result = TryLockWhole(fd, mode);
  if (result != EAGAIN) return result;
  // Polled, not a blocking wait cut short by a timer signal: no signal of
  // the program's own can cut it or be taken by it. After a lock file the
  // wait ends at the deadline that one began.
  const Deadline own(shared != nullptr ? shared->bound() : LockWaitBound());
  const Deadline& deadline = shared != nullptr ? *shared : own;
  Backoff backoff;
  while (!deadline.Passed()) {
    BetweenAttempts(windows);
    std::this_thread::sleep_for(backoff.Next(deadline));
    result = TryLockWhole(fd, mode);
    if (result != EAGAIN) return result;
  }
  throw Error("cannot lock", windows,
              "still locked by " + LockHolder(fd) + " after " +
                  BoundText(deadline.bound()) + "; nothing was read or written")
      .SetBusy();
}

std::unique_ptr<LockFile> HostPlatform::LockFileUntilDeadline(
    LockFileClaim& claim, const Deadline& deadline) {
  return WaitForLockFile(claim, deadline,
                         [&] { BetweenAttempts(claim.windows()); });
}

}  // namespace platform
