// The C API's read-modify-write: veq_update and the values its function
// reads and changes.
#include <string>

#include "api/c_support.h"

// A C handle that only points at the Values of a running update. veq_update builds it on the stack
// for one call of the function, so the pointer is valid only until that function returns.
struct veq_values {
  veq::Store::Values* values;
};

namespace {

using veq::c_api::Call;
using veq::c_api::Text;
using veq::c_api::TextOut;

// A null handle and a handle whose pointer is null both give kBadHandle.
veq::Store::Values& ValuesOf(veq_values* values) {
  if (values == nullptr || values->values == nullptr) {
    throw veq::Error(veq::Code::kBadHandle, "the values handle is null");
  }
  return *values->values;
}

// The function of an update gave up with a code other than VEQ_OK.
struct Abandoned {
  // Carries the function's code out through Store::Update as an exception, so veq_update can tell
  // the function giving up apart from a failure of Update itself.
  veq_code code;
};

}  // namespace

extern "C" {

veq_code veq_update(veq_program* program, const char* databank,
                    size_t databank_length, veq_update_function change,
                    void* context) {
  return Call(__func__, [&] {
    veq::Program& p = veq::c_api::ProgramOf(program);
    const std::string name = Text(databank, databank_length, "databank name");
    // This is checked after the databank name, so when the name is bad and the function is null,
    // the name is what gets reported.
    if (change == nullptr) {
      throw veq::Error(veq::Code::kBadArgument, "the update function is null");
    }
    try {
      p.store().Update(name, [&](veq::Store::Values& values) {
        veq_values handle{&values};
        const veq_code code = change(&handle, context);
        if (code != VEQ_OK) throw Abandoned{code};
      });
    } catch (const Abandoned& abandoned) {
      // A message of a call the function made says why it gave up.
      std::string message = std::string("the update function gave \"") +
                            veq_code_text(abandoned.code) +
                            "\"; nothing was written";
      // Each veq_ call the function makes clears this thread's message and may set a new one, so
      // this holds the message of the function's last call. If that call succeeded, the message is
      // empty and nothing is appended.
      if (!veq::c_api::LastMessage().empty()) {
        message += " (" + veq::c_api::LastMessage() + ")";
      }
      throw veq::Error(static_cast<veq::Code>(abandoned.code), message);
    }
  });
}

veq_code veq_values_query(veq_values* values, const char* key,
                          size_t key_length, char** value,
                          size_t* value_length) {
  return Call(__func__, [&] {
    veq::Store::Values& held = ValuesOf(values);
    TextOut out(value, value_length, "the value");
    out.Give(held.Query(Text(key, key_length, "key")));
  });
}

veq_code veq_values_set(veq_values* values, const char* key, size_t key_length,
                        const char* value, size_t value_length) {
  return Call(__func__, [&] {
    ValuesOf(values).Set(Text(key, key_length, "key"),
                         Text(value, value_length, "value"));
  });
}

veq_code veq_values_remove(veq_values* values, const char* key,
                           size_t key_length) {
  return Call(__func__,
              [&] { ValuesOf(values).Remove(Text(key, key_length, "key")); });
}

}  // extern "C"
