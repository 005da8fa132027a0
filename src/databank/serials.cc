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
  if (!store_.NoCaching() && DatabankFileExists(platform, path)) {
    const std::string stamp = store_.FileStamp(path);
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
  if (!store_.NoCaching() && DatabankFileExists(platform, path)) {
    RememberNextSerial(databank, path, base, number);
  }
  return number;
}

void Records::AppendSerial(const std::string& databank, const std::string& base,
                           const std::string& value) {
  if (store_.DatabankLogOn()) {
    Log(record_log::AppendSerial(databank, base, value));
  }
  const std::int32_t number = NextFreeSerial(databank, base);
  const std::string path = store_.ResolveDatabankPath(databank);
  const bool remember = !store_.NoCaching() && !store_.NoWriteCaching();

  // The number after this append: the next one up that no serial holds. In
  // a list with a gap just below a taken number (1, 2 and 4, filling 3)
  // that is not number + 1. A value that trims to empty stores nothing and
  // leaves its own number free.
  std::int32_t next = number;
  if (remember && !text::Trim(value).empty()) {
    next = number + 1;
    std::shared_ptr<const ParsedFile> before = store_.ReadLines(path);
    if (before != nullptr) {
      while (!FirstValue(*before, SerialKey(base, next)).empty()) ++next;
    }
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
  store_.RemoveEntry(databank, key);
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  int file_number = 0;
  {
    platform::FileNumber held(platform.file_numbers());
    file_number = held.number();
    platform.Append(path, key + "=" + value + "\r\n");
  }
  store_.ForgetParsedCopy(path);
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
    std::shared_ptr<const ParsedFile> file = store_.ReadLines(path);
    const std::string sought_value = text::TrimUpper(value);
    const std::string sought_base = text::TrimUpper(base);
    if (file != nullptr) {
      for (const ParsedLine& line : file->lines) {
        std::optional<LineParts> parts = SplitLine(line.text);
        if (!parts || text::TrimUpper(parts->value) != sought_value) continue;
        if (text::Contains(text::TrimUpper(parts->key), sought_base)) {
          key = text::Trim(parts->key);
        }
      }
    }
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
