// Query: the store's read, answered by the write cache, the read cache or a
// scan of the file.
#include "databank/log_lines.h"
#include "databank/store.h"
#include "text/text.h"

namespace databank {

std::string Store::Query(const std::string& databank, const std::string& key) {
  if (databank.empty() || key.empty()) return "";
  const std::string path = ResolveDatabankPath(databank);
  platform::FileStatus status;
  if (!path.empty() && path.back() != '\\') status = platform_.Stat(path);
  if (!IsFile(status)) {
    if (log_on_) {
      WriteDatabankLog(
          log_lines::QueryNotFound(text::Trim(databank), text::Trim(key)));
    }
    return "";
  }

  const std::string trimmed_path = text::Trim(path);
  const std::string trimmed_key = text::Trim(key);
  const std::string stamp = StampOf(status);
  auto answers = [&](const ValueSlot& slot) {
    return text::Trim(slot.Path) == trimmed_path && slot.Stamp == stamp &&
           text::Trim(slot.Key) == trimmed_key;
  };
  for (bool write_cache : {true, false}) {
    if (no_caching_ || (write_cache && no_write_caching_)) continue;
    const ValueSlot* slot =
        (write_cache ? caches_.WriteCache : caches_.ReadCache).Find(answers);
    if (slot == nullptr) continue;
    std::string value = text::Trim(slot->Value);
    if (log_on_) {
      WriteDatabankLog(log_lines::QueryDecached(
          text::Trim(databank), trimmed_key, value, write_cache));
    }
    return value;
  }

  if (status.length == 0) return "";
  std::string value;
  bool found = false;
  bool vanished = false;
  int file_number = 0;
  {
    platform::FileNumber file(platform_.file_numbers());
    file_number = file.number();
    std::shared_ptr<const ParsedFile> copy = ParsedCopy(path, status);
    vanished = copy == nullptr;
    const ParsedLine* line =
        vanished ? nullptr : copy->FindKey(text::UpperCase(trimmed_key));
    if (line != nullptr) {
      found = true;
      value = text::Trim(std::string_view(line->text).substr(line->equals));
    }
  }
  std::string cached_stamp = stamp;
  if (found && value.empty()) {
    RemoveEntry(databank, key);
    cached_stamp = FileStamp(path);
  }
  // A value read from a file seen at `stamp` is cached under that stamp, so
  // that a change made while the file was read makes the slot stale.
  if (!no_caching_ && !vanished) {
    caches_.ReadCache.Fill({trimmed_path, cached_stamp, trimmed_key, value});
  }
  if (log_on_) {
    WriteDatabankLog(log_lines::QueryRead(text::Trim(databank), file_number,
                                          trimmed_key, value));
  }
  return value;
}

}  // namespace databank
