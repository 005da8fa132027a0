// The C API's library functions, options and programs.
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/c_support.h"

namespace veq::c_api {
namespace {

thread_local std::string last_message;

}  // namespace

void ClearError() noexcept { last_message.clear(); }

int Fail(const char* function, Code code, const char* message) noexcept {
  try {
    last_message = std::string(function) + ": " + message;
  } catch (...) {
    // Out of memory for the message: the code still tells.
    last_message.clear();
  }
  return static_cast<int>(code);
}

veq::Program& ProgramOf(veq_program* program) {
  if (program == nullptr) {
    throw Error(Code::kBadHandle, "the program handle is null");
  }
  return program->program;
}

veq::Options& OptionsOf(veq_options* options) {
  if (options == nullptr) {
    throw Error(Code::kBadHandle, "the options handle is null");
  }
  return options->options;
}

std::string Text(const char* text, std::size_t length, const char* what) {
  if (text == nullptr) {
    if (length == 0) return {};
    throw Error(Code::kBadArgument, std::string("the ") + what +
                                        " is a null pointer with length " +
                                        std::to_string(length));
  }
  std::string bytes(text, length);
  if (bytes.find('\0') != std::string::npos) {
    throw Error(Code::kBadArgument,
                std::string("the ") + what + " holds a NUL byte");
  }
  return bytes;
}

TextOut::TextOut(char** text, std::size_t* length, const char* what)
    : text_(text), length_(length) {
  if (text == nullptr || length == nullptr) {
    throw Error(Code::kBadArgument,
                std::string("the pointers for ") + what + " must not be null");
  }
  *text_ = nullptr;
  *length_ = 0;
}

void TextOut::Give(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  *text_ = copy;
  *length_ = text.size();
}

}  // namespace veq::c_api

using veq::c_api::Call;
using veq::c_api::OptionsOf;
using veq::c_api::Text;

extern "C" {

const char* veq_version(void) { return veq::Version(); }

const char* veq_error_message(size_t* length) {
  if (length != nullptr) *length = veq::c_api::last_message.size();
  return veq::c_api::last_message.c_str();
}

void veq_free(void* text) { std::free(text); }

int veq_options_create(veq_options** options) {
  return Call(__func__, [&] {
    veq::c_api::Out(options, "the options") = nullptr;
    *options = new veq_options();
  });
}

void veq_options_destroy(veq_options* options) { delete options; }

int veq_options_set_drives_folder(veq_options* options, const char* folder,
                                  size_t length) {
  return Call(__func__, [&] {
    OptionsOf(options).drives_folder = Text(folder, length, "drives folder");
  });
}

int veq_options_set_program_directory(veq_options* options, const char* folder,
                                      size_t length) {
  return Call(__func__, [&] {
    OptionsOf(options).program_directory =
        Text(folder, length, "program directory");
  });
}

int veq_options_set_register_executable_folder(veq_options* options, int on) {
  return Call(__func__,
              [&] { OptionsOf(options).register_executable_folder = on != 0; });
}

int veq_options_set_no_caching(veq_options* options, int on) {
  return Call(__func__, [&] { OptionsOf(options).no_caching = on != 0; });
}

int veq_open(const veq_options* options, veq_program** program) {
  return Call(__func__, [&] {
    veq::c_api::Out(program, "the program") = nullptr;
    *program =
        new veq_program(options == nullptr ? veq::Options{} : options->options);
  });
}

void veq_close(veq_program* program) { delete program; }

}  // extern "C"
