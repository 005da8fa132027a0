// Calls that an SMB server refuses for a moment while another client holds
// the file open ("Device or resource busy"), tried again within the bound.
#ifndef KORVAN_PLATFORM_BUSY_RETRY_H_
#define KORVAN_PLATFORM_BUSY_RETRY_H_

#include <chrono>
#include <functional>
#include <string>

#include "platform/error.h"

namespace platform {

// Runs `call` (0 on success, else an error number) until it succeeds, fails
// otherwise than busy (EBUSY, ETXTBSY), or has been busy for `bound`, with
// growing sleeps in between. The result of the last call.
int RetryWhileBusy(const std::function<int()>& call,
                   std::chrono::milliseconds bound);

// The error of a call that RetryWhileBusy gave up on: for a busy file it
// says that another program holds it open, else as ErrnoError.
Error BusyOrErrnoError(const std::string& operation, const std::string& path,
                       int error_number);

}  // namespace platform

#endif  // KORVAN_PLATFORM_BUSY_RETRY_H_
