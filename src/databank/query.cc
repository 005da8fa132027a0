// Query: the store's read, answered by the write cache, the read cache or a
// read of the file under a shared lock (or, within a view, the parsed copy of
// the version the view looked at).
#include "databank/log_lines.h"
#include "databank/store.h"
#include "text/text.h"

namespace databank {

std::string Store::Query(const std::string& databank, const std::string& key) {
  if (databank.empty() || key.empty()) return "";
  // The path memo's own text, not a copy: nothing this Query does resolves
  // another name (a copy is taken only when the memo is not kept).
  std::string uncached;
  const std::string& path = no_caching_
                                ? (uncached = ResolveDatabankPath(databank))
                                : ResolvedPath(databank);
  platform::FileStatus status;
  // Within a view, the version the view looked at answers, with its parsed
  // copy; a file this process holds to write is looked at afresh, through
  // the held file.
  const ParsedFile* viewed_copy = nullptr;
  bool viewed = false;
  if (!path.empty() && path.back() != '\\') {
    HeldFile* held = held_.empty() ? nullptr : FindHeld(path);
    const ViewedFile* seen = held == nullptr ? Viewed(path) : nullptr;
    if (seen != nullptr) {
      viewed = true;
      status = seen->status;
      viewed_copy = seen->copy.get();
    } else {
      status = HeldOrPathStatus(path, held);
    }
  }
  if (status.is_directory || status.is_special) {
    // Only a databank is answered as one: a folder, pipe or device gives
    // the error a write to it gives.
    OpenLocked(path, platform::LockMode::kShared, false);
  }
  if (!IsFile(status)) {
    if (log_on_) {
      WriteDatabankLog(
          log_lines::QueryNotFound(text::Trim(databank), text::Trim(key)));
    }
    return "";
  }

  const std::string_view trimmed_path = text::TrimView(path);
  const std::string_view trimmed_key = text::TrimView(key);
  const FileStampValue stamp = StampOf(status);
  // Compared without copies, the key first: this runs for every Query, and
  // the slots of a load of one databank differ only in their keys.
  auto answers = [&](const ValueSlot& slot) {
    return text::TrimView(slot.Key) == trimmed_key && slot.Stamp == stamp &&
           text::TrimView(slot.Path) == trimmed_path;
  };
  for (bool write_cache : {true, false}) {
    if (no_caching_ || (write_cache && no_write_caching_)) continue;
    const ValueSlot* slot =
        (write_cache ? caches_.WriteCache : caches_.ReadCache).Find(answers);
    if (slot == nullptr) continue;
    std::string value = text::Trim(slot->Value);
    if (log_on_) {
      WriteDatabankLog(log_lines::QueryDecached(
          text::Trim(databank), std::string(trimmed_key), value, write_cache));
    }
    return value;
  }

  if (status.length == 0) return "";
  std::string value;
  bool found = false;
  int file_number = 0;
  // The value is cached under the stamp of the version it was read from.
  FileStampValue read_stamp;
  bool vanished = false;
  {
    platform::FileNumber file(platform_.file_numbers());
    file_number = file.number();
    // A copy of the very version the status call saw answers without
    // opening the file: it was read whole under a lock, and every write of
    // ours moves the file's identity on, so the copy is that whole version
    // (at worst the one a write now under way is replacing).
    const ParsedFile* kept = viewed ? viewed_copy
                             : held_.empty()
                                 ? parsed_files_.Peek(path, status.identity)
                                 : nullptr;
    if (kept != nullptr) {
      read_stamp = stamp;
      // The copy folds case itself.
      if (const CopiedLine* line = kept->FindKey(trimmed_key)) {
        found = true;
        value = text::Trim(kept->Text(*line).substr(line->equals));
      }
    } else {
      vanished = !ReadDatabank(path, [&](DatabankLines& lines) {
        read_stamp = StampOf(lines.status());
        if (std::optional<FoundEntry> entry =
                lines.FindKey(text::UpperCase(trimmed_key))) {
          found = true;
          value = std::move(entry->value);
        }
      });
    }
  }
  FileStampValue cached_stamp = read_stamp;
  // The entry without a value is removed through a rewrite, whose swap file
  // needs the temporary directory; while the initialisation is still
  // settling it, the line is left to the initialisation's own write.
  if (found && value.empty() && !(initialising_ && temp_dir_.empty())) {
    FileStampValue cleaned = RemoveIfStillEmpty(databank, path, key);
    if (!cleaned.empty()) cached_stamp = cleaned;
  }
  if (!no_caching_ && !vanished) {
    caches_.ReadCache.FillInPlace([&](ValueSlot& slot) {
      slot.Path.assign(trimmed_path);
      slot.Stamp = cached_stamp;
      slot.Key.assign(trimmed_key);
      slot.Value.assign(value);
    });
  }
  if (log_on_) {
    WriteDatabankLog(log_lines::QueryRead(text::Trim(databank), file_number,
                                          std::string(trimmed_key), value));
  }
  return value;
}

FileStampValue Store::RemoveIfStillEmpty(const std::string& databank,
                                         const std::string& path,
                                         const std::string& key) {
  WriteHold hold(*this, path, false);
  if (hold.file() == nullptr) return {};
  bool still_empty = false;
  ReadDatabank(path, [&](DatabankLines& lines) {
    std::optional<FoundEntry> entry = lines.FindKey(text::TrimUpper(key));
    still_empty = entry && entry->value.empty();
  });
  if (!still_empty) return {};
  RemoveEntry(databank, key);
  platform::OpenFile* file = hold.file();
  return file == nullptr ? FileStampValue() : StampOf(file->Status());
}

}  // namespace databank
