// Parsing the legend-and-rows text of the demo's sources.
#include "demo/legend_text.h"

#include <stdexcept>

namespace demo {

namespace {

// Splits at '\n' and drops one trailing '\r', so "a\r\nb\n" gives "a" and "b": a final line end
// adds no empty line, while blank lines inside the text stay as empty entries.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

// Reads in two phases: legend lines until "--", then rows; "#" comments are skipped only before
// "--", and a later legend line for a character replaces an earlier one.
LegendText ParseLegendText(std::string_view text, const std::string& name) {
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(name + ": " + why);
  };
  LegendText parsed;
  bool in_rows = false;
  for (std::string_view line : Lines(text)) {
    if (!in_rows) {
      if (line.empty() || line.front() == '#') continue;
      if (line == "--") {
        in_rows = true;
        continue;
      }
      if (line.size() < 3 || line[1] != ' ') {
        fail("a legend line must be a character, a blank and its meaning: \"" +
             std::string(line) + "\"");
      }
      // "G 00ff00" maps 'G' to "00ff00"; the size check ensures a meaning of at least one
      // character.
      parsed.legend[line[0]] = std::string(line.substr(2));
      continue;
    }
    if (line.empty()) continue;
    // The first row sets the width that every later row must match.
    if (!parsed.rows.empty() && line.size() != parsed.rows.front().size()) {
      fail("row " + std::to_string(parsed.rows.size() + 1) + " has " +
           std::to_string(line.size()) + " characters, not " +
           std::to_string(parsed.rows.front().size()));
    }
    for (char c : line) {
      if (parsed.legend.count(c) == 0) {
        fail(std::string("the character '") + c + "' has no legend line");
      }
    }
    parsed.rows.emplace_back(line);
  }
  // Text without "--" never reaches the rows phase, so it fails even when it holds legend lines.
  if (!in_rows) fail("no \"--\" line before the rows");
  if (parsed.rows.empty()) fail("no rows");
  return parsed;
}

}  // namespace demo
