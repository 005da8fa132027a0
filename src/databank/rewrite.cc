// The standard method: the databank is rebuilt in a staging file beside it
// and put in place by one atomic rename, while its swap file tells the other
// programs that a rewrite is under way and holds the old content.
#include "databank/log_lines.h"
#include "databank/store.h"
#include "text/text.h"

namespace databank {

namespace {

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// Collects the kept lines and writes them to the staging file in large
// pieces; a line too long to have been scanned whole is copied from the old
// file piece by piece.
class StagingWriter {
 public:
  StagingWriter(platform::OpenFile& from, platform::OpenFile& to)
      : from_(from), to_(to) {}

  void AddLine(const ScannedLine& line) {
    if (!line.truncated) {
      pending_.append(line.text);
      pending_ += "\r\n";
      if (pending_.size() >= kWriteChunk) Flush();
      return;
    }
    Flush();
    const std::int64_t end = line.begin - 1 + line.length;
    for (std::int64_t offset = line.begin - 1; offset < end;) {
      std::string piece =
          from_.Read(offset, std::min<std::int64_t>(kWriteChunk, end - offset));
      if (piece.empty()) break;
      offset += static_cast<std::int64_t>(piece.size());
      to_.Append(piece);
    }
    pending_ = "\r\n";
  }

  // Text in place of a line: the line end follows.
  void AddText(std::string_view text) {
    pending_.append(text);
    pending_ += "\r\n";
    if (pending_.size() >= kWriteChunk) Flush();
  }

  void Add(const std::string& bytes) { pending_ += bytes; }

  void Flush() {
    if (pending_.empty()) return;
    to_.Append(pending_);
    pending_.clear();
  }

