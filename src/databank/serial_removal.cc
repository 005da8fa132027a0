// Serial removal: the last serial fills the freed place, so a list stays
// dense; each removal is one rewrite of the databank through a swap file.
#include <optional>
#include <set>

#include "databank/record_lines.h"
#include "databank/record_log_lines.h"
#include "databank/records.h"
#include "text/text.h"

namespace databank {

void Records::RemoveSerial(const std::string& databank, const std::string& base,
                           const std::string& value) {
  // The last serial moves into the freed place as one step for every other
  // writer, so that no append comes between.
  Store::WriteHold hold(store_, store_.ResolveDatabankPath(databank), false);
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
  const std::string last_key = SerialKey(base, last);
  if (*number == last) {
    store_.RemoveEntry(databank, last_key);
    return;
  }
  // One rewrite: no crash leaves the last serial's value in two places, or
  // in none.
  store_.SetTogether(databank,
                     {{key, store_.Query(databank, last_key)}, {last_key, ""}});
}

void Records::RemoveSerialNumber(const std::string& databank,
                                 const std::string& base, std::int32_t number) {
  Store::WriteHold hold(store_, store_.ResolveDatabankPath(databank), false);
  const std::int32_t last = NextFreeSerial(databank, base) - 1;
  if (number < 1 || number > last) return;
  if (number == last) {
    store_.RemoveEntry(databank, SerialKey(base, last));
    return;
  }
  const std::string last_key = SerialKey(base, last);
  store_.SetTogether(
      databank, {{SerialKey(base, number), store_.Query(databank, last_key)},
                 {last_key, ""}});
}

void Records::RemoveAllSerials(const std::string& databank,
                               const std::string& base) {
  const std::string sought = text::TrimUpper(base);
  // Every key contains the empty text: the databank would be emptied.
  if (sought.empty()) return;
  const std::string path = store_.ResolveDatabankPath(databank);
  Store::WriteHold hold(store_, path, false);
  if (hold.file() == nullptr) {
    store_.AllocateSwap(databank);
    if (store_.DatabankLogOn()) {
      Log(record_log::RemoveAllSerialsNotFound(databank, base));
    }
    return;
  }
  std::set<std::string> removed_keys;
  const Store::RewriteNumbers numbers = store_.RewriteDatabank(
      databank, path,
      [&](const ScannedLine& line) {
        std::optional<std::string_view> key = DatabankLines::Key(line);
        if (!key || !text::Contains(text::UpperCase(*key), sought)) {
          return true;
        }
        removed_keys.insert(text::UpperCase(*key));
        return false;
      },
      "");
  for (const std::string& key : removed_keys) {
    store_.ForgetSupersededValues(path, key);
  }
  if (store_.DatabankLogOn()) {
    Log(record_log::RemoveAllSerials(databank, numbers.new_file, base));
    Log(record_log::RemoveAllSerialsSwap(numbers.swap_file));
  }
}

}  // namespace databank
