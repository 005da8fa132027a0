// The record that line access returns.
#ifndef KORVAN_DATABANK_DATABANK_ENTRY_H_
#define KORVAN_DATABANK_DATABANK_ENTRY_H_

#include <string>

namespace databank {

struct DatabankEntry {
  std::string Key;
  std::string Value;
  bool operator==(const DatabankEntry&) const = default;
};

}  // namespace databank

#endif  // KORVAN_DATABANK_DATABANK_ENTRY_H_
