// Set and RemoveEntry: the store's write, by the cheapest method that keeps
// every other line as it was.
#include "databank/log_lines.h"
#include "databank/store.h"
#include "text/text.h"

namespace databank {

namespace {

// How often an in-place write scans again when the file keeps changing
// between its scan and its write; after that the standard method, which
// works from the file's content as it then is, takes over.
constexpr int kInscribeAttempts = 3;

}  // namespace

void Store::Set(const std::string& databank, const std::string& key,
                std::string& value) {
  if (text::Trim(databank).empty() || text::Trim(key).empty()) return;
  SetReport report;
  const std::string path = ResolveDatabankPath(databank);
  if (path.empty() || path.back() == '\\') return;
  const bool write_caching = !no_write_caching_ && !no_caching_;

  if (text::Trim(value).empty()) {
    report.methods += log_lines::kRemoving;
    Rewrite(databank, path, key, value, report);
  } else {
    platform::FileStatus status = platform_.Stat(path);
    if (write_caching && IsFile(status)) {
      const std::string trimmed_path = text::Trim(path);
      const std::string trimmed_key = text::Trim(key);
      const std::string trimmed_value = text::Trim(value);
      const std::string stamp = StampOf(status);
      const ValueSlot* slot =
          caches_.WriteCache.Find([&](const ValueSlot& slot) {
            return text::Trim(slot.Path) == trimmed_path &&
                   slot.Stamp == stamp && text::Trim(slot.Key) == trimmed_key &&
                   text::Trim(slot.Value) == trimmed_value;
          });
      if (slot != nullptr) {
        if (log_on_) {
          WriteDatabankLog(log_lines::SetDecached(trimmed_path, trimmed_key,
                                                  text::Trim(slot->Value)));
        }
        return;
      }
    }

    const std::string upper_key = text::TrimUpper(key);
    const std::string original_value = value;
    for (int attempt = 1;; ++attempt) {
      if (!IsFile(status)) {
        report.methods += log_lines::kAppending;
        AppendEntry(path, key, value);
        break;
      }
      FoundLine found;
      platform::FileIdentity scanned;
      bool matched = false;
      bool recorded = false;
      {
        platform::FileNumber scan(platform_.file_numbers());
        std::shared_ptr<const ParsedFile> copy = ParsedCopy(path, status);
        if (copy == nullptr) {  // vanished since its status was taken
          status = {};
          continue;
        }
        scanned = copy->identity;
        if (const ParsedLine* line = copy->FindKey(upper_key)) {
          matched = true;
          std::string_view stored =
              std::string_view(line->text).substr(line->equals);
          recorded = text::TrimUpper(stored) == text::TrimUpper(value);
          found = {line->begin, static_cast<std::int64_t>(line->text.size()),
                   static_cast<std::int64_t>(line->equals)};
        }
      }
      if (!matched) {
        report.methods += log_lines::kAppending;
        AppendEntry(path, key, value);
        break;
      }
      if (recorded) {
        report.methods = log_lines::kAlreadyRecorded;
        break;
      }
      report.methods += log_lines::kOverwriting;
      const std::int64_t room = found.length - found.equals;
      if (static_cast<std::int64_t>(value.size()) > room) {
        Rewrite(databank, path, key, value, report);
        break;
      }
      report.methods += log_lines::kInscribing;
      if (static_cast<std::int64_t>(value.size()) < room) {
        value.resize(room, ' ');
        report.methods += log_lines::StringEnlarged(room);
      }
      if (Inscribe(path, found, value, scanned, report)) break;
      // Another program changed the file after the scan: the positions
      // found may be wrong now, so nothing was written.
      value = original_value;
      if (attempt == kInscribeAttempts) {
        report.methods = log_lines::kOverwriting;
        Rewrite(databank, path, key, value, report);
        break;
      }
      report.methods.clear();
      status = platform_.Stat(path);
    }
  }

  ForgetSupersededValues(path, key);
  if (write_caching) {
    platform::FileStatus written = platform_.Stat(path);
    if (IsFile(written)) {
      caches_.WriteCache.Fill({text::Trim(ResolveDatabankPath(databank)),
                               StampOf(written), key, value});
    }
  }
  if (log_on_) {
    WriteDatabankLog(
        log_lines::SetDone(databank, report.new_file_number, key, value));
    WriteDatabankLog(log_lines::SetMethods(report.methods));
    WriteDatabankLog(log_lines::SetSwapSerial(report.swap_file_number));
    WriteDatabankLog(log_lines::SetBytesInscribed(report.bytes_inscribed));
  }
}

void Store::RemoveEntry(const std::string& databank, const std::string& key) {
  if (log_on_) WriteDatabankLog(log_lines::RemoveEntry(databank, key));
  std::string empty;
  Set(databank, key, empty);
}

void Store::AppendEntry(const std::string& path, const std::string& key,
                        const std::string& value) {
  platform::FileNumber file(platform_.file_numbers());
  std::string bytes;
  // A last line without its line end would swallow the new entry: end it.
  platform::FileStatus status = platform_.Stat(path);
  if (IsFile(status) && status.length > 0) {
    std::string last = platform_.ReadBytes(path, status.length - 1, 1);
    if (last == "\r") {
      bytes = "\n";
    } else if (last != "\n") {
      bytes = "\r\n";
    }
  }
  bytes += key + "=" + value + "\r\n";
  ForgetParsedCopy(path);
  platform_.Append(path, bytes);
}

bool Store::Inscribe(const std::string& path, const FoundLine& line,
                     const std::string& value,
                     const platform::FileIdentity& expected,
                     SetReport& report) {
  platform::FileNumber file(platform_.file_numbers());
  platform::FileStatus now = platform_.Stat(path);
  if (!IsFile(now) || now.identity != expected) return false;
  // Offset (from 0) of the byte after the "=", and the bytes up to the end.
  const std::int64_t start = line.begin - 1 + line.equals;
  const std::int64_t room = line.length - line.equals;
  const std::string old = platform_.ReadBytes(path, start, room);
  if (static_cast<std::int64_t>(old.size()) != room) return false;
  ForgetParsedCopy(path);
  std::int64_t written = 0;
  for (std::int64_t i = 0; i < room;) {
    if (old[i] == value[i]) {
      ++i;
      continue;
    }
    std::int64_t run_end = i;
    while (run_end < room && old[run_end] != value[run_end]) ++run_end;
    platform_.WriteBytes(path, start + i, value.substr(i, run_end - i));
    written += run_end - i;
    i = run_end;
  }
  report.bytes_inscribed = written;
  return true;
}

}  // namespace databank
