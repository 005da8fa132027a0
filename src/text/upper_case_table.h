// The table of upper cases behind text::UpperCaseCharacter (names.h).
#ifndef KORVAN_TEXT_UPPER_CASE_TABLE_H_
#define KORVAN_TEXT_UPPER_CASE_TABLE_H_

#include <cstddef>
#include <cstdint>

namespace text {

struct UpperCaseRange {
  char32_t first;
  char32_t last;
  std::int32_t stride;  // 1 or 2: every character, or every other one
  std::int32_t delta;   // the upper case is the character plus this
};

// In ascending order of `first`; the ranges do not overlap.
extern const UpperCaseRange kUpperCaseRanges[];
extern const std::size_t kUpperCaseRangeCount;

}  // namespace text

#endif  // KORVAN_TEXT_UPPER_CASE_TABLE_H_
