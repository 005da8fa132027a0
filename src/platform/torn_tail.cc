// Recognising the torn tail a crash left at the end of a file.
#include "platform/torn_tail.h"

#include <algorithm>

#include "platform/open_file.h"

namespace platform {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The start of the line that holds the byte before `end` (its line end, when
// it has one, included); nullopt when that line begins before `tail`.
std::optional<std::size_t> LineStart(std::string_view tail, std::size_t end,
                                     bool whole) {
  // The line's own line end is not where it starts.
  const std::size_t last = end - 1;
  const std::size_t before = last == 0 ? kNone : tail.rfind('\n', last - 1);
  if (before != kNone) return before + 1;
  if (whole) return 0;
  return std::nullopt;
}

// The start of the record that holds the byte before `end`.
std::optional<std::size_t> RecordStart(std::string_view tail, std::size_t end,
                                       bool whole, Records records) {
  for (;;) {
    std::optional<std::size_t> start = LineStart(tail, end, whole);
    if (!start) return std::nullopt;
    // The file's first line begins its first record, whatever it holds.
    if (*start == 0 && whole) return 0;
    if (BeginsRecord(tail.substr(*start, end - *start), records)) return start;
    if (*start == 0) return std::nullopt;  // the record began before
    end = *start;
  }
}

}  // namespace

bool BeginsRecord(std::string_view line, Records records) {
  if (records == Records::kLines) return true;
  // A record that a crash left half written may have lost its first bytes.
  return line.starts_with("---") || (!line.empty() && line.front() == '\0');
}

namespace {

// The start of the run of torn lines at the end of a window `tail` of a file
// of `length` bytes; nullopt when the run reaches the window's start.
std::optional<std::int64_t> TornLines(std::string_view tail,
                                      std::int64_t length) {
  const std::int64_t base = length - static_cast<std::int64_t>(tail.size());
  const bool whole = base <= 0;
  const bool ended = tail.back() == '\n';
  std::int64_t torn_from = length;
  std::size_t end = tail.size();
  for (;;) {
    std::optional<std::size_t> start = LineStart(tail, end, whole);
    if (!start) return std::nullopt;
    const std::string_view line = tail.substr(*start, end - *start);
    const bool torn =
        line.find('\0') != kNone ||
        (end == tail.size() && !ended && length % kPageBytes == 0);
    if (!torn) return torn_from;
    torn_from = base + static_cast<std::int64_t>(*start);
    end = *start;
    if (end == 0) {
      if (whole) return torn_from;
      return std::nullopt;  // the line before may be torn too
    }
  }
}

// The same for entries: from the entry that holds the window's first NUL
// byte, or the last entry when the last line was cut at a page boundary.
std::optional<std::int64_t> TornEntries(std::string_view tail,
                                        std::int64_t length) {
  const std::int64_t base = length - static_cast<std::int64_t>(tail.size());
  const bool whole = base <= 0;
  const std::size_t nul = tail.find('\0');
  std::size_t end = tail.size();
  if (nul != kNone) {
    // NUL bytes may go on before the window: a page of whole content first.
    if (!whole && nul < static_cast<std::size_t>(kPageBytes)) {
      return std::nullopt;
    }
    end = nul + 1;
  } else if (tail.back() == '\n' || length % kPageBytes != 0) {
    return length;
  }
  std::optional<std::size_t> start =
      RecordStart(tail, end, whole, Records::kEntries);
  if (!start) {
    if (whole) return base;  // no entry begins before: all of it
    return std::nullopt;
  }
  // A header right before an entry whose first bytes were lost heads no
  // body of its own: it is the same torn entry, whose later bytes were lost.
  if (*start > 0 && tail[*start] == '\0') {
    std::optional<std::size_t> header = LineStart(tail, *start, whole);
    if (!header) return std::nullopt;
    if (tail.substr(*header).starts_with("---")) start = header;
  }
  return base + static_cast<std::int64_t>(*start);
}

// One look at the window `tail` at the end of a file of `length` bytes.
std::optional<TailCheck> CheckWindow(std::string_view tail, std::int64_t length,
                                     Records records) {
  TailCheck check;
  check.torn_from = length;
  if (length <= 0) return check;
  if (tail.empty()) return std::nullopt;
  const std::optional<std::int64_t> torn_from = records == Records::kLines
                                                    ? TornLines(tail, length)
                                                    : TornEntries(tail, length);
  if (!torn_from) return std::nullopt;
  check.torn_from = *torn_from;
  if (check.torn_from == length && tail.back() != '\n') {
    check.open_line = true;
    check.open_line_ends_in_cr = tail.back() == '\r';
  }
  return check;
}

}  // namespace

namespace {

// The check of lines, reading back from the end in pieces of a fixed size:
// a torn line may be long (a length kept without its bytes reads as NUL
// bytes as far as it goes), and only its start is needed.
TailCheck CheckLines(const ReadBytes& read, std::int64_t length) {
  TailCheck check;
  check.torn_from = length;
  if (length <= 0) return check;
  const std::string last_byte = read(length - 1, 1);
  if (last_byte.empty()) return check;
  const bool ended = last_byte[0] == '\n';
  std::int64_t line_end = length;  // the end of the line looked at
  bool last_line = true;
  bool nul = false;
  auto torn = [&] {
    return nul || (last_line && !ended && length % kPageBytes == 0);
  };
  for (std::int64_t end = length; end > 0;) {
    const std::int64_t count = std::min(end, kPageBytes);
    const std::string piece = read(end - count, count);
    if (static_cast<std::int64_t>(piece.size()) != count) break;
    for (std::int64_t i = count - 1; i >= 0; --i) {
      const std::int64_t at = end - count + i;
      const char byte = piece[static_cast<std::size_t>(i)];
      if (byte == '\0') nul = true;
      if (byte != '\n' || at == line_end - 1) continue;
      // The line from `at + 1` to `line_end` is whole: it decides.
      if (!torn()) {
        end = 0;
        break;
      }
      check.torn_from = at + 1;
      line_end = at + 1;
      last_line = false;
      nul = false;
    }
    if (end == 0) break;
    end -= count;
    if (end == 0 && torn()) check.torn_from = 0;
  }
  if (check.torn_from == length && !ended) {
    check.open_line = true;
    check.open_line_ends_in_cr = last_byte[0] == '\r';
  }
  return check;
}

}  // namespace

TailCheck CheckTail(const ReadBytes& read, std::int64_t length,
                    Records records) {
  if (records == Records::kLines) return CheckLines(read, length);
  std::int64_t count = std::min(length, kPageBytes);
  for (;;) {
    const std::string tail = read(length - count, count);
    // A file that is shorter than its status said ends where the read ends.
    const std::int64_t end =
        length - count + static_cast<std::int64_t>(tail.size());
    if (std::optional<TailCheck> check = CheckWindow(tail, end, records)) {
      return *check;
    }
    count = std::min(end, count * 4);
    length = end;
  }
}

TailCheck CheckTail(std::string_view content, Records records) {
  return CheckTail(
      [&](std::int64_t offset, std::int64_t count) {
        return std::string(content.substr(static_cast<std::size_t>(offset),
                                          static_cast<std::size_t>(count)));
      },
      static_cast<std::int64_t>(content.size()), records);
}

TailCheck CheckTail(OpenFile& file, std::int64_t length, Records records) {
  return CheckTail([&](std::int64_t offset,
                       std::int64_t count) { return file.Read(offset, count); },
                   length, records);
}

}  // namespace platform
