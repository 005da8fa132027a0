// Appends that a crash leaves whole or absent.
#include "platform/whole_append.h"

#include <vector>

#include "platform/error.h"

namespace platform {

bool CrossesBlocks(std::int64_t offset, const std::string& bytes) {
  if (bytes.empty()) return false;
  const auto last = offset + static_cast<std::int64_t>(bytes.size()) - 1;
  return offset / kSectorBytes != last / kSectorBytes;
}

void AppendWhole(OpenFile& file, const std::string& bytes, Records records) {
  const std::int64_t length = file.Status().length;
  AppendWhole(file, bytes, records, length, CheckTail(file, length, records));
}

void AppendWhole(OpenFile& file, const std::string& bytes, Records records,
                 std::int64_t length, const TailCheck& tail) {
  if (tail.torn_from < length) {
    file.Truncate(tail.torn_from);
    length = tail.torn_from;
  } else if (tail.open_line) {
    const std::string line_end = tail.open_line_ends_in_cr ? "\n" : "\r\n";
    file.Append(line_end);
    file.Sync();
    length += static_cast<std::int64_t>(line_end.size());
  }
  if (bytes.empty()) return;
  if (records != Records::kEntries || !CrossesBlocks(length, bytes)) {
    file.Append(bytes);
    return;
  }
  // The first byte of every entry that begins in `bytes`.
  std::vector<std::size_t> starts;
  for (std::size_t line = 0; line < bytes.size();) {
    const std::size_t end = bytes.find('\n', line);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (line == 0 ||
        BeginsRecord(std::string_view(bytes).substr(line, next - line),
                     records)) {
      starts.push_back(line);
    }
    line = next;
  }
  std::string marked = bytes;
  for (std::size_t start : starts) marked[start] = '\0';
  file.Append(marked);
  try {
    file.Sync();
    for (std::size_t i = 0; i < starts.size(); ++i) {
      // The first entry first: a crash between two of these writes leaves
      // the entries before it whole and the torn ones after it, never the
      // reverse.
      if (i > 0) file.Sync();
      file.Write(length + static_cast<std::int64_t>(starts[i]),
                 bytes.substr(starts[i], 1));
    }
  } catch (const Error&) {
    // A write that failed (a full disk, an I/O error) leaves the file as it
    // was: the marked entries go again. Should that fail too, they stay
    // marked as torn, which no reader takes for entries.
    try {
      file.Truncate(length);
    } catch (const Error&) {
      // The first failure is the one to report.
    }
    throw;
  }
}

void AppendToFile(Platform& platform, const std::string& path,
                  const std::string& bytes, Records records) {
  std::unique_ptr<OpenFile> file =
      platform.OpenLocked(path, LockMode::kExclusive, /*create=*/true);
  AppendWhole(*file, bytes, records);
}

}  // namespace platform
