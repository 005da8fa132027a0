// Serial lists: numbering, appending, adding and finding serials.
#include <optional>

#include "databank/record_lines.h"
#include "databank/record_log_lines.h"
#include "databank/records.h"
#include "platform/file_numbers.h"
#include "text/text.h"

namespace databank {

std::int32_t Records::NextFreeSerial(const std::string& databank,
                                     const std::string& base) {
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  FileStampValue stamp;
  if (!store_.NoCaching() && DatabankFileExists(platform, path)) {
    stamp = store_.FileStamp(path);
    const SerialSlot* slot =
        store_.caches().SerialCache.Find([&](const SerialSlot& s) {
          return s.Databank == databank && s.Stamp == stamp && s.Base == base;
        });
    if (slot != nullptr) return slot->NextNumber;
  }
  std::int32_t number = 1;
  while (!text::Trim(store_.Query(databank, SerialKey(base, number))).empty()) {
    ++number;
  }
  // Kept only when every query read one version: the stamp the count
  // started from. (A query that cleans an empty entry changes it.)
  if (!store_.NoCaching() && DatabankFileExists(platform, path) &&
      (stamp.empty() || store_.FileStamp(path) == stamp)) {
    RememberNextSerial(databank, path, base, number);
  }
  return number;
}

void Records::AppendSerial(const std::string& databank, const std::string& base,
                           const std::string& value) {
  if (store_.DatabankLogOn()) {
    Log(record_log::AppendSerial(databank, base, value));
  }
  const std::string path = store_.ResolveDatabankPath(databank);
  const bool stores = !text::Trim(value).empty();
  if (stores) Store::CheckEntry(databank, SerialKey(base, 1), value);
  // The number is found and taken as one step for every other writer, so
  // that two appends never take the same number.
  Store::WriteHold hold(store_, path, /*create=*/stores);
  const std::int32_t number = NextFreeSerial(databank, base);
  const bool remember = !store_.NoCaching() && !store_.NoWriteCaching();

  // The number after this append: the next one up that no serial holds. In
  // a list with a gap just below a taken number (1, 2 and 4, filling 3)
  // that is not number + 1. A value that trims to empty stores nothing and
  // leaves its own number free.
  std::int32_t next = number;
  if (remember && stores) {
    next = number + 1;
    store_.ReadDatabank(path, [&](DatabankLines& lines) {
      auto holds_value = [&](std::int32_t n) {
        std::optional<FoundEntry> entry =
            lines.FindKey(text::TrimUpper(SerialKey(base, n)));
        return entry && !entry->value.empty();
      };
      while (holds_value(next)) ++next;
    });
  }

  std::string written = value;
  store_.Set(databank, SerialKey(base, number), written);
  if (remember && DatabankFileExists(store_.platform(), path)) {
    RememberNextSerial(databank, path, base, next);
  }
}

void Records::SimpleAddSerial(const std::string& databank,
                              const std::string& base, const std::string& value,
                              std::int32_t number) {
  const std::string key = text::Trim(base) + text::Decimal(number);
  Store::CheckEntry(databank, key, value);
  const std::string path = store_.ResolveDatabankPath(databank);
  // The removal and the append are one write for every other writer and
  // for a crash: the key never stands on two lines, and never on none.
  const std::string upper_key = text::TrimUpper(key);
  const std::string line = key + "=" + value + "\r\n";
  int file_number = 0;
  {
    Store::WriteHold hold(store_, path, /*create=*/true);
    if (hold.file() == nullptr) {
      throw platform::Error("cannot write", path, "it names a folder");
    }
    if (hold.file()->Status().length == 0) {
      // A new databank: the line is all it holds.
      platform::FileNumber held(store_.platform().file_numbers());
      file_number = held.number();
      store_.AppendToDatabank(path, line);
    } else {
      const Store::RewriteNumbers numbers = store_.RewriteDatabank(
          databank, path,
          [&](const ScannedLine& scanned) {
            if (!KeptByRewrite(scanned)) return false;
            std::optional<std::string_view> found = DatabankLines::Key(scanned);
            return !found || found->size() != upper_key.size() ||
                   text::UpperCase(*found) != upper_key;
          },
          line);
      file_number = numbers.new_file;
    }
  }
  store_.ForgetSupersededValues(path, key);
  if (store_.DatabankLogOn()) {
    Log(record_log::SimpleAddSerial(databank, file_number, base, value));
  }
}

std::string Records::FindSerial(const std::string& databank,
                                const std::string& base,
                                const std::string& value) {
  std::string key;
  int file_number = 0;
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  if (DatabankFileExists(platform, path)) {
    platform::FileNumber held(platform.file_numbers());
    file_number = held.number();
    const std::string sought_value = text::TrimUpper(value);
    const std::string sought_base = text::TrimUpper(base);
    store_.ReadDatabank(path, [&](DatabankLines& lines) {
      lines.ForEachEntry([&](const ScannedLine& line) {
        std::optional<std::string_view> entry_key = DatabankLines::Key(line);
        if (!entry_key || text::UpperCase(lines.Value(line)) != sought_value) {
          return true;
        }
        if (text::Contains(text::UpperCase(*entry_key), sought_base)) {
          key = std::string(*entry_key);
        }
        return true;
      });
    });
  }
  if (store_.DatabankLogOn()) {
    Log(record_log::FindSerial(databank, file_number, key));
  }
  return key;
}

std::int32_t Records::FindSerialNumber(const std::string& databank,
                                       const std::string& base,
                                       const std::string& value) {
  const std::string key = FindSerial(databank, base, value);
  if (key.size() <= base.size()) return 0;
  return text::RoundToInt32(
      text::LeadingNumber(std::string_view(key).substr(base.size())));
}

}  // namespace databank
