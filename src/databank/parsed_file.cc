// Parsed copies of databank files, so that a lookup that no cache answers
// need not read the file again while it is unchanged.
#include "databank/parsed_file.h"

#include <algorithm>
#include <array>

#include "text/text.h"

namespace databank {

namespace {

// Upper case of each byte, as text::UpperCase gives it.
constexpr std::array<unsigned char, 256> kUpper = [] {
  // The table is built at compile time from UpperCaseByte. Because KeyHash and SameKey both use
  // it, a hash match and a key match always agree on case.
  std::array<unsigned char, 256> built{};
  for (int c = 0; c < 256; ++c) {
    built[c] = text::UpperCaseByte(static_cast<unsigned char>(c));
  }
  return built;
}();

// FNV-1a over the upper-cased bytes of a trimmed key.
std::uint64_t KeyHash(std::string_view trimmed) {
  const auto& upper = kUpper;
  // These are the standard 64-bit FNV-1a offset basis and prime.
  std::uint64_t hash = 1469598103934665603ull;
  for (char c : trimmed) {
    hash ^= upper[static_cast<unsigned char>(c)];
    hash *= 1099511628211ull;
  }
  return hash;
}

// Upper-casing maps each byte to one byte, so keys of different lengths can never be equal, and
// the length test can come first.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& upper = kUpper;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper[static_cast<unsigned char>(a[i])] !=
        upper[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

// Two index slots of 8 bytes for every entry.
constexpr std::int64_t kIndexBytesPerEntry = 16;

}  // namespace

// Read returns nullptr as soon as Add refuses a line: a truncated entry line, a line number above
// UINT32_MAX, or growth past max_bytes. A refusal also stops the scan at that line.
std::shared_ptr<const ParsedFile> ParsedFile::Read(
    platform::OpenFile& file, const platform::FileIdentity& identity,
    std::int64_t max_bytes) {
  auto copy = std::make_shared<ParsedFile>();
  copy->identity_ = identity;
  // Room for the whole text at once (within the limit), so that the copy is
  // never moved as it grows; the entries' table takes a generous guess.
  const std::int64_t size = std::min(identity.size, max_bytes);
  copy->buffer_.reserve(
      static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  // This guesses one entry for every 16 bytes of file.
  copy->entries_.reserve(static_cast<std::size_t>(size / 16));
  bool fits = true;
  // The copy answers for the version `identity` names: its bytes, no more.
  copy->tail_ = ScanLines(file, std::max<std::int64_t>(identity.size, 0),
                          [&](const ScannedLine& line) {
                            fits = copy->Add(line, max_bytes);
                            return fits;
                          });
  if (!fits) return nullptr;
  copy->BuildIndex();
  return copy;
}

std::shared_ptr<const ParsedFile> ParsedFile::FromBytes(
    std::string_view bytes, const platform::FileIdentity& identity) {
  auto copy = std::make_shared<ParsedFile>();
  copy->identity_ = identity;
  // No byte limit applies here. The tail is checked on the given bytes, and only the bytes before
  // torn_from are split.
  copy->tail_ = platform::CheckTail(bytes, platform::Records::kLines);
  LineSplitter splitter(
      [&](const ScannedLine& line) { return copy->Add(line, INT64_MAX); });
  splitter.Feed(
      bytes.substr(0, static_cast<std::size_t>(copy->tail_.torn_from)));
  splitter.Finish();
  copy->BuildIndex();
  return copy;
}

// Every line is counted, and the last line's emptiness is kept, but only entry lines are stored.
bool ParsedFile::Add(const ScannedLine& line, std::int64_t max_bytes) {
  ++line_count_;
  last_line_empty_ = line.length == 0;
  if (!line.is_entry()) return true;
  // A truncated line lacks its full text, and offsets and numbers are stored in 32 bits.
  if (line.truncated || line.number > UINT32_MAX) return false;
  // This estimates the copy after the line: text bytes plus, for each entry, a CopiedLine and two
  // index slots. For example, 100 bytes of text, a 20-byte line and 4 entries so far give 120 + 5
  // × (sizeof(CopiedLine) + 16).
  const std::int64_t grown =
      static_cast<std::int64_t>(buffer_.size() + line.text.size()) +
      static_cast<std::int64_t>(entries_.size() + 1) *
          (static_cast<std::int64_t>(sizeof(CopiedLine)) + kIndexBytesPerEntry);
  if (grown > max_bytes) return false;
  CopiedLine copied;
  copied.begin = line.begin;
  copied.number = static_cast<std::uint32_t>(line.number);
  copied.text = static_cast<std::uint32_t>(buffer_.size());
  copied.length = static_cast<std::uint32_t>(line.text.size());
  copied.equals = static_cast<std::uint32_t>(line.equals);
  const std::string_view key =
      text::TrimView(line.text.substr(0, line.equals - 1));
  // key_start is the trimmed key's offset within the line, so Key finds it at text + key_start.
  copied.key_start = static_cast<std::uint32_t>(key.data() - line.text.data());
  copied.key_length = static_cast<std::uint32_t>(key.size());
  buffer_.append(line.text);
  entries_.push_back(copied);
  return true;
}

std::string_view ParsedFile::Key(const CopiedLine& line) const {
  return std::string_view(buffer_).substr(line.text + line.key_start,
                                          line.key_length);
}

// The index is an open-addressing table with linear probing. Its slot count is a power of two, at
// least 8 and at least twice the entry count, so it is at most half full and every probe reaches
// an empty slot. For example, 5 entries give 16 slots.
void ParsedFile::BuildIndex() {
  std::size_t slots = 8;
  while (slots < entries_.size() * 2) slots *= 2;
  index_.assign(slots, IndexSlot{});
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view key = Key(entries_[i]);
    const std::uint64_t hash = KeyHash(key);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      IndexSlot& held = index_[slot];
      if (held.entry == 0) {
        // A slot keeps the hash's upper 32 bits and the entry's index plus one, so 0 marks an
        // empty slot. The mask uses the lower bits.
        held = {static_cast<std::uint32_t>(hash >> 32),
                static_cast<std::uint32_t>(i + 1)};
        break;
      }
      // The first line of a key wins.
      if (held.hash == static_cast<std::uint32_t>(hash >> 32) &&
          SameKey(Key(entries_[held.entry - 1]), key)) {
        // A later line with the same key stays in entries_ but gets no slot of its own.
        entries_[i].first_of_key = false;
        break;
      }
    }
  }
}

// First tried is next_guess_, the entry after the last one found, so lookups made in file order
// hit without hashing. The guess is accepted only for a key's first line, so a duplicate is never
// returned.
const CopiedLine* ParsedFile::FindKey(std::string_view key) const {
  if (index_.empty()) return nullptr;
  key = text::TrimView(key);
  // Relaxed order is enough because the guess is only a hint; a stale value only costs a probe.
  const std::uint32_t guess = next_guess_.load(std::memory_order_relaxed);
  if (guess < entries_.size()) {
    const CopiedLine& line = entries_[guess];
    if (line.first_of_key && SameKey(Key(line), key)) {
      next_guess_.store(guess + 1, std::memory_order_relaxed);
      return &line;
    }
  }
  const std::size_t mask = index_.size() - 1;
  const std::uint64_t hash = KeyHash(key);
  const auto high = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const IndexSlot& held = index_[slot];
    // An empty slot ends the probe: the key is not in the index.
    if (held.entry == 0) return nullptr;
    // Slots whose stored upper hash differs are skipped without comparing text.
    if (held.hash != high) continue;
    const CopiedLine& line = entries_[held.entry - 1];
    if (SameKey(Key(line), key)) {
      // held.entry is the index plus one, which is the next entry in file order.
      next_guess_.store(held.entry, std::memory_order_relaxed);
      return &line;
    }
  }
}

