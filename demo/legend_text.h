// The text form of the demo's pixel art and world map: comment lines that
// begin with "#", legend lines "<character> <meaning>", a line "--", then
// rows of characters, each standing for what its legend line says.
#ifndef KORVAN_DEMO_LEGEND_TEXT_H_
#define KORVAN_DEMO_LEGEND_TEXT_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

struct LegendText {
  std::map<char, std::string> legend;
  std::vector<std::string> rows;
};

// Throws std::runtime_error naming `name` when the text breaks the form:
// a legend line that is not one character, a blank and a meaning; no "--";
// rows of unequal length or none; a row character without a legend line.
LegendText ParseLegendText(std::string_view text, const std::string& name);

}  // namespace demo

#endif  // KORVAN_DEMO_LEGEND_TEXT_H_
