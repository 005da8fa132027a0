// How the facade turns the modules' exceptions into veq::Error: every
// public operation runs its work through Translated, so that no internal
// exception type (whose type information the library does not export)
// leaves the library.
#ifndef KORVAN_API_TRANSLATE_H_
#define KORVAN_API_TRANSLATE_H_

#include <exception>
#include <utility>

#include "veq/error.h"

namespace veq::detail {

// Throws the veq::Error for the exception being handled. Must be called
// inside a catch block.
[[noreturn]] void RethrowAsError();

// Runs `work` and gives its result; any exception it throws comes out as
// veq::Error (std::bad_alloc stays std::bad_alloc).
template <typename Work>
auto Translated(Work&& work) -> decltype(work()) {
  try {
    return std::forward<Work>(work)();
  } catch (...) {
    RethrowAsError();
  }
}

}  // namespace veq::detail

#endif  // KORVAN_API_TRANSLATE_H_
