// Search by value and access by line number, with the LineCache and the
// LineCountCache.
#include <optional>

#include "databank/record_lines.h"
#include "databank/record_log_lines.h"
#include "databank/records.h"
#include "platform/file_numbers.h"
#include "text/text.h"

namespace databank {

// FindEntry goes through every entry line in file order and tests whether the upper-cased value
// contains the trimmed, upper-cased sought text. The visitor always returns true, so the scan
// never stops early. The result is empty when nothing matches, when the file is missing or when
// the sought text is blank.
std::string Records::FindEntry(const std::string& databank,
                               const std::string& sought_text) {
  // Stays empty unless some entry matches.
  std::string key;
  int file_number = 0;
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  // Every value contains the empty text, so it would name the last entry
  // of any databank: an empty text seeks nothing.
  const std::string sought = text::TrimUpper(sought_text);
  if (!sought.empty() && DatabankFileExists(platform, path)) {
    // The number held during the read is the one the log shows. When no read happens, the log
    // shows 0.
    platform::FileNumber held(platform.file_numbers());
    file_number = held.number();
    store_.ReadDatabank(path, [&](DatabankLines& lines) {
      lines.ForEachEntry([&](const ScannedLine& line) {
        // A line for which Key gives nothing is passed over, even if its value would match.
        std::optional<std::string_view> entry_key = DatabankLines::Key(line);
        if (entry_key &&
            text::Contains(text::UpperCase(lines.Value(line)), sought)) {
          // Each match overwrites the last, so the last matching entry wins. With values "red" and
          // "dark red" and sought "Red", the second entry's key is returned.
          key = std::string(*entry_key);
        }
        return true;
      });
    });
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
  // A missing or zero-length file answers with an empty entry and fills no cache.
  if (!DatabankFileExists(platform, path) || platform.Stat(path).length == 0) {
    return {};
  }
  Caches& caches = store_.caches();
  const bool caching = !store_.NoCaching();
  if (caching) {
    // The slot is found by databank name, file stamp and line number together. Once the file
    // changes, its stamp changes and old slots miss.
    const FileStampValue stamp = store_.FileStamp(path);
    const LineSlot* slot = caches.LineCache.Find([&](const LineSlot& s) {
      return s.Databank == databank && s.Stamp == stamp &&
             s.LineNumber == line_number;
    });
    if (slot != nullptr) {
      // The entry is copied out of the slot, so a later Fill that replaces the slot cannot affect
      // the returned value.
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
  store_.ReadDatabank(path, [&](DatabankLines& lines) {
    // Slots carry the stamp of the version read, so that a later change
    // leaves them stale.
    const FileStampValue stamp = Store::StampOf(lines.status());
    std::optional<std::pair<std::string, std::string>> entry =
        lines.EntryAtLine(line_number);
    // With no entry at that line, the result keeps its default value.
    if (entry) result = {entry->first, entry->second};
    if (caching) {
      if (!entry) {
        // The whole file was counted on the way, a last empty line left out
        // as NumberOfLines counts, so that it gives one answer whether it
        // counts or recalls.
        caches.LineCountCache.Fill(
            {databank, stamp, static_cast<std::int32_t>(lines.CountedLines())});
      }
      // Misses are cached as well, holding the empty result, so asking again past the end needs no
      // read.
      caches.LineCache.Fill({databank, stamp, line_number, result});
    }
  });
  if (store_.DatabankLogOn()) {
    Log(record_log::QueryByLineNumber(databank, held.number(), line_number,
                                      result));
  }
  return result;
}

// NumberOfLines works like QueryByLineNumber, but its slot is keyed on databank and stamp only.
// QueryByLineNumber fills the same LineCountCache when it reads past the last line.
std::int32_t Records::NumberOfLines(const std::string& databank) {
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  if (!DatabankFileExists(platform, path) || platform.Stat(path).length == 0) {
    return 0;
  }
  Caches& caches = store_.caches();
  const bool caching = !store_.NoCaching();
  if (caching) {
    const FileStampValue stamp = store_.FileStamp(path);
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
    store_.ReadDatabank(path, [&](DatabankLines& read) {
      lines = static_cast<std::int32_t>(read.CountedLines());
      if (caching) {
        caches.LineCountCache.Fill(
            {databank, Store::StampOf(read.status()), lines});
      }
    });
  }
  if (store_.DatabankLogOn()) {
    Log(record_log::NumberOfLines(databank, file_number, lines));
  }
  return lines;
}

// This goes through the store's shared Caches object, so it clears whatever ClearAll covers, not
// only the two caches used above.
void Records::ClearCaches() { store_.caches().ClearAll(); }

}  // namespace databank
