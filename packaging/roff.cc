// Escaping for roff.
#include "packaging/roff.h"

namespace packaging {

std::string Roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    // line_start is true at the start and after each newline; \& is zero-width and keeps roff from
    // reading a leading . or ' as a request.
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

}  // namespace packaging
