// Serial removal: the last serial fills the freed place, so a list stays
// dense; RemoveAllSerials rewrites the databank through a swap file.
#include <optional>
#include <set>

#include "databank/record_lines.h"
#include "databank/record_log_lines.h"
#include "databank/records.h"
#include "platform/file_numbers.h"
#include "text/text.h"

namespace databank {

void Records::RemoveSerial(const std::string& databank, const std::string& base,
                           const std::string& value) {
  const std::int32_t last = NextFreeSerial(databank, base) - 1;
  if (last < 1) return;
  if (last == 1) {
    // The only serial goes only when it is the one that holds the value.
    const std::string only = SerialKey(base, 1);
    if (text::TrimUpper(store_.Query(databank, only)) !=
        text::TrimUpper(value)) {
      return;
    }
    store_.RemoveEntry(databank, only);
    return;
  }
  // FindSerial matches any key that contains the base; only a serial of the
  // list from 1 to the last may be overwritten, or an entry outside the list
  // (ItemCount, a serial above a gap) would take the last serial's value.
  const std::string key = FindSerial(databank, base, value);
  const std::optional<std::int32_t> number = SerialNumberOfKey(base, key);
  if (!number || *number < 1 || *number > last) return;
  std::string last_value = store_.Query(databank, SerialKey(base, last));
  store_.Set(databank, key, last_value);
  store_.RemoveEntry(databank, SerialKey(base, last));
}

void Records::RemoveSerialNumber(const std::string& databank,
                                 const std::string& base, std::int32_t number) {
  const std::int32_t last = NextFreeSerial(databank, base) - 1;
  if (number < 1 || number > last) return;
  if (number == last) {
    store_.RemoveEntry(databank, SerialKey(base, last));
    return;
  }
  std::string last_value = store_.Query(databank, SerialKey(base, last));
  store_.Set(databank, SerialKey(base, number), last_value);
  store_.RemoveEntry(databank, SerialKey(base, last));
}

void Records::RemoveAllSerials(const std::string& databank,
                               const std::string& base) {
  const std::string sought = text::TrimUpper(base);
  // Every key contains the empty text: the databank would be emptied.
  if (sought.empty()) return;
  const std::string path = store_.ResolveDatabankPath(databank);
  const std::string swap = store_.AllocateSwap(databank);
  platform::Platform& platform = store_.platform();
  if (!DatabankFileExists(platform, path)) {
    if (store_.DatabankLogOn()) {
      Log(record_log::RemoveAllSerialsNotFound(databank, base));
    }
    return;
  }

  platform.Rename(path, swap);
  store_.ForgetParsedCopy(path);
  int new_number = 0;
  int swap_number = 0;
  std::set<std::string> removed_keys;
  {
    platform::FileNumber new_file(platform.file_numbers());
    new_number = new_file.number();
    platform.Append(path, "");
    platform::FileNumber swap_file(platform.file_numbers());
    swap_number = swap_file.number();
    std::shared_ptr<const ParsedFile> old = store_.ReadLines(swap);
    if (old == nullptr) {
      throw platform::Error("read swap file", swap, "no such file");
    }
    std::string kept;
    for (const ParsedLine& line : old->lines) {
      std::optional<LineParts> parts = SplitLine(line.text);
      if (parts && text::Contains(text::TrimUpper(parts->key), sought)) {
        removed_keys.insert(text::TrimUpper(parts->key));
        continue;
      }
      kept += line.text;
      kept += "\r\n";
    }
    platform.Append(path, kept);
  }
  store_.ForgetParsedCopy(path);
  platform.Delete(swap);
  store_.ForgetParsedCopy(swap);
  for (const std::string& key : removed_keys) {
    store_.ForgetSupersededValues(path, key);
  }
  if (store_.DatabankLogOn()) {
    Log(record_log::RemoveAllSerials(databank, new_number, base));
    Log(record_log::RemoveAllSerialsSwap(swap_number));
  }
}

}  // namespace databank
