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

namespace detail {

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
    throw Error(Code::kFile, error.what(), error.path());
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
