// CrashRecorder: each platform call of an operation as the file-system calls
// it made.
#include "crash_recorder.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

namespace {

// "C/Status/x" gives "C/Status"; a name without a slash gives "".
std::string Parent(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? "" : relative.substr(0, slash);
}

// Shows at most the first 40 bytes, with CR, LF and NUL escaped, adding "..." when more follow.
std::string Shown(const std::string& bytes) {
  std::string shown;
  for (char c : bytes.substr(0, 40)) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return bytes.size() > 40 ? shown + "..." : shown;
}

// Records the calls of an open file of the recorder.
class RecordedFile final : public platform::OpenFileWrapper {
 public:
  // Each call is recorded after the wrapped call returns, so a call that throws records nothing.
  RecordedFile(std::unique_ptr<platform::OpenFile> inner,
               CrashRecorder& recorder)
      : OpenFileWrapper(std::move(inner)), recorder_(recorder) {}

  void Write(std::int64_t offset, const std::string& bytes) override {
    OpenFileWrapper::Write(offset, bytes);
    recorder_.Record({FsOp::kWrite, "", "", recorder_.FileOf(*this), offset,
                      bytes, "Write"});
  }
  void Append(const std::string& bytes) override {
    // The offset is the length before the append, where the new bytes land.
    const std::int64_t offset = inner().Status().length;
    OpenFileWrapper::Append(bytes);
    recorder_.Record({FsOp::kWrite, "", "", recorder_.FileOf(*this), offset,
                      bytes, "Append"});
  }
  void Truncate(std::int64_t length) override {
    OpenFileWrapper::Truncate(length);
    recorder_.Record({FsOp::kTruncate, "", "", recorder_.FileOf(*this), length,
                      "", "Truncate"});
  }
  void Sync() override {
    OpenFileWrapper::Sync();
    recorder_.Record(
        {FsOp::kSync, "", "", recorder_.FileOf(*this), 0, "", "Sync"});
  }
  void SyncFolder() override {
    OpenFileWrapper::SyncFolder();
    // A folder flush is recorded by the relative path of the file's folder, with no file number.
    recorder_.Record({FsOp::kSyncFolder, Parent(recorder_.Relative(path())), "",
                      0, 0, "", "SyncFolder"});
  }

 private:
  CrashRecorder& recorder_;
};

}  // namespace

// Each line names the platform call that made the step, in parentheses.
std::string FsOp::Describe() const {
  const std::string where = call.empty() ? "" : " (" + call + ")";
  switch (kind) {
    case kCreate:
      return "create " + path + " as file " + std::to_string(file) + where;
    case kWrite:
      return "write " + std::to_string(bytes.size()) + " bytes [" +
             Shown(bytes) + "] at " + std::to_string(offset) + " of file " +
             std::to_string(file) + where;
    case kTruncate:
      return "truncate file " + std::to_string(file) + " to " +
             std::to_string(offset) + where;
    case kSync:
      return "flush file " + std::to_string(file) + where;
    case kRename:
      return "rename " + path + " to " + to + where;
    case kLink:
      return "link file " + std::to_string(file) + " as " + to + where;
    case kUnlink:
      return "unlink " + path + where;
    case kSyncFolder:
      return "flush folder " + path + where;
  }
  return "?";
}

CrashRecorder::CrashRecorder(platform::Platform& target, std::string root,
                             HostPath host_path)
    : PlatformWrapper(target),
      root_(std::move(root)),
      host_path_(std::move(host_path)) {}

// Start must run before the recorded operation. The next number is one past the highest in the
// starting image: files 1 and 4 make it 5.
void CrashRecorder::Start() {
  ops_.clear();
  start_ = FsImage::Take(root_, &ids_);
  next_id_ = 1;
  for (const auto& [file, bytes] : start_.files) {
    next_id_ = std::max(next_id_, file + 1);
  }
}

void CrashRecorder::Record(FsOp op) { ops_.push_back(std::move(op)); }

