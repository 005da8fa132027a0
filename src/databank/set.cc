// Set and RemoveEntry: the store's write, by the cheapest method that keeps
// every other line as it was.
#include "databank/log_lines.h"
#include "databank/store.h"
#include "platform/whole_append.h"
#include "text/text.h"

namespace databank {

namespace {

// How often an in-place write scans again when a program that takes no lock
// keeps changing the file between the scan and the write; after that the
// standard method, which works from the file's content as it then is, takes
// over.
constexpr int kInscribeAttempts = 3;

}  // namespace

void Store::Set(const std::string& databank, const std::string& key,
                std::string& value) {
  if (text::Trim(databank).empty() || text::Trim(key).empty()) return;
  SetReport report;
  const std::string path = ResolveDatabankPath(databank);
  if (path.empty() || path.back() == '\\') return;
  const bool write_caching = !no_write_caching_ && !no_caching_;
  const bool removal = text::Trim(value).empty();
  // A removal writes no line, so no key can forge one.
  if (!removal) CheckEntry(databank, key, value);

  // The held file's status, when the write cache asked for it: the write
  // starts from it rather than ask the same again.
  std::optional<platform::FileStatus> held_status;
  if (!removal && write_caching) {
    HeldFile* held = held_.empty() ? nullptr : FindHeld(path);
    const platform::FileStatus status = HeldOrPathStatus(path, held);
    if (held != nullptr) held_status = status;
    if (IsFile(status)) {
      const std::string trimmed_path = text::Trim(path);
      const std::string trimmed_key = text::Trim(key);
      const std::string trimmed_value = text::Trim(value);
      const FileStampValue stamp = StampOf(status);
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
  }

  // The status the write left, as the write itself last saw it.
  std::optional<platform::FileStatus> written;
  {
    WriteHold hold(*this, path, /*create=*/!removal);
    if (removal) {
      report.methods += log_lines::kRemoving;
      const std::string upper_key = text::TrimUpper(key);
      RewriteForSet(databank, path, upper_key, "", report);
    } else {
      written = WriteValue(databank, path, key, value, report,
                           held_status ? &*held_status : nullptr);
    }
    platform::OpenFile* file = hold.file();
    if (!written && file != nullptr) written = file->Status();
  }
  const FileStampValue written_stamp =
      written ? StampOf(*written) : FileStampValue();
  if (written) {
    ViewWritten(path, &*written, parsed_files_.Find(path, written->identity));
  }

  ForgetSupersededValues(path, key, written ? &*written : nullptr);
  if (write_caching && !written_stamp.empty()) {
    caches_.WriteCache.Fill(
        {text::Trim(ResolveDatabankPath(databank)), written_stamp, key, value});
  }
  if (log_on_) {
    WriteDatabankLog(
        log_lines::SetDone(databank, report.new_file_number, key, value));
    WriteDatabankLog(log_lines::SetMethods(report.methods));
    WriteDatabankLog(log_lines::SetSwapSerial(report.swap_file_number));
    WriteDatabankLog(log_lines::SetBytesInscribed(report.bytes_inscribed));
  }
}

std::optional<platform::FileStatus> Store::WriteValue(
    const std::string& databank, const std::string& path,
    const std::string& key, std::string& value, SetReport& report,
    const platform::FileStatus* known) {
  platform::OpenFile& file = *FindHeld(path)->file;
  const std::string upper_key = text::TrimUpper(key);
  const std::string original_value = value;
  bool cut = false;
  for (int attempt = 1;; ++attempt) {
    const platform::FileStatus status =
        attempt == 1 && known != nullptr && !cut ? *known : file.Status();
    std::optional<FoundEntry> found;
    // The copy of the version scanned: it knows the bytes an in-place write
    // replaces, and gives the copy of the version that write makes.
    std::shared_ptr<const ParsedFile> copy;
    platform::TailCheck tail;
    tail.torn_from = status.length;
    if (status.length > 0) {
      DatabankLines lines = LinesOf(file, path, status);
      tail = lines.Tail();
      if (tail.torn_from < status.length && !cut) {
        // What a writer that died left half written goes first, under the
        // hold, before anything is written after it or beside it.
        ForgetParsedCopy(path);
        file.Truncate(tail.torn_from);
        cut = true;
        --attempt;
        continue;
      }
      found = lines.FindKey(upper_key);
      copy = lines.copy();
    }
    if (!found) {
      report.methods += log_lines::kAppending;
      if (tail.open_line) {
        // A person left the last line without its line end. Ending it in
        // place could let a power cut take the line for a torn one (the
        // length kept without the bytes), so the new version, the line
        // ended, goes in whole by the standard method.
        RewriteForSet(databank, path, upper_key, key + "=" + value + "\r\n",
                      report);
        return std::nullopt;
      }
      ForgetParsedCopy(path);
      platform::AppendWhole(file, key + "=" + value + "\r\n",
                            platform::Records::kLines, status.length, tail);
      return MoveTimeOn(file, status.identity);
    }
    if (text::UpperCase(found->value) == text::TrimUpper(value)) {
      report.methods = log_lines::kAlreadyRecorded;
      return status;
    }
    report.methods += log_lines::kOverwriting;
    const std::int64_t room = found->length - found->equals;
    // A room beyond what a value may take is not padded into memory: the
    // standard method writes the entry anew.
    if (static_cast<std::int64_t>(value.size()) > room ||
        room > kMaxValueBytes) {
      RewriteForSet(databank, path, upper_key,
                    text::Trim(key) + "=" + text::Trim(value) + "\r\n", report);
      return std::nullopt;
    }
    report.methods += log_lines::kInscribing;
    if (static_cast<std::int64_t>(value.size()) < room) {
      value.resize(room, ' ');
      report.methods += log_lines::StringEnlarged(room);
    }
    const Inscription inscribed =
        Inscribe(file, *found, value, status.identity, copy.get(), report);
    if (inscribed == Inscription::kAcrossSectors) {
      // One write that a power cut could keep in part: the standard method
      // puts the whole new version in place at once instead.
      value = original_value;
      report.methods = log_lines::kOverwriting;
      RewriteForSet(databank, path, upper_key,
                    text::Trim(key) + "=" + text::Trim(value) + "\r\n", report);
      return std::nullopt;
    }
    if (inscribed == Inscription::kWritten) {
      platform::FileStatus after = MoveTimeOn(file, status.identity);
      if (copy != nullptr) {
        if (auto inscribed = copy->Inscribed(found->begin, found->equals, value,
                                             after.identity)) {
          parsed_files_.Keep(path, std::move(inscribed));
        }
      }
      return after;
    }
    // A program that takes no lock changed the file after the scan: the
    // positions found may be wrong now, so nothing was written.
    value = original_value;
    if (attempt == kInscribeAttempts) {
      report.methods = log_lines::kOverwriting;
      RewriteForSet(databank, path, upper_key,
                    text::Trim(key) + "=" + text::Trim(value) + "\r\n", report);
      return std::nullopt;
    }
    report.methods.clear();
  }
}

void Store::RemoveEntry(const std::string& databank, const std::string& key) {
  if (log_on_) WriteDatabankLog(log_lines::RemoveEntry(databank, key));
  std::string empty;
  Set(databank, key, empty);
}

Store::Inscription Store::Inscribe(platform::OpenFile& file,
                                   const FoundEntry& line,
                                   const std::string& value,
                                   const platform::FileIdentity& expected,
                                   const ParsedFile* copy, SetReport& report) {
  platform::FileNumber number(platform_.file_numbers());
  if (file.Status().identity != expected) return Inscription::kFileChanged;
  // Offset (from 0) of the byte after the "=", and the bytes up to the end.
  const std::int64_t start = line.begin - 1 + line.equals;
  const std::int64_t room = line.length - line.equals;
  // The copy of the very version `expected` names holds those bytes already.
  std::string old;
  const CopiedLine* copied =
      copy == nullptr ? nullptr : copy->LineAt(line.begin);
  if (copied != nullptr && copied->length == line.length) {
    old = copy->Text(*copied).substr(line.equals);
  } else {
    old = file.Read(start, room);
  }
  if (static_cast<std::int64_t>(old.size()) != room) {
    return Inscription::kFileChanged;
  }
  // The bytes from the first that changes to the last go in one write, which
  // a disk keeps whole only within one sector: a crash never leaves part of
  // the new value beside part of the old.
  std::int64_t first = 0;
  while (first < room && old[first] == value[first]) ++first;
  std::int64_t changed = 0;
  std::int64_t last = first;
  for (std::int64_t i = first; i < room; ++i) {
    if (old[i] == value[i]) continue;
    ++changed;
    last = i;
  }
  if (changed == 0) {
    report.bytes_inscribed = 0;
    return Inscription::kWritten;
  }
  if ((start + first) / platform::kSectorBytes !=
      (start + last) / platform::kSectorBytes) {
    return Inscription::kAcrossSectors;
  }
  ForgetParsedCopy(file.path());
  try {
    file.Write(start + first, value.substr(first, last - first + 1));
  } catch (const platform::Error& error) {
    // A writer that lost its lock file wrote nothing (the check comes
    // first), and the file is another's now.
    if (error.lock_lost()) throw;
    // A write that failed part-way (a full disk, an I/O error) may have left
    // some of its bytes: the old value goes back, under the hold, before
    // anyone reads the line.
    try {
      file.Write(start, old);
    } catch (const platform::Error& again) {
      throw platform::Error(
          std::string(error.what()) +
          "; and the old value could not be put back: " + again.what());
    }
    throw;
  }
  report.bytes_inscribed = changed;
  return Inscription::kWritten;
}

}  // namespace databank
