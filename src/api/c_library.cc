// The C API's library functions, options and programs.
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/c_support.h"

namespace veq::c_api {
namespace {

// Each thread keeps its own message, so veq_error_message on one thread never shows another
// thread's failure.
thread_local std::string last_message;

}  // namespace

void ClearError() noexcept { last_message.clear(); }

// The message is the function name, a colon and the text: Fail("veq_open", code, "x") leaves
// "veq_open: x".
veq_code Fail(const char* function, Code code, const char* message) noexcept {
  try {
    last_message = std::string(function) + ": " + message;
  } catch (...) {
    // Out of memory for the message: the code still tells.
    last_message.clear();
  }
  return static_cast<veq_code>(code);
}

const std::string& LastMessage() noexcept { return last_message; }

// Both handle accessors turn a null handle into an Error with kBadHandle instead of dereferencing
// it.
veq::Program& ProgramOf(veq_program* program) {
  if (program == nullptr) {
    throw Error(Code::kBadHandle, "the program handle is null");
  }
  return program->program;
}

veq_options& OptionsOf(veq_options* options) {
  if (options == nullptr) {
    throw Error(Code::kBadHandle, "the options handle is null");
  }
  return *options;
}

// 86400000 ms is 24 hours; a longer wait is refused with kBadArgument before any caller stores it.
std::chrono::milliseconds LockWait(int32_t milliseconds) {
  if (milliseconds > 86400000) {
    throw Error(Code::kBadArgument, "a lock wait of " +
                                        std::to_string(milliseconds) +
                                        " ms is longer than a day");
  }
  return std::chrono::milliseconds(milliseconds);
}

// Copies exactly length bytes, so the text need not end in NUL; a null pointer is accepted only
// with length 0, and then gives empty text.
std::string Text(const char* text, std::size_t length, const char* what) {
  if (text == nullptr) {
    if (length == 0) return {};
    throw Error(Code::kBadArgument, std::string("the ") + what +
                                        " is a null pointer with length " +
                                        std::to_string(length));
  }
  // Checked before the copy, so an oversized length yields kBadArgument rather than the string
  // constructor's own exception.
  if (length > std::string().max_size()) {
    throw Error(Code::kBadArgument, std::string("the ") + what +
                                        " has a length of " +
                                        std::to_string(length) +
                                        " bytes, more than any text holds");
  }
  std::string bytes(text, length);
  if (bytes.find('\0') != std::string::npos) {
    throw Error(Code::kBadArgument,
                std::string("the ") + what + " holds a NUL byte");
  }
  return bytes;
}

// Both outputs are reset at construction, so if the work that follows throws, the caller is left
// with null and 0 and has nothing to free.
TextOut::TextOut(char** text, std::size_t* length, const char* what)
    : text_(text), length_(length) {
  if (text == nullptr || length == nullptr) {
    throw Error(Code::kBadArgument,
                std::string("the pointers for ") + what + " must not be null");
  }
  *text_ = nullptr;
  *length_ = 0;
}

// Allocates with malloc so that veq_free, which calls std::free, releases the copy; one extra byte
// holds a terminating NUL that the length does not count.
void TextOut::Give(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  // The outputs are assigned only after the copy is complete, so a failed allocation leaves them
  // as the constructor set them.
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  *text_ = copy;
  *length_ = text.size();
}

}  // namespace veq::c_api

// With no options the program gets default Options and its lock wait is left untouched; otherwise
// the options' lock wait is applied as well.
veq_program::veq_program(const veq_options* options)
    : program(options == nullptr ? veq::Options{} : options->options) {
  if (options != nullptr) program.SetLockWait(options->lock_wait);
}

using veq::c_api::Call;
using veq::c_api::OptionsOf;
using veq::c_api::ProgramOf;
using veq::c_api::Text;
using veq::c_api::TextOut;