// The flags are rebuilt from the stored text. truncated stays false because only whole lines are
// copied. Since equals counts from 1, the search for value_blank starts at the first byte after
// "=".
ScannedLine ParsedFile::AsScanned(const CopiedLine& line) const {
  ScannedLine scanned;
  scanned.begin = line.begin;
  scanned.number = line.number;
  scanned.length = line.length;
  scanned.equals = line.equals;
  scanned.text = Text(line);
  const std::size_t first = scanned.text.find_first_not_of(' ');
  scanned.blank = first == std::string_view::npos;
  scanned.first_non_blank = scanned.blank ? 0 : scanned.text[first];
  scanned.value_blank = scanned.text.find_first_not_of(' ', line.equals) ==
                        std::string_view::npos;
  return scanned;
}

// Capacities are counted, not sizes, so reserved room also counts against the cache's limit.
std::int64_t ParsedFile::bytes() const {
  return static_cast<std::int64_t>(sizeof(ParsedFile) + buffer_.capacity() +
                                   entries_.capacity() * sizeof(CopiedLine) +
                                   index_.capacity() * sizeof(IndexSlot));
}

const CopiedLine* ParsedFile::LineAt(std::int64_t begin) const {
  // Entries are stored in file order, so begin ascends and a binary search applies. Only a
  // position that is exactly the start of an entry line matches.
  auto line = std::lower_bound(entries_.begin(), entries_.end(), begin,
                               [](const CopiedLine& entry, std::int64_t at) {
                                 return entry.begin < at;
                               });
  return line == entries_.end() || line->begin != begin ? nullptr : &*line;
}

