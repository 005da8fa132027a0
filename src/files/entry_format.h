// The layout of an interface file: entries of a header line and body lines,
// every line ended by CR LF. Pure functions, no I/O.
#ifndef KORVAN_FILES_ENTRY_FORMAT_H_
#define KORVAN_FILES_ENTRY_FORMAT_H_

#include <string>
#include <string_view>
#include <vector>

namespace files {

inline constexpr char kLineEnd[] = "\r\n";
// What every entry header begins with, before its TimeStamp.
inline constexpr char kEntryHeader[] = "--- Entry by ZEF Default on ";

// The lines of a file's content. A line ends at CR LF; a lone CR or LF is
// part of the line's text, so bytes that are not a line end survive a
// rewrite unchanged. A last line without CR LF is a line too; the empty
// content has no lines.
std::vector<std::string_view> SplitLines(std::string_view content);

// Any line whose first three characters are "---" is a header, whatever
// follows them.
bool IsHeaderLine(std::string_view line);

// The header line and the body of one entry, each line ended by CR LF.
std::string EntryBytes(const std::string& time_stamp, const std::string& text);

// The body of the top entry: every line before the second header that is
// not a header itself (lines before the first header included), each
// followed by CR LF.
std::string TopEntryBody(std::string_view content);

// What stays when the top entry is taken: the lines from the second header
// line on, that line included, each followed by CR LF; empty when the
// content holds fewer than two headers.
std::string EntriesAfterTop(std::string_view content);

// The content without the entry a crash tore at its end, which no reader
// takes for an entry (platform/torn_tail.h).
std::string_view WholeEntries(std::string_view content);

// The bodies of every whole entry, top first, as taking them one by one
// gives them.
std::vector<std::string> EntryBodies(std::string_view content);

}  // namespace files

#endif  // KORVAN_FILES_ENTRY_FORMAT_H_
