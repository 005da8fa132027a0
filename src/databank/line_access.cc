// Search by value and access by line number, with the LineCache and the
// LineCountCache.
#include <optional>

#include "databank/record_lines.h"
#include "databank/record_log_lines.h"
#include "databank/records.h"
#include "platform/file_numbers.h"
#include "text/text.h"

namespace databank {

namespace {

// The file's number of lines, a last empty line left out.
std::int32_t CountedLines(const ParsedFile& file) {
  auto lines = static_cast<std::int32_t>(file.lines.size());
  if (lines > 0 && file.lines.back().text.empty()) --lines;
  return lines;
}

}  // namespace

std::string Records::FindEntry(const std::string& databank,
                               const std::string& sought_text) {
  std::string key;
  int file_number = 0;
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  // Every value contains the empty text, so it would name the last entry
  // of any databank: an empty text seeks nothing.
  const std::string sought = text::TrimUpper(sought_text);
  if (!sought.empty() && DatabankFileExists(platform, path)) {
    platform::FileNumber held(platform.file_numbers());
    file_number = held.number();
    std::shared_ptr<const ParsedFile> file = store_.ReadLines(path);
    if (file != nullptr) {
      for (const ParsedLine& line : file->lines) {
        std::optional<LineParts> parts = SplitLine(line.text);
        if (parts && text::Contains(text::UpperCase(parts->value), sought)) {
          key = text::Trim(parts->key);
        }
      }
    }
  }
  if (store_.DatabankLogOn()) {
    Log(record_log::FindEntry(databank, file_number, sought_text, key));
  }
  return key;
}

DatabankEntry Records::QueryByLineNumber(const std::string& databank,
                                         std::int32_t line_number) {
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  if (!DatabankFileExists(platform, path) || platform.Stat(path).length == 0) {
    return {};
  }
  Caches& caches = store_.caches();
  const bool caching = !store_.NoCaching();
  // Taken before the read: a change made while the file is read leaves the
  // slots filled below stale, never answering with old lines.
  const std::string stamp = caching ? store_.FileStamp(path) : "";
  if (caching) {
    const LineSlot* slot = caches.LineCache.Find([&](const LineSlot& s) {
      return s.Databank == databank && s.Stamp == stamp &&
             s.LineNumber == line_number;
    });
    if (slot != nullptr) {
      DatabankEntry entry = slot->Entry;
      if (store_.DatabankLogOn()) {
        Log(record_log::QueryByLineNumberDeCached(databank, line_number,
                                                  entry));
      }
      return entry;
    }
  }

  DatabankEntry result;
  platform::FileNumber held(platform.file_numbers());
  std::shared_ptr<const ParsedFile> file = store_.ReadLines(path);
  std::int32_t lines_read = 0;
  bool stopped = false;
  if (file != nullptr) {
    for (const ParsedLine& line : file->lines) {
      ++lines_read;
      if (lines_read != line_number) continue;
      // A line without "=" is counted but never taken: reading goes on.
      std::optional<LineParts> parts = SplitLine(line.text);
      if (parts) {
        result = {text::Trim(parts->key), text::Trim(parts->value)};
        stopped = true;
        break;
      }
    }
  }
  if (caching) {
    if (!stopped && file != nullptr) {
      // Recorded as NumberOfLines counts, a last empty line left out, so
      // that NumberOfLines gives one answer whether it counts or recalls.
      caches.LineCountCache.Fill({databank, stamp, CountedLines(*file)});
    }
    caches.LineCache.Fill({databank, stamp, line_number, result});
  }
  if (store_.DatabankLogOn()) {
    Log(record_log::QueryByLineNumber(databank, held.number(), line_number,
                                      result));
  }
  return result;
}

std::int32_t Records::NumberOfLines(const std::string& databank) {
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  if (!DatabankFileExists(platform, path) || platform.Stat(path).length == 0) {
    return 0;
  }
  Caches& caches = store_.caches();
  const bool caching = !store_.NoCaching();
  const std::string stamp = caching ? store_.FileStamp(path) : "";
  if (caching) {
    const LineCountSlot* slot =
        caches.LineCountCache.Find([&](const LineCountSlot& s) {
          return s.Databank == databank && s.Stamp == stamp;
        });
    if (slot != nullptr) return slot->Lines;
  }

  std::int32_t lines = 0;
  int file_number = 0;
  {
    platform::FileNumber held(platform.file_numbers());
    file_number = held.number();
    std::shared_ptr<const ParsedFile> file = store_.ReadLines(path);
    if (file != nullptr) lines = CountedLines(*file);
  }
  if (caching) {
    caches.LineCountCache.Fill({databank, stamp, lines});
  }
  if (store_.DatabankLogOn()) {
    Log(record_log::NumberOfLines(databank, file_number, lines));
  }
  return lines;
}

void Records::ClearCaches() { store_.caches().ClearAll(); }

}  // namespace databank