// The host path must lie strictly inside the root. With root "/t/r", "/t/r/C/x" gives "C/x", while
// "/t/r" itself or "/t/rx/y" throws.
std::string CrashRecorder::Relative(const std::string& windows_path) {
  const std::string host = host_path_(windows_path);
  if (host.size() <= root_.size() + 1 || host.compare(0, root_.size(), root_) ||
      host[root_.size()] != '/') {
    throw std::logic_error("a file outside the recorded folder: " + host);
  }
  return host.substr(root_.size() + 1);
}

// lstat does not follow links, so a link whose target is missing still counts as existing.
bool CrashRecorder::Exists(const std::string& relative) {
  struct stat st;
  return ::lstat((root_ + "/" + relative).c_str(), &st) == 0;
}

// Files are told apart by device and inode. One not seen before gets the next number, and a
// missing file gives 0.
int CrashRecorder::FileAt(const std::string& relative) {
  struct stat st;
  if (::stat((root_ + "/" + relative).c_str(), &st) != 0) return 0;
  auto [it, added] = ids_.try_emplace({st.st_dev, st.st_ino}, next_id_);
  if (added) ++next_id_;
  return it->second;
}

int CrashRecorder::NewFileAt(const std::string& relative) {
  struct stat st;
  if (::stat((root_ + "/" + relative).c_str(), &st) != 0) {
    throw std::logic_error("no file was made at " + relative);
  }
  // The host may give a new file the number of one removed before.
  const int id = next_id_++;
  ids_[{st.st_dev, st.st_ino}] = id;
  return id;
}

// The identity is read from the innermost file, through any wrappers around it.
int CrashRecorder::FileOf(platform::OpenFile& file) {
  const platform::FileIdentity identity =
      platform::OpenFileWrapper::Unwrap(file).Status().identity;
  auto [it, added] = ids_.try_emplace(
      {static_cast<dev_t>(identity.device), static_cast<ino_t>(identity.inode)},
      next_id_);
  if (added) ++next_id_;
  return it->second;
}

