// A parsed copy of a databank file: its lines with their byte positions,
// valid only while the file's strong identity is unchanged.
//
// How bytes become lines: a line ends at LF, and a CR right before that LF
// (or right before the end of the file) belongs to the line end, not to the
// text. So CR LF, a lone LF and a missing final line end all read as line
// ends, a CR anywhere else is part of the text, and every line's `begin` is
// the byte position at which it really starts, whatever ended the line
// before it. NUL and bytes 0x80-0xFF are text like any other byte.
#ifndef KORVAN_DATABANK_PARSED_FILE_H_
#define KORVAN_DATABANK_PARSED_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace databank {

struct ParsedLine {
  std::int64_t begin = 1;  // byte position of the line's first byte, from 1
  std::string text;        // without its line end
  // Position of the first "=" in `text`, from 1; 0 when the line has none.
  std::size_t equals = 0;
};

struct ParsedFile {
  platform::FileIdentity identity;
  std::vector<ParsedLine> lines;
  // The first line of each key (the text before the first "=", trimmed and
  // upper-cased), as an index into `lines`.
  std::unordered_map<std::string, std::size_t> first_line_of_key;

  // The first line whose key, trimmed and upper-cased, is `upper_key`;
  // nullptr when no line has that key.
  const ParsedLine* FindKey(const std::string& upper_key) const;
};

// Splits a file's bytes into lines by the rule above.
std::vector<ParsedLine> SplitDatabankLines(std::string_view bytes);
// The lines of `bytes` with their key index.
std::shared_ptr<ParsedFile> ParseDatabank(std::string_view bytes,
                                          const platform::FileIdentity& id);

// Keeps the parsed copies of the most recently read files, by resolved path.
class ParsedFileCache {
 public:
  // The copy kept for `path` when it was made from the file `identity`
  // names; nullptr otherwise.
  std::shared_ptr<const ParsedFile> Find(
      const std::string& path, const platform::FileIdentity& identity);
  // Keeps `copy` for `path`, dropping the least recently used copy when full.
  void Keep(const std::string& path, std::shared_ptr<const ParsedFile> copy);
  void ForgetAll() { copies_.clear(); }

 private:
  static constexpr std::size_t kCopies = 4;
  // Most recently used last.
  std::vector<std::pair<std::string, std::shared_ptr<const ParsedFile>>>
      copies_;
};

}  // namespace databank

#endif  // KORVAN_DATABANK_PARSED_FILE_H_
