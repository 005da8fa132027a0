// The layout of an interface file.
#include "files/entry_format.h"

#include "platform/torn_tail.h"

namespace files {

// Splits at each CR LF and steps past both of its bytes. A final CR LF yields no empty last line,
// because the loop stops once begin reaches the size. For example, "a\r\nb" gives "a" and "b",
// while "a\r\n" gives only "a".
std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (begin < content.size()) {
    std::size_t end = content.find(kLineEnd, begin);
    if (end == std::string_view::npos) {
      lines.push_back(content.substr(begin));
      break;
    }
    lines.push_back(content.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

bool IsHeaderLine(std::string_view line) { return line.starts_with("---"); }

std::string EntryBytes(const std::string& time_stamp, const std::string& text) {
  return kEntryHeader + time_stamp + kLineEnd + text + kLineEnd;
}

// The first header is skipped and the second ends the scan. If the content has no header at all,
// every line is body.
std::string TopEntryBody(std::string_view content) {
  std::string body;
  int headers = 0;
  for (std::string_view line : SplitLines(content)) {
    if (IsHeaderLine(line)) {
      if (++headers == 2) break;
      continue;
    }
    body.append(line);
    body.append(kLineEnd);
  }
  return body;
}

// Once the count reaches 2 it never falls back, so every later line, headers included, is copied.
// Each copied line gets CR LF, even a last line that had none.
std::string EntriesAfterTop(std::string_view content) {
  std::string rest;
  int headers = 0;
  for (std::string_view line : SplitLines(content)) {
    if (IsHeaderLine(line)) ++headers;
    if (headers < 2) continue;
    rest.append(line);
    rest.append(kLineEnd);
  }
  return rest;
}

std::string_view WholeEntries(std::string_view content) {
  const platform::TailCheck tail =
      platform::CheckTail(content, platform::Records::kEntries);
  return content.substr(0, static_cast<std::size_t>(tail.torn_from));
}

// Each pass drops one entry. The copied second header becomes the next pass's first, so the
// content shrinks until fewer than two headers remain and EntriesAfterTop returns empty. Content
// with no header gives one body.
std::vector<std::string> EntryBodies(std::string_view content) {
  std::vector<std::string> bodies;
  std::string rest(WholeEntries(content));
  while (!rest.empty()) {
    bodies.push_back(TopEntryBody(rest));
    rest = EntriesAfterTop(rest);
  }
  return bodies;
}

}  // namespace files
