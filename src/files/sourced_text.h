// The record that SplitSourceLine returns: a sender's address and the text.
#ifndef KORVAN_FILES_SOURCED_TEXT_H_
#define KORVAN_FILES_SOURCED_TEXT_H_

#include <string>

namespace files {

struct SourcedText {
  std::string Source;
  std::string Text;
  bool operator==(const SourcedText&) const = default;
};

}  // namespace files

#endif  // KORVAN_FILES_SOURCED_TEXT_H_
