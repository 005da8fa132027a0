// How a databank line splits into key and value, and the number after the
// letters of a text.
#include <string>

#include "databank/store.h"
#include "text/text.h"

namespace databank {

std::string Store::KeyOfLine(std::string_view line) {
  return text::Trim(line.substr(0, line.find('=')));
}

std::string Store::ValueOfLine(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return text::Trim(line);
  return text::Trim(line.substr(equals + 1));
}

std::int32_t Store::NumberAfterLetters(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         static_cast<unsigned char>(text[start]) >= 'A') {
    ++start;
  }
  if (start == text.size()) return 0;
  // The platform's common leading-number reading, "&H" and "&O" included.
  return text::RoundToInt32(text::LeadingNumber(text.substr(start)));
}

}  // namespace databank
