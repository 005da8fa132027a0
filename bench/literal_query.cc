// The literal rescan: read from the first line on every lookup.
#include "literal_query.h"

#include <fstream>

#include "text/text.h"

namespace bench {

std::string LiteralQuery(const std::string& host_path, const std::string& key) {
  std::ifstream in(host_path, std::ios::binary);
  const std::string sought = text::TrimUpper(key);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (text::TrimUpper(std::string_view(line).substr(0, equals)) == sought) {
      return text::Trim(std::string_view(line).substr(equals + 1));
    }
  }
  return "";
}

}  // namespace bench
