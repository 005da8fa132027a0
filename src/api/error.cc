// veq::Error and the one place where the modules' exceptions become it.
#include "platform/error.h"

#include <new>
#include <stdexcept>

#include "api/translate.h"
#include "status/errors.h"

namespace veq {

Error::Error(Code code, const std::string& message, const std::string& path)
    : std::runtime_error(message), code_(code), path_(path) {}

Error::~Error() = default;

// Returns a fixed text for each Code. A value outside the enumeration, such as one cast from an
// int a C caller gave, reaches the fallback.
const char* CodeText(Code code) noexcept {
  switch (code) {
    case Code::kOk:
      return "ok";
    case Code::kBadHandle:
      return "bad handle";
    case Code::kBadArgument:
      return "bad argument";
    case Code::kRefused:
      return "refused";
    case Code::kFile:
      return "file error";
    case Code::kNoAnswer:
      return "no answer";
    case Code::kNumber:
      return "number error";
    case Code::kMemory:
      return "out of memory";
    case Code::kInternal:
      return "internal error";
    case Code::kBufferTooShort:
      return "buffer too short";
    case Code::kBusy:
      return "busy";
  }
  return "unknown code";
}

namespace detail {

// Call this only while an exception is being handled: the bare throw rethrows it, and with none
// active the program terminates. Handlers are tried in order, so Error (itself a
// std::runtime_error) and std::bad_alloc come before std::exception in order to pass through
// unchanged. std::overflow_error also comes first, so it becomes kNumber instead of kInternal.
void RethrowAsError() {
  try {
    throw;
  } catch (const Error&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const status::RegistrationFailed& error) {
    throw Error(Code::kNoAnswer, error.what());
  } catch (const status::ProgramDidNotRegister& error) {
    throw Error(Code::kNoAnswer, error.what());
  } catch (const platform::Error& error) {
    // The platform's bounded wait for another program's lock tells busy
    // from every other failure of the host.
    throw Error(error.busy() ? Code::kBusy : Code::kFile, error.what(),
                error.path());
  } catch (const std::overflow_error& error) {
    throw Error(Code::kNumber, error.what());
  } catch (const std::exception& error) {
    throw Error(Code::kInternal, error.what());
  } catch (...) {
    throw Error(Code::kInternal, "an exception of an unknown type");
  }
}

}  // namespace detail
}  // namespace veq