extern "C" {

const char* veq_version(void) { return veq::Version(); }

int veq_version_number(void) { return veq::VersionNumber(); }

const char* veq_code_text(int code) {
  return veq::CodeText(static_cast<veq::Code>(code));
}

// length may be null; the returned pointer reads this thread's message and is good only until that
// thread's next Fail or ClearError.
const char* veq_error_message(size_t* length) {
  const std::string& message = veq::c_api::LastMessage();
  if (length != nullptr) *length = message.size();
  return message.c_str();
}

// Releases texts handed out by TextOut::Give; std::free does nothing with a null pointer.
void veq_free(void* text) { std::free(text); }

veq_code veq_options_create(veq_options** options) {
  return Call(__func__, [&] {
    // The output is set to null first, so a throwing new leaves the caller with null rather than a
    // stale pointer.
    veq::c_api::Out(options, "the options") = nullptr;
    *options = new veq_options();
  });
}

void veq_options_destroy(veq_options* options) { delete options; }

veq_code veq_options_set_drives_folder(veq_options* options, const char* folder,
                                       size_t length) {
  return Call(__func__, [&] {
    OptionsOf(options).options.drives_folder =
        Text(folder, length, "drives folder");
  });
}

veq_code veq_options_set_program_directory(veq_options* options,
                                           const char* folder, size_t length) {
  return Call(__func__, [&] {
    OptionsOf(options).options.program_directory =
        Text(folder, length, "program directory");
  });
}

veq_code veq_options_set_register_executable_folder(veq_options* options,
                                                    int on) {
  return Call(__func__, [&] {
    // Any nonzero int counts as on.
    OptionsOf(options).options.register_executable_folder = on != 0;
  });
}

veq_code veq_options_set_no_caching(veq_options* options, int on) {
  return Call(__func__,
              [&] { OptionsOf(options).options.no_caching = on != 0; });
}

veq_code veq_options_set_lock_wait(veq_options* options, int32_t milliseconds) {
  return Call(__func__, [&] {
    // The wait is only stored here; veq_program's constructor applies it when veq_open is given
    // these options.
    veq_options& held = OptionsOf(options);
    held.lock_wait = veq::c_api::LockWait(milliseconds);
  });
}

veq_code veq_open(const veq_options* options, veq_program** program) {
  return Call(__func__, [&] {
    veq::c_api::Out(program, "the program") = nullptr;
    *program = new veq_program(options);
  });
}

void veq_close(veq_program* program) { delete program; }

veq_code veq_set_lock_wait(veq_program* program, int32_t milliseconds) {
  return Call(__func__, [&] {
    // LockWait is checked before SetLockWait runs, so a refused value leaves the program's wait
    // unchanged.
    veq::Program& p = ProgramOf(program);
    p.SetLockWait(veq::c_api::LockWait(milliseconds));
  });
}

veq_code veq_set_write_through_links(veq_program* program, int follow) {
  return Call(__func__,
              [&] { ProgramOf(program).SetWriteThroughLinks(follow != 0); });
}

veq_code veq_drives_folder(veq_program* program, char** folder,
                           size_t* folder_length) {
  return Call(__func__, [&] {
    // ProgramOf runs before TextOut, so a null handle fails before the output pointers are
    // touched.
    veq::Program& p = ProgramOf(program);
    TextOut out(folder, folder_length, "the folder");
    out.Give(p.DrivesFolder());
  });
}

veq_code veq_host_path(veq_program* program, const char* windows_path,
                       size_t length, char** host_path,
                       size_t* host_path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(host_path, host_path_length, "the host path");
    // The Windows path is checked by Text after the outputs are reset; the returned host path must
    // be released with veq_free.
    out.Give(p.HostPath(Text(windows_path, length, "Windows path")));
  });
}

veq_code veq_windows_path(veq_program* program, const char* host_path,
                          size_t length, char** windows_path,
                          size_t* windows_path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(windows_path, windows_path_length, "the Windows path");
    out.Give(p.WindowsPath(Text(host_path, length, "host path")));
  });
}

}  // extern "C"
