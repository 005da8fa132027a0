// The names a write of the public API refuses.
#include "api/names.h"

#include "text/text.h"
#include "veq/error.h"

namespace veq::detail {

// The name is resolved through the store before checking, so the refusal is judged on the path the
// store would write, not on the name as typed.
void CheckWritableName(databank::Store& store, const std::string& databank) {
  if (text::Trim(databank).empty()) {
    throw Error(Code::kBadArgument, "the databank name is blank");
  }
  const std::string path = store.ResolveDatabankPath(databank);
  if (path.empty() || path.back() == '\\' || path.back() == '/') {
    throw Error(
        Code::kBadArgument,
        "the databank name [" + databank + "] names a folder, not a databank",
        path);
  }
}

void CheckKey(const std::string& key) {
  // Trimming first means a key of only spaces, such as "  ", is refused like an empty one.
  if (text::Trim(key).empty()) {
    throw Error(Code::kBadArgument, "the key is blank");
  }
}

}  // namespace veq::detail
