// The one wait for a lock of the host platform: bounded, polled, and
// responsive to the program's end while it waits.
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/deadline.h"
#include "platform/host_file_io.h"
#include "platform/host_platform.h"
#include "text/text.h"

namespace platform {

namespace {

// The bound in whole seconds where it is one, for messages ("7 seconds").
std::string BoundText(std::chrono::milliseconds bound) {
  if (bound.count() % 1000 == 0) {
    const long seconds = static_cast<long>(bound.count() / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(bound.count()) + " ms";
}

}  // namespace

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

int HostPlatform::LockUntilDeadline(int fd, LockMode mode,
                                    const std::string& windows) {
  int result = TryLockWhole(fd, mode);
  if (result != EAGAIN) return result;
  // Polled, not a blocking wait cut short by a timer signal: no signal of
  // the program's own can cut it or be taken by it.
  const Deadline deadline(LockWaitBound());
  Backoff backoff;
  while (!deadline.Passed()) {
    if (interaction_ != nullptr && !interaction_->WhileWaiting()) {
      throw WaitGivenUp("cannot lock", windows,
                        "gave up waiting for another program's lock: the "
                        "program is closing");
    }
    std::this_thread::sleep_for(backoff.Next(deadline));
    result = TryLockWhole(fd, mode);
    if (result != EAGAIN) return result;
  }
  throw Error("cannot lock", windows,
              "still locked by " + LockHolder(fd) + " after " +
                  BoundText(deadline.bound()) + "; nothing was read or written")
      .SetBusy();
}

}  // namespace platform
