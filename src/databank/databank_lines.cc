// Lookups over a databank's lines, from its parsed copy or a scan.
#include "databank/databank_lines.h"

#include "text/text.h"

namespace databank {

// Returns nullopt when the scan kept no key text for the line because it was too long.
std::optional<std::string_view> DatabankLines::Key(const ScannedLine& line) {
  if (!line.has_key_text()) return std::nullopt;
  return text::TrimView(line.key_text());
}

std::string DatabankLines::Value(const ScannedLine& line) {
  // A line the scan gave whole already holds its value text. Otherwise the value is read again
  // from the file, and the size counts the bytes after the "=": a line "k=vvv" with length 5 and
  // equals 2 gives 3.
  if (!line.truncated) return text::Trim(line.value_text());
  const std::int64_t size = line.length - line.equals;
  // The check comes before the read, so an oversized value never allocates.
  if (size > kMaxValueBytes) {
    throw platform::Error("cannot read a value of", file_.path(),
                          "the line at byte " + text::Decimal(line.begin) +
                              " is longer than " +
                              text::Decimal(kMaxValueBytes) + " bytes");
  }
  return text::Trim(file_.Read(line.begin - 1 + line.equals, size));
}

std::optional<FoundEntry> DatabankLines::FindKey(std::string_view upper_key) {
  std::optional<FoundEntry> found;
  auto take = [&](const ScannedLine& line) {
    found = FoundEntry{line.begin, line.length, line.equals, Value(line)};
  };
  // With a parsed copy the copy's own key index answers, and no line is scanned.
  if (copy_ != nullptr) {
    if (const CopiedLine* line = copy_->FindKey(upper_key)) {
      take(copy_->AsScanned(*line));
    }
    return found;
  }
  ForEachEntry([&](const ScannedLine& line) {
    std::optional<std::string_view> key = Key(line);
    // The size is compared first, so keys of the wrong length are never upper-cased. upper_key
    // must already be trimmed and upper-cased by the caller.
    if (!key || key->size() != upper_key.size() ||
        text::UpperCase(*key) != upper_key) {
      return true;
    }
    take(line);
    // Returning false stops the scan, so the first of duplicate keys wins.
    return false;
  });
  return found;
}

void DatabankLines::ForEachEntry(const LineVisitor& visit) {
  if (copy_ != nullptr) {
    for (const CopiedLine& line : copy_->entries()) {
      if (!visit(copy_->AsScanned(line))) return;
    }
    return;
  }
  ScanLines(file_, [&](const ScannedLine& line) {
    // Lines without "=" are passed over without being visited; the scan goes on only while the
    // visitor returns true.
    return !line.is_entry() || visit(line);
  });
}

std::optional<std::pair<std::string, std::string>> DatabankLines::EntryAtLine(
    std::int64_t number) {
  std::optional<std::pair<std::string, std::string>> entry;
  auto take = [&](const ScannedLine& line) {
    if (!line.has_key_text()) {
      throw platform::Error("cannot read a key of", file_.path(),
                            "the line at byte " + text::Decimal(line.begin) +
                                " is longer than " +
                                text::Decimal(kMaxLineText) + " bytes");
    }
    entry.emplace(text::Trim(line.key_text()), Value(line));
  };
  if (copy_ != nullptr) {
    const auto& entries = copy_->entries();
    // The copy holds only entry lines, sorted by number, so a number that is absent is a non-entry
    // line or lies past the end.
    auto it = std::lower_bound(
        entries.begin(), entries.end(), number,
        [](const CopiedLine& line, std::int64_t n) { return line.number < n; });
    if (it != entries.end() && it->number == number) {
      take(copy_->AsScanned(*it));
    }
    return entry;
  }
  ScanLines(file_, [&](const ScannedLine& line) {
    // The scan stops at the asked line; a non-entry line there, or a file that ends first, leaves
    // nullopt.
    if (line.number < number) return true;
    if (line.is_entry()) take(line);
    return false;
  });
  return entry;
}

std::int64_t DatabankLines::CountedLines() {
  std::int64_t lines = 0;
  bool last_empty = false;
  if (copy_ != nullptr) {
    lines = copy_->line_count();
    last_empty = copy_->last_line_empty();
  } else {
    ScanLines(file_, [&](const ScannedLine& line) {
      ++lines;
      last_empty = line.length == 0;
      return true;
    });
  }
  // Three lines whose last is empty count as 2; an empty file counts 0.
  return lines > 0 && last_empty ? lines - 1 : lines;
}

platform::TailCheck DatabankLines::Tail() {
  if (copy_ != nullptr) return copy_->tail();
  // The file is checked only up to the length this version's status recorded.
  return platform::CheckTail(file_, status_.length, platform::Records::kLines);
}

}  // namespace databank
