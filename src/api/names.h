// What the public API refuses before a write, where the store itself would
// write nothing and say nothing: a caller of a library must hear that its
// write went nowhere.
#ifndef KORVAN_API_NAMES_H_
#define KORVAN_API_NAMES_H_

#include <string>

#include "databank/store.h"

namespace veq::detail {

// Throws Error kBadArgument when `databank` names no file: a blank name, or
// one whose path ends in "\" or "/" (a folder: "C:\", "Saves\").
void CheckWritableName(databank::Store& store, const std::string& databank);
// Throws Error kBadArgument for a key that is empty after trimming.
void CheckKey(const std::string& key);

}  // namespace veq::detail

#endif  // KORVAN_API_NAMES_H_
