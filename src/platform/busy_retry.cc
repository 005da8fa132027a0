/*
 * Retries calls that fail with EBUSY or ETXTBSY, sleeping longer each time but never past a fixed
 * deadline. When it gives up, the error says another program holds the file open.
 */
#include "platform/busy_retry.h"

#include <cerrno>
#include <string>
#include <thread>

#include "platform/deadline.h"
#include "platform/lock_file.h"

namespace platform {

Error BusyOrErrnoError(const std::string& operation, const std::string& path,
                       int error_number) {
  if (error_number != EBUSY && error_number != ETXTBSY) {
    return ErrnoError(operation, path, error_number);
  }
  return Error(operation, path,
               "busy: another program or computer holds the file open (tried "
               "for " +
                   BoundText(kLockFileStaleAfter) + ")")
      .SetBusy();
}

int RetryWhileBusy(const std::function<int()>& call,
                   std::chrono::milliseconds bound) {
  const Deadline deadline(bound);
  Backoff backoff;
  for (;;) {
    const int error = call();
    // The deadline is checked only after a call, so a zero bound still makes exactly one call.
    if ((error != EBUSY && error != ETXTBSY) || deadline.Passed()) {
      return error;
    }
    LockFile::RefreshHeld();
    // Sleeps 1, 2, 5 ms and so on up to 100 ms, each cut to what remains of the bound.
    std::this_thread::sleep_for(backoff.Next(deadline));
  }
}

}  // namespace platform