std::string CrashRecorder::ReadRelative(const std::string& relative) {
  std::ifstream in(root_ + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The step is recorded as the difference between the file's bytes before and after. A truncate at
// the first differing byte is recorded when old bytes were lost, then a write of the rest. "abc"
// to "abcde" records only "de" written at 3.
void CrashRecorder::Append(const std::string& path, const std::string& bytes) {
  const std::string relative = Relative(path);
  const bool existed = Exists(relative);
  const std::string before = existed ? ReadRelative(relative) : "";
  PlatformWrapper::Append(path, bytes);
  const std::string after = ReadRelative(relative);
  const int file = existed ? FileAt(relative) : NewFileAt(relative);
  if (!existed) Record({FsOp::kCreate, relative, "", file, 0, "", "Append"});
  std::size_t same = 0;
  while (same < before.size() && same < after.size() &&
         before[same] == after[same]) {
    ++same;
  }
  if (same < before.size()) {
    Record({FsOp::kTruncate, "", "", file, static_cast<std::int64_t>(same), "",
            "Append"});
  }
  if (same < after.size()) {
    Record({FsOp::kWrite, "", "", file, static_cast<std::int64_t>(same),
            after.substr(same), "Append"});
  }
}

// A rewrite of an existing file is recorded as a truncate to 0 followed by one write of all the
// bytes. A new file is recorded as a create followed by that write.
void CrashRecorder::WriteAll(const std::string& path,
                             const std::string& bytes) {
  const std::string relative = Relative(path);
  const bool existed = Exists(relative);
  PlatformWrapper::WriteAll(path, bytes);
  const int file = existed ? FileAt(relative) : NewFileAt(relative);
  Record(existed ? FsOp{FsOp::kTruncate, "", "", file, 0, "", "WriteAll"}
                 : FsOp{FsOp::kCreate, relative, "", file, 0, "", "WriteAll"});
  Record({FsOp::kWrite, "", "", file, 0, bytes, "WriteAll"});
}

void CrashRecorder::WriteBytes(const std::string& path, std::int64_t offset,
                               const std::string& bytes) {
  PlatformWrapper::WriteBytes(path, offset, bytes);
  Record({FsOp::kWrite, "", "", FileAt(Relative(path)), offset, bytes,
          "WriteBytes"});
}

void CrashRecorder::Rename(const std::string& from, const std::string& to) {
  const std::string from_relative = Relative(from);
  PlatformWrapper::Rename(from, to);
  Record({FsOp::kRename, from_relative, Relative(to), 0, 0, "", "Rename"});
}

void CrashRecorder::Delete(const std::string& path) {
  const std::string relative = Relative(path);
  PlatformWrapper::Delete(path);
  Record({FsOp::kUnlink, relative, "", 0, 0, "", "Delete"});
}

void CrashRecorder::SyncFolder(const std::string& path) {
  PlatformWrapper::SyncFolder(path);
  Record({FsOp::kSyncFolder, Relative(path), "", 0, 0, "", "SyncFolder"});
}

// With `create` false the file is taken to exist already, so no create is recorded. A failed open
// (nullptr) records nothing either.
std::unique_ptr<platform::OpenFile> CrashRecorder::OpenLocked(
    const std::string& path, platform::LockMode mode, bool create) {
  const bool existed = !create || Exists(Relative(path));
  std::unique_ptr<platform::OpenFile> file =
      PlatformWrapper::OpenLocked(path, mode, create);
  if (file != nullptr && !existed) {
    const std::string relative = Relative(file->path());
    Record({FsOp::kCreate, relative, "", NewFileAt(relative), 0, "",
            "OpenLocked"});
  }
  return file;
}

std::unique_ptr<platform::OpenFile> CrashRecorder::CreateBeside(
    platform::OpenFile& beside, const std::string& name) {
  // The new file goes in the folder of `beside`.
  const std::string relative = Parent(Relative(beside.path())) + "/" + name;
  const bool existed = Exists(relative);
  std::unique_ptr<platform::OpenFile> file =
      PlatformWrapper::CreateBeside(beside, name);
  // A file already at that name is recorded as unlinked before the create, since the new file
  // takes its place.
  if (existed) Record({FsOp::kUnlink, relative, "", 0, 0, "", "CreateBeside"});
  Record({FsOp::kCreate, relative, "", NewFileAt(relative), 0, "",
          "CreateBeside"});
  return file;
}

void CrashRecorder::DeleteBeside(platform::OpenFile& beside,
                                 const std::string& name) {
  const std::string relative = Parent(Relative(beside.path())) + "/" + name;
  const bool existed = Exists(relative);
  PlatformWrapper::DeleteBeside(beside, name);
  if (existed) Record({FsOp::kUnlink, relative, "", 0, 0, "", "DeleteBeside"});
}

// The replacement is recorded as renamed over the target's path.
void CrashRecorder::Replace(platform::OpenFile& target,
                            platform::OpenFile& replacement) {
  const std::string from = Relative(replacement.path());
  const std::string to = Relative(target.path());
  PlatformWrapper::Replace(target, replacement);
  Record({FsOp::kRename, from, to, 0, 0, "", "Replace"});
}

std::unique_ptr<platform::OpenFile> CrashRecorder::LinkOrCopy(
    platform::OpenFile& file, const std::string& to) {
  const int source = FileOf(file);
  std::unique_ptr<platform::OpenFile> copy =
      PlatformWrapper::LinkOrCopy(file, to);
  const std::string relative = Relative(to);
  // A nullptr result is recorded as a link of the source file's number at `to`. Otherwise the copy
  // is recorded as a new file holding the bytes read back from it.
  if (copy == nullptr) {
    Record({FsOp::kLink, "", relative, source, 0, "", "LinkOrCopy"});
    return copy;
  }
  const int made = NewFileAt(relative);
  Record({FsOp::kCreate, relative, "", made, 0, "", "LinkOrCopy"});
  Record({FsOp::kWrite, "", "", made, 0, ReadRelative(relative), "LinkOrCopy"});
  return copy;
}

// Every opened file is wrapped, so writes, truncates and flushes through it are recorded as well.
std::unique_ptr<platform::OpenFile> CrashRecorder::WrapOpenFile(
    std::unique_ptr<platform::OpenFile> file) {
  return std::make_unique<RecordedFile>(std::move(file), *this);
}

}  // namespace test_support
