// Holding a databank under this process's write lock, and the reads and
// appends that go through the held file.
#include "databank/log_lines.h"
#include "databank/store.h"
#include "platform/whole_append.h"
#include "text/text.h"

namespace databank {

std::string Store::StagingName(const platform::OpenFile& databank) {
  return "DSP." + databank.name() + ".NEW";
}

std::string Store::FormerName(const platform::OpenFile& databank) {
  return "DSP." + databank.name() + ".OLD";
}

std::string Store::Beside(const platform::OpenFile& file,
                          const std::string& name) {
  return FolderOf(file.path()) + "\\" + name;
}

std::string Store::FolderOf(const std::string& path) {
  const std::size_t separator = path.rfind('\\');
  return separator == std::string::npos ? "" : path.substr(0, separator);
}

Store::WriteHold::WriteHold(Store& store, const std::string& path, bool create)
    : store_(store), path_(path) {
  if (path.empty() || path.back() == '\\') return;
  if (HeldFile* held = store_.FindHeld(path)) {
    ++held->depth;
    holding_ = true;
    return;
  }
  std::unique_ptr<platform::OpenFile> file =
      store_.OpenLocked(path, platform::LockMode::kExclusive, create);
  if (file == nullptr) return;
  // A staging file left by a writer that died is not looked for here: it
  // harms nothing, and the next rewrite of the databank replaces it before
  // it makes its own (on a network disk the look is a round trip for every
  // name of the path, at every write).
  store_.held_.push_back({path, std::move(file), 1});
  holding_ = true;
}

Store::WriteHold::~WriteHold() {
  if (!holding_) return;
  for (auto it = store_.held_.begin(); it != store_.held_.end(); ++it) {
    if (it->path == path_ && --it->depth == 0) {
      store_.held_.erase(it);
      return;
    }
  }
}

platform::OpenFile* Store::WriteHold::file() {
  HeldFile* held = holding_ ? store_.FindHeld(path_) : nullptr;
  return held == nullptr ? nullptr : held->file.get();
}

std::unique_ptr<platform::OpenFile> Store::OpenLocked(const std::string& path,
                                                      platform::LockMode mode,
                                                      bool create) {
  try {
    return platform_.OpenLocked(path, mode, create);
  } catch (const platform::Error& error) {
    if (error.busy() && log_on_)
      WriteDatabankLog(log_lines::Busy(error.what()));
    throw;
  }
}

Store::HeldFile* Store::FindHeld(const std::string& path) {
  for (HeldFile& held : held_) {
    if (held.path == path) return &held;
  }
  return nullptr;
}

platform::FileStatus Store::HeldOrPathStatus(const std::string& path,
                                             HeldFile* held) {
  return held != nullptr ? held->file->Status() : platform_.Stat(path);
}

DatabankLines Store::LinesOf(platform::OpenFile& file, const std::string& path,
                             const platform::FileStatus& status) {
  std::shared_ptr<const ParsedFile> copy =
      parsed_files_.Find(path, status.identity);
  if (copy == nullptr && !parsed_files_.TooLarge(path, status.identity)) {
    copy = ParsedFile::Read(file, status.identity);
    if (copy != nullptr) {
      parsed_files_.Keep(path, copy);
    } else {
      parsed_files_.MarkTooLarge(path, status.identity);
    }
  }
  return DatabankLines(file, status, std::move(copy));
}

bool Store::ReadDatabank(const std::string& path,
                         const std::function<void(DatabankLines&)>& read) {
  if (path.empty() || path.back() == '\\') return false;
  if (HeldFile* held = FindHeld(path)) {
    DatabankLines lines = LinesOf(*held->file, path, held->file->Status());
    read(lines);
    return true;
  }
  std::unique_ptr<platform::OpenFile> file =
      OpenLocked(path, platform::LockMode::kShared, false);
  if (file == nullptr) return false;
  DatabankLines lines = LinesOf(*file, path, file->Status());
  read(lines);
  return true;
}

void Store::AppendHeld(platform::OpenFile& file, const std::string& bytes) {
  // A torn tail goes first, and a last line without its line end is ended,
  // so that the bytes start a line of their own.
  platform::AppendWhole(file, bytes, platform::Records::kLines);
}

void Store::AppendToDatabank(const std::string& path,
                             const std::string& bytes) {
  WriteHold hold(*this, path, true);
  platform::OpenFile* file = hold.file();
  if (file == nullptr) {
    throw platform::Error("cannot write", path, "it names a folder");
  }
  const platform::FileIdentity before = file->Status().identity;
  ForgetParsedCopy(path);
  AppendHeld(*file, bytes);
  MoveTimeOn(*file, before);
}

platform::FileStatus Store::MoveTimeOn(platform::OpenFile& file,
                                       const platform::FileIdentity& before) {
  platform::FileStatus status = file.Status();
  if (status.identity.modified_ns > before.modified_ns) return status;
  // Two writes within one tick of the file system's clock can leave the
  // same time; the step is the smallest the file system keeps.
  for (std::int64_t step :
       {std::int64_t{1000}, std::int64_t{1000000}, std::int64_t{1000000000}}) {
    file.SetModified(before.modified_ns + step);
    status = file.Status();
    if (status.identity.modified_ns > before.modified_ns) return status;
  }
  return status;
}

void Store::ForgetParsedCopy(const std::string& path) {
  // The copies of other files stay: each answers only for the version its
  // identity names, and this write changes no other file.
  parsed_files_.Forget(path);
  ViewWritten(path);
}

void Store::CheckEntry(const std::string& databank, const std::string& key,
                       const std::string& value) {
  const char* fault = nullptr;
  if (key.find_first_of("\r\n") != std::string::npos) {
    fault = "the key holds a line break";
  } else if (key.find('\0') != std::string::npos ||
             value.find('\0') != std::string::npos) {
    // A line with a NUL byte is what a write that a power cut tore leaves:
    // it would be taken for one and cut off.
    fault = "it holds a NUL byte";
  } else if (key.find('=') != std::string::npos) {
    fault = "the key holds \"=\"";
  } else if (value.find_first_of("\r\n") != std::string::npos) {
    fault = "the value holds a line break";
  }
  if (fault != nullptr) {
    throw platform::Error("cannot write the key [" + key + "] of", databank,
                          fault);
  }
}

}  // namespace databank
