// The lines of one version of a databank file, read while a lock keeps
// writers out: from a parsed copy when its entries fit in memory, else by
// scanning the open file in chunks. Either way the answers are those of a
// scan from the first line.
#ifndef KORVAN_DATABANK_DATABANK_LINES_H_
#define KORVAN_DATABANK_DATABANK_LINES_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "databank/line_scan.h"
#include "databank/parsed_file.h"
#include "platform/platform.h"

namespace databank {

// The longest value a read hands over; a longer one is an error naming the
// databank, so that no read ever asks for unbounded memory.
inline constexpr std::int64_t kMaxValueBytes = std::int64_t{64} << 20;

// Where a key's first line stands, and its value.
struct FoundEntry {
  std::int64_t begin = 1;   // byte position of the line, from 1
  std::int64_t length = 0;  // of its text
  std::int64_t equals = 0;  // position of its first "=", from 1
  std::string value;        // trimmed
};

class DatabankLines {
 public:
  // `file` must stay open, and its lock held, while this object is used.
  DatabankLines(platform::OpenFile& file, const platform::FileStatus& status,
                std::shared_ptr<const ParsedFile> copy)
      : file_(file), status_(status), copy_(std::move(copy)) {}

  const platform::FileStatus& status() const { return status_; }
  platform::OpenFile& file() { return file_; }
  // The parsed copy the lines come from; nullptr when they are scanned.
  const std::shared_ptr<const ParsedFile>& copy() const { return copy_; }

  // The first entry line whose key, trimmed and upper-cased, is `upper_key`.
  std::optional<FoundEntry> FindKey(std::string_view upper_key);
  // Visits the entry lines in order until the visit returns false.
  void ForEachEntry(const LineVisitor& visit);
  // Line `number` (from 1) when it is an entry line; nullopt when it holds
  // no "=" or the file has fewer lines. The key and value are trimmed.
  std::optional<std::pair<std::string, std::string>> EntryAtLine(
      std::int64_t number);
  // The number of lines, a last empty line left out.
  std::int64_t CountedLines();
  // The check of the file's tail (platform/torn_tail.h): the lines above
  // leave a torn tail out; a writer cuts it off before it writes.
  platform::TailCheck Tail();
  // The whole value of an entry line, trimmed. A line that the scan gave
  // only in part is read again from the file.
  std::string Value(const ScannedLine& line);
  // The key of an entry line, trimmed; nullopt when it is too long to be
  // any key that is sought.
  static std::optional<std::string_view> Key(const ScannedLine& line);

 private:
  platform::OpenFile& file_;
  platform::FileStatus status_;
  std::shared_ptr<const ParsedFile> copy_;
};

}  // namespace databank

#endif  // KORVAN_DATABANK_DATABANK_LINES_H_
