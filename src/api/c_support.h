// What every function of the C API shares: its handles, the checks of its
// arguments, texts handed out, and the one place where an exception becomes
// a code and this thread's message.
#ifndef KORVAN_API_C_SUPPORT_H_
#define KORVAN_API_C_SUPPORT_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "veq/error.h"
#include "veq/program.h"
#include "veq/veq.h"

struct veq_options {
  veq::Options options;
  // Negative: the default (veq::Program::SetLockWait).
  std::chrono::milliseconds lock_wait{-1};
};

struct veq_program {
  explicit veq_program(const veq_options* options);
  veq::Program program;
  // The views opened by veq_begin_view, the last one on top; they end
  // before the program does.
  std::vector<std::unique_ptr<veq::Store::View>> views;
};

namespace veq::c_api {

// Empties this thread's message: each call starts afresh.
void ClearError() noexcept;
// Records `message` as this thread's, prefixed by the function's name, and
// gives the code of `code`.
veq_code Fail(const char* function, Code code, const char* message) noexcept;
// This thread's message (empty after a call that succeeded).
const std::string& LastMessage() noexcept;

// The program behind a handle; throws Error kBadHandle for null.
veq::Program& ProgramOf(veq_program* program);
veq_options& OptionsOf(veq_options* options);
// A lock wait in milliseconds as the C API takes it: negative for the
// default; throws Error kBadArgument for more than a day.
std::chrono::milliseconds LockWait(int32_t milliseconds);
// A text in as its bytes; throws Error kBadArgument for a null pointer with
// a length, for a length longer than any text can be, and for a NUL byte,
// which no name or value may hold: the host would end a path there, and the
// name would reach another file.
std::string Text(const char* text, std::size_t length, const char* what);
// A value out (a number, a handle): throws Error kBadArgument for a null
// pointer.
template <typename Number>
Number& Out(Number* number, const char* what) {
  if (number == nullptr) {
    throw Error(Code::kBadArgument,
                std::string("the pointer for ") + what + " is null");
  }
  return *number;
}

// A text out: checked when built, filled by Give.
class TextOut {
 public:
  // Throws Error kBadArgument for a null pointer; else stores NULL and 0,
  // what the caller holds when the call fails.
  TextOut(char** text, std::size_t* length, const char* what);
  // Hands out a copy ended by a NUL; throws std::bad_alloc.
  void Give(const std::string& text);

 private:
  char** text_;
  std::size_t* length_;
};

// Runs a C function's work: VEQ_OK, or the code and message of what it
// threw. Nothing leaves it.
template <typename Work>
veq_code Call(const char* function, Work&& work) noexcept {
  ClearError();
  try {
    work();
    return VEQ_OK;
  } catch (const Error& error) {
    return Fail(function, error.code(), error.what());
  } catch (const std::bad_alloc&) {
    return Fail(function, Code::kMemory, "out of memory");
  } catch (const std::exception& error) {
    return Fail(function, Code::kInternal, error.what());
  } catch (...) {
    return Fail(function, Code::kInternal, "an exception of an unknown type");
  }
}

}  // namespace veq::c_api

#endif  // KORVAN_API_C_SUPPORT_H_
