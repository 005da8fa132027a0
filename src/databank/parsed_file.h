// A parsed copy of a databank file: the text of its entry lines in one
// buffer, each line's place in the file, and an index of each key's first
// line. It describes one version of the file, named by its strong identity.
//
// Lines without "=" are counted but not kept: no lookup ever takes them, so
// a file of many blank lines costs nothing beyond its count. A file whose
// entries would not fit in kMaxCopyBytes gets no copy; its lookups scan the
// file instead (DatabankLines).
#ifndef KORVAN_DATABANK_PARSED_FILE_H_
#define KORVAN_DATABANK_PARSED_FILE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "databank/line_scan.h"
#include "platform/platform.h"

namespace databank {

// What the copies of one store may hold together, texts and tables.
inline constexpr std::int64_t kMaxCopyBytes = std::int64_t{32} << 20;

// An entry line of the copy.
struct CopiedLine {
  std::int64_t begin = 1;    // byte position in the file, from 1
  std::uint32_t text = 0;    // offset of its text in the copy's buffer
  std::uint32_t number = 1;  // line number, from 1
  std::uint32_t length = 0;
  std::uint32_t equals = 0;  // position of the first "=", from 1
  // The key, blanks trimmed: where it starts in the text, and its length.
  std::uint32_t key_start = 0;
  std::uint32_t key_length = 0;
  // No earlier line has its key: a lookup may take it without the index.
  bool first_of_key = true;
};

class ParsedFile {
 public:
  // Reads the file through a splitter; nullptr when its entries do not fit
  // in `max_bytes` or a line is longer than a copy keeps.
  static std::shared_ptr<const ParsedFile> Read(
      platform::OpenFile& file, const platform::FileIdentity& identity,
      std::int64_t max_bytes = kMaxCopyBytes);
  // The same from bytes in memory (tests, small files).
  static std::shared_ptr<const ParsedFile> FromBytes(
      std::string_view bytes, const platform::FileIdentity& identity);

  const platform::FileIdentity& identity() const { return identity_; }
  // The first entry line whose key, trimmed, matches the trimmed `key`
  // without regard to case; nullptr when none.
  const CopiedLine* FindKey(std::string_view key) const;
  const std::vector<CopiedLine>& entries() const { return entries_; }
  // The entry line that begins at byte `begin` (from 1); nullptr when none.
  const CopiedLine* LineAt(std::int64_t begin) const;
  std::string_view Text(const CopiedLine& line) const {
    return std::string_view(buffer_).substr(line.text, line.length);
  }
  // The line in the form a scan gives it.
  ScannedLine AsScanned(const CopiedLine& line) const;
  // The check of the file's tail: where a torn tail begins, and whether the
  // last line lacks its line end.
  const platform::TailCheck& tail() const { return tail_; }
  // All lines of the file, and whether the last one is empty.
  std::int64_t line_count() const { return line_count_; }
  bool last_line_empty() const { return last_line_empty_; }
  // Memory the copy takes.
  std::int64_t bytes() const;
  // The copy of the version that an in-place write of `bytes` into the entry
  // line beginning at byte `begin`, from offset `from` of its text, makes:
  // the keys and every line's place stay. nullptr when no such line holds
  // that room, or when the copy is too large to be worth copying.
  std::shared_ptr<const ParsedFile> Inscribed(
      std::int64_t begin, std::int64_t from, std::string_view bytes,
      const platform::FileIdentity& identity) const;

 private:
  // Adds a line; false when the copy would grow beyond `max_bytes`.
  bool Add(const ScannedLine& line, std::int64_t max_bytes);
  void BuildIndex();
  std::string_view Key(const CopiedLine& line) const;

  platform::FileIdentity identity_;
  std::string buffer_;
  std::vector<CopiedLine> entries_;
  // Open addressing over the keys' hashes; each slot holds the key's hash
  // and an index into entries_ plus 1 (0 when free).
  struct IndexSlot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;
  };
  std::vector<IndexSlot> index_;
  platform::TailCheck tail_;
  std::int64_t line_count_ = 0;
  bool last_line_empty_ = false;
  // The line after the one found last. Readers such as the world load ask
  // for the keys in the order of the file, and the line that follows is
  // then the answer, found without a probe of the index (a cache miss each
  // on a large file). Only a hint: relaxed, any value is safe.
  mutable std::atomic<std::uint32_t> next_guess_{0};
};

// Keeps the parsed copies of the most recently read files, by resolved path,
// within kMaxCopyBytes together.
class ParsedFileCache {
 public:
  // The copy kept for `path` when it was made from the version `identity`
  // names; nullptr otherwise.
  std::shared_ptr<const ParsedFile> Find(
      const std::string& path, const platform::FileIdentity& identity);
  // The same without taking a share of the copy: valid until the cache is
  // next changed.
  const ParsedFile* Peek(const std::string& path,
                         const platform::FileIdentity& identity) const;
  // Keeps `copy` for `path`, dropping the least recently used copies while
  // there are too many or they take too much memory.
  void Keep(const std::string& path, std::shared_ptr<const ParsedFile> copy);
  // Drops the copies of the file at `path` (that path text in any case, or
  // the same file under another), which a write of this process changes.
  void Forget(const std::string& path);
  // Remembers that the version `identity` names is too large to copy, so
  // that its lookups scan it without trying again.
  void MarkTooLarge(const std::string& path,
                    const platform::FileIdentity& identity);
  bool TooLarge(const std::string& path,
                const platform::FileIdentity& identity) const;
  // Whether anything is kept of `path` (that path text): a copy of some
  // version, or a mark that one is too large.
  bool Knows(const std::string& path) const;

 private:
  // A redraw reads a dozen small databanks (the player's, the land types', the
  // means of travel) besides the large ones; the bytes are bounded anyway.
  static constexpr std::size_t kCopies = 16;
  // Most recently used last.
  std::vector<std::pair<std::string, std::shared_ptr<const ParsedFile>>>
      copies_;
  std::vector<std::pair<std::string, platform::FileIdentity>> too_large_;
};

}  // namespace databank

#endif  // KORVAN_DATABANK_PARSED_FILE_H_
