// The source line that names the computer an entry comes from.
#include "files/entry_format.h"
#include "files/interface_files.h"
#include "text/text.h"

namespace files {

namespace {

constexpr char kSourceLine[] = "SET SOURCE = ";
constexpr char kSourceMarker[] = "SET SOURCE";
constexpr char kNoAddress[] = "0.0.0.0";

// Drops one CR LF at the start, then one at the end.
std::string DropOuterLineEnds(std::string s) {
  if (s.starts_with(kLineEnd)) s.erase(0, 2);
  if (s.ends_with(kLineEnd)) s.erase(s.size() - 2);
  return s;
}

}  // namespace

std::string InterfaceFiles::AddSourceLine(std::string& address,
                                          const std::string& text) {
  if (text::Trim(text).empty()) return "";
  const std::string trimmed = text::Trim(address);
  if (trimmed.empty() || trimmed == kNoAddress) address = local_id_();
  return kSourceLine + address + kLineEnd + text;
}

SourcedText InterfaceFiles::SplitSourceLine(const std::string& text) {
  if (text::UpperCase(text.substr(0, 10)) != kSourceMarker) {
    return {local_id_(), text};
  }
  // Only the first line names the source, so an "=" further down or a text
  // of one line cannot make the split fail.
  const std::size_t line_end = text.find(kLineEnd);
  const std::string first_line = text.substr(0, line_end);
  const std::size_t equals = first_line.find('=');
  SourcedText result;
  result.Source = text::Trim(
      equals == std::string::npos ? first_line : first_line.substr(equals + 1));
  if (line_end != std::string::npos) {
    result.Text = DropOuterLineEnds(text::Trim(text.substr(line_end + 2)));
  }
  return result;
}

std::string InterfaceFiles::TrimLineBreaks(const std::string& text) {
  return text::Trim(DropOuterLineEnds(text));
}

}  // namespace files