 private:
  platform::OpenFile& from_;
  platform::OpenFile& to_;
  std::string pending_;
};

}  // namespace

Store::RewriteNumbers Store::RewriteDatabank(const std::string& databank,
                                             const std::string& path,
                                             const KeepLine& keep,
                                             const std::string& tail) {
  return RewriteDatabank(
      databank, path,
      [&](const ScannedLine& line) {
        return keep(line) ? LineEdit{} : LineEdit{LineEdit::kDrop, {}};
      },
      [&] { return tail; });
}

Store::RewriteNumbers Store::RewriteDatabank(
    const std::string& databank, const std::string& path, const EditLine& edit,
    const std::function<std::string()>& tail) {
  WriteHold hold(*this, path, false);
  RewriteNumbers numbers;
  std::string swap;
  // The hard link (or copy) that makes the swap file claims its path at
  // once; when another program took it since the wait, wait again.
  std::unique_ptr<platform::OpenFile> swap_copy;
  for (;;) {
    swap = AllocateSwapFor(databank, path, hold.file());
    if (hold.file() == nullptr) return numbers;  // a removal from no file
    try {
      swap_copy = platform_.LinkOrCopy(*hold.file(), swap);
      break;
    } catch (const platform::Error& error) {
      if (!error.already_exists()) throw;
    }
  }
  platform::OpenFile& old_file = *hold.file();
  ForgetParsedCopy(path);
  const platform::FileIdentity before = old_file.Status().identity;
  std::unique_ptr<platform::OpenFile> staging;
  std::unique_ptr<platform::OpenFile> old_name;
  try {
    // The old version's second name beside the databank, for as long as the
    // swap file stands: a rewrite that dies after it put the new version in
    // place leaves the swap file behind, and the next one knows it by this
    // name for an older version of this very databank (AllocateSwap).
    platform_.DeleteBeside(old_file, FormerName(old_file));
    old_name =
        platform_.LinkOrCopy(old_file, Beside(old_file, FormerName(old_file)));
    platform::FileNumber new_file(platform_.file_numbers());
    numbers.new_file = new_file.number();
    staging = platform_.CreateBeside(old_file, StagingName(old_file));
    platform::FileNumber swap_file(platform_.file_numbers());
    numbers.swap_file = swap_file.number();
    StagingWriter writer(old_file, *staging);
    ScanLines(old_file, [&](const ScannedLine& line) {
      const LineEdit edited = edit(line);
      if (edited.kind == LineEdit::kKeep) writer.AddLine(line);
      if (edited.kind == LineEdit::kReplace) writer.AddText(edited.text);
      return true;
    });
    writer.Add(tail());
    writer.Flush();
    MoveTimeOn(*staging, before);
    staging->Sync();
    platform_.Replace(old_file, *staging);
  } catch (const platform::Error& error) {
    // A rewrite that stalled past its lock file may have replaced another
    // program's version, which the platform kept aside: the log says where.
    if (error.replaced_other()) {
      WriteDatabankLog(log_lines::ReplacedOther(error.what()));
    }
    DropMadeByRewrite(old_file, staging != nullptr ? staging->name() : "", swap,
                      !error.lock_lost());
    throw;
  } catch (...) {
    DropMadeByRewrite(old_file, staging != nullptr ? staging->name() : "", swap,
                      true);
    throw;
  }
  // From here on the new file is the held one; the old one's lock goes once
  // the swap file, the last name of the old content, is gone.
  platform::OpenFile& new_file = *staging;
  std::unique_ptr<platform::OpenFile> old_held =
      std::exchange(FindHeld(path)->file, std::move(staging));
  ForgetParsedCopy(path);
  // The new version stands for good before the swap file goes.
  new_file.SyncFolder();
  try {
    platform_.Delete(swap);
  } catch (const platform::Error&) {
    // Another program's time-out may have taken it away already.
    if (platform_.Stat(swap).exists) throw;
  }
  // The swap file's removal stands for good before the name that tells what
  // it was goes: a power cut never leaves the one without the other.
  platform_.SyncFolder(FolderOf(swap));
  try {
    platform_.DeleteBeside(new_file, FormerName(new_file));
  } catch (const platform::Error& error) {
    // The new version stood in place while the lock file was this writer's;
    // a program that took the lock file over since owns the name now.
    if (!error.lock_lost()) throw;
  }
  return numbers;
}

void Store::DropMadeByRewrite(platform::OpenFile& old_file,
                              const std::string& staging_name,
                              const std::string& swap, bool former_ours) {
  // The databank was not touched, or a late rename's error tells what it
  // did: only what this rewrite made goes.
  try {
    if (!staging_name.empty()) platform_.DeleteBeside(old_file, staging_name);
    platform_.Delete(swap);
    if (former_ours) platform_.DeleteBeside(old_file, FormerName(old_file));
  } catch (const platform::Error&) {
    // The first failure is the one to report.
  }
}

void Store::RewriteForSet(const std::string& databank, const std::string& path,
                          const std::string& upper_key, const std::string& tail,
                          SetReport& report) {
  report.methods += log_lines::kStandardMethod;
  RewriteNumbers numbers = RewriteDatabank(
      databank, path,
      [&](const ScannedLine& line) {
        if (!KeptByRewrite(line)) return false;
        if (!line.is_entry()) return true;
        std::optional<std::string_view> key = DatabankLines::Key(line);
        return !key || key->size() != upper_key.size() ||
               text::UpperCase(*key) != upper_key;
      },
      tail);
  report.new_file_number = numbers.new_file;
  report.swap_file_number = numbers.swap_file;
}

void Store::SetTogether(
    const std::string& databank,
    const std::vector<std::pair<std::string, std::string>>& values) {
  const std::string path = ResolveDatabankPath(databank);
  std::vector<std::string> upper_keys;
  for (const auto& [key, value] : values) {
    if (!text::Trim(value).empty()) CheckEntry(databank, key, value);
    upper_keys.push_back(text::TrimUpper(key));
  }
  auto index_of = [&](const ScannedLine& line) -> std::optional<std::size_t> {
    if (!line.is_entry()) return std::nullopt;
    std::optional<std::string_view> key = DatabankLines::Key(line);
    if (!key) return std::nullopt;
    for (std::size_t i = 0; i < upper_keys.size(); ++i) {
      if (key->size() == upper_keys[i].size() &&
          text::UpperCase(*key) == upper_keys[i]) {
        return i;
      }
    }
    return std::nullopt;
  };
  auto entry = [&](std::size_t i) {
    return text::Trim(values[i].first) + "=" + text::Trim(values[i].second);
  };
  std::vector<char> placed(values.size(), 0);
  RewriteNumbers numbers;
  {
    WriteHold hold(*this, path, false);
    if (hold.file() == nullptr) return;
    numbers = RewriteDatabank(
        databank, path,
        [&](const ScannedLine& line) -> LineEdit {
          if (!KeptByRewrite(line)) return {LineEdit::kDrop, {}};
          const std::optional<std::size_t> i = index_of(line);
          if (!i) return {};
          if (placed[*i] || text::Trim(values[*i].second).empty()) {
            return {LineEdit::kDrop, {}};
          }
          placed[*i] = 1;
          return {LineEdit::kReplace, entry(*i)};
        },
        [&] {
          std::string tail;
          for (std::size_t i = 0; i < values.size(); ++i) {
            if (!placed[i] && !text::Trim(values[i].second).empty()) {
              tail += entry(i) + "\r\n";
            }
          }
          return tail;
        });
  }
  for (const auto& [key, value] : values) {
    ForgetSupersededValues(path, key);
    if (!log_on_) continue;
    const bool removal = text::Trim(value).empty();
    if (removal) WriteDatabankLog(log_lines::RemoveEntry(databank, key));
    WriteDatabankLog(
        log_lines::SetDone(databank, numbers.new_file, key, value));
    WriteDatabankLog(log_lines::SetMethods(
        std::string(removal ? log_lines::kRemoving : log_lines::kOverwriting) +
        log_lines::kStandardMethod));
    WriteDatabankLog(log_lines::SetSwapSerial(numbers.swap_file));
    WriteDatabankLog(log_lines::SetBytesInscribed(0));
  }
}

}  // namespace databank
