// What the record operations read from databank lines and serial keys.
#ifndef KORVAN_DATABANK_RECORD_LINES_H_
#define KORVAN_DATABANK_RECORD_LINES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace databank {

// The parts of a line around its first "=", untrimmed.
struct LineParts {
  std::string_view key;
  std::string_view value;
};

// The key and value parts of a line; nullopt for a line without "=".
std::optional<LineParts> SplitLine(std::string_view line);

// Whether a databank file stands at `path`. A path that is empty or ends in
// "\" names a directory and never holds one.
bool DatabankFileExists(platform::Platform& platform, const std::string& path);

// The key of serial `number` of the list: the base as given and the number
// in decimal ("Item" and 3 give "Item3").
std::string SerialKey(const std::string& base, std::int32_t number);

// The number of the serial that `key` names in the list of `base`, matched
// as keys are (trimmed, case-blind): "item3" gives 3 for the base Item. A key
// that is no serial key of the base ("ItemCount", "Item03", "SubItem3")
// gives nullopt.
std::optional<std::int32_t> SerialNumberOfKey(const std::string& base,
                                              std::string_view key);

}  // namespace databank

#endif  // KORVAN_DATABANK_RECORD_LINES_H_