// Inscribed gives the copy for a write that replaced bytes inside one entry's value. from is a
// 0-based offset in the line; equals is also the 0-based offset of the first value byte. For
// "a=xyz", with equals 2, from 2 and bytes "q", the copy holds "a=qyz". If the write does not fit
// the value, nullptr is returned and no copy results.
std::shared_ptr<const ParsedFile> ParsedFile::Inscribed(
    std::int64_t begin, std::int64_t from, std::string_view bytes,
    const platform::FileIdentity& identity) const {
  // A large copy is cheaper read again, when it is needed, than copied at
  // every write.
  constexpr std::size_t kLargestCopied = std::size_t{4} << 20;
  if (buffer_.size() > kLargestCopied) return nullptr;
  const CopiedLine* line = LineAt(begin);
  if (line == nullptr || from < line->equals ||
      from + static_cast<std::int64_t>(bytes.size()) > line->length) {
    return nullptr;
  }
  auto copy = std::make_shared<ParsedFile>();
  copy->identity_ = identity;
  copy->buffer_ = buffer_;
  // The replacement keeps the length, so every offset, key and index slot copied below stays
  // valid.
  copy->buffer_.replace(line->text + from, bytes.size(), bytes);
  copy->entries_ = entries_;
  copy->index_ = index_;
  copy->tail_ = tail_;
  copy->line_count_ = line_count_;
  copy->last_line_empty_ = last_line_empty_;
  return copy;
}

// A path found with a different identity is erased and missed. A hit is rotated to the back, so
// the front holds the least recently used copy.
std::shared_ptr<const ParsedFile> ParsedFileCache::Find(
    const std::string& path, const platform::FileIdentity& identity) {
  for (auto it = copies_.begin(); it != copies_.end(); ++it) {
    if (it->first != path) continue;
    if (it->second->identity() != identity) {
      copies_.erase(it);
      return nullptr;
    }
    std::rotate(it, it + 1, copies_.end());
    return copies_.back().second;
  }
  return nullptr;
}

// Unlike Find, Peek neither reorders nor erases.
const ParsedFile* ParsedFileCache::Peek(
    const std::string& path, const platform::FileIdentity& identity) const {
  for (const auto& kept : copies_) {
    if (kept.first == path) {
      return kept.second->identity() == identity ? kept.second.get() : nullptr;
    }
  }
  return nullptr;
}

// Keep replaces any copy under the same path and puts the new one at the back. It then evicts from
// the front while the count or the total bytes exceed their limits, but always keeps the last
// copy, even when it alone is too large.
void ParsedFileCache::Keep(const std::string& path,
                           std::shared_ptr<const ParsedFile> copy) {
  std::erase_if(copies_, [&](const auto& kept) { return kept.first == path; });
  copies_.emplace_back(path, std::move(copy));
  auto total = [&] {
    std::int64_t sum = 0;
    for (const auto& kept : copies_) sum += kept.second->bytes();
    return sum;
  };
  while (copies_.size() > kCopies ||
         (copies_.size() > 1 && total() > kMaxCopyBytes)) {
    copies_.erase(copies_.begin());
  }
}

// Paths are compared trimmed and upper-cased. Copies under other names whose identity is the same
// file as a dropped one go too. too_large_ is left as it is.
void ParsedFileCache::Forget(const std::string& path) {
  const std::string upper_path = text::TrimUpper(path);
  std::vector<platform::FileIdentity> files;
  for (const auto& kept : copies_) {
    if (text::TrimUpper(kept.first) == upper_path) {
      files.push_back(kept.second->identity());
    }
  }
  std::erase_if(copies_, [&](const auto& kept) {
    if (text::TrimUpper(kept.first) == upper_path) return true;
    return std::any_of(files.begin(), files.end(),
                       [&](const platform::FileIdentity& file) {
                         return file.SameFile(kept.second->identity());
                       });
  });
}

// Each path has at most one mark, and when kCopies marks are held the oldest is dropped.
void ParsedFileCache::MarkTooLarge(const std::string& path,
                                   const platform::FileIdentity& identity) {
  std::erase_if(too_large_,
                [&](const auto& known) { return known.first == path; });
  if (too_large_.size() >= kCopies) too_large_.erase(too_large_.begin());
  too_large_.emplace_back(path, identity);
}

// Knows matches the exact path, whatever the identity.
bool ParsedFileCache::Knows(const std::string& path) const {
  auto same_path = [&](const auto& kept) { return kept.first == path; };
  return std::any_of(copies_.begin(), copies_.end(), same_path) ||
         std::any_of(too_large_.begin(), too_large_.end(), same_path);
}

// Both path and identity must match, so a changed file is tried again.
bool ParsedFileCache::TooLarge(const std::string& path,
                               const platform::FileIdentity& identity) const {
  for (const auto& known : too_large_) {
    if (known.first == path && known.second == identity) return true;
  }
  return false;
}

}  // namespace databank
