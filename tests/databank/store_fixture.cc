// The fixture of the store's tests.
#include "store_fixture.h"

#include "text/text.h"

namespace databank_test {

// Counts every call; a frozen time replaces only an existing file's modification time, so a
// missing file's status passes through unchanged and same-length writes within one test share a
// stamp.
platform::FileStatus ProbePlatform::Stat(const std::string& path) {
  ++stats;
  platform::FileStatus status = PlatformWrapper::Stat(path);
  if (frozen_seconds && status.exists) {
    status.modified_seconds = *frozen_seconds;
  }
  return status;
}

// The hook runs after the bytes are taken, so a hook that rewrites the file leaves this caller
// holding the version from before the change.
std::string ProbePlatform::ReadAll(const std::string& path) {
  ++reads;
  std::string bytes = PlatformWrapper::ReadAll(path);
  if (after_read_all) after_read_all(path);
  return bytes;
}

// Counted as a read, but no hook runs for it.
std::string ProbePlatform::ReadBytes(const std::string& path,
                                     std::int64_t offset, std::int64_t count) {
  ++reads;
  return PlatformWrapper::ReadBytes(path, offset, count);
}

// A hook that throws stops the append before anything reaches the file.
void ProbePlatform::Append(const std::string& path, const std::string& bytes) {
  if (before_append) before_append(path, bytes);
  PlatformWrapper::Append(path, bytes);
}

std::optional<std::string> ProbePlatform::ListedName(const std::string& path) {
  std::optional<std::string> name = PlatformWrapper::ListedName(path);
  // The name is fetched before the hook runs, so a rename done by the hook is not reflected in the
  // returned name.
  if (after_listed_name) after_listed_name(path);
  return name;
}

void ProbePlatform::Sleep(std::chrono::milliseconds duration) {
  PlatformWrapper::Sleep(duration);
  // Running after the wrapped sleep lets a hook act once the clock has advanced, for example when
  // three seconds have been slept.
  if (after_sleep) after_sleep();
}

namespace {

// A log's append reads its own last line: the counts are those of the
// databanks.
bool IsLog(const std::string& path) {
  // Case-insensitive suffix test that needs at least one character before it:
  // "C:\\Program\\Database_IO.log" matches, while ".log" alone does not.
  return path.size() > 4 &&
         text::UpperCase(path.substr(path.size() - 4)) == ".LOG";
}

// An open file that reports its reads and writes to the probe's hooks.
class ProbeFile final : public platform::OpenFileWrapper {
 public:
  ProbeFile(std::unique_ptr<platform::OpenFile> inner, ProbePlatform& probe)
      : OpenFileWrapper(std::move(inner)), probe_(probe) {}

  std::string Read(std::int64_t offset, std::int64_t count) override {
    // Log reads stay out of the count, yet the hook still sees them with the log's path.
    if (!IsLog(path())) ++probe_.reads;
    std::string bytes = OpenFileWrapper::Read(offset, count);
    if (probe_.after_read_all) probe_.after_read_all(path());
    return bytes;
  }
  void Write(std::int64_t offset, const std::string& bytes) override {
    if (probe_.before_append) probe_.before_append(path(), bytes);
    OpenFileWrapper::Write(offset, bytes);
  }
  void Append(const std::string& bytes) override {
    if (probe_.before_append) probe_.before_append(path(), bytes);
    OpenFileWrapper::Append(bytes);
  }

 private:
  ProbePlatform& probe_;
};

}  // namespace

std::unique_ptr<platform::OpenFile> ProbePlatform::OpenLocked(
    const std::string& path, platform::LockMode mode, bool create) {
  // Log opens are neither counted nor reported to before_write_lock.
  if (IsLog(path)) return PlatformWrapper::OpenLocked(path, mode, create);
  ++opens;
  if (mode == platform::LockMode::kExclusive && before_write_lock) {
    before_write_lock(path);
  }
  return PlatformWrapper::OpenLocked(path, mode, create);
}

std::unique_ptr<platform::OpenFile> ProbePlatform::WrapOpenFile(
    std::unique_ptr<platform::OpenFile> file) {
  // Each file keeps a reference to this probe, so the probe must outlive every file it opened.
  return std::make_unique<ProbeFile>(std::move(file), *this);
}

// probe_ is declared before store_, so it is built first and the store holds a probe that already
// exists.
StoreTest::StoreTest() : probe_(platform()), store_(probe_) {
  MakeFolder(kTemp);
  WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
}

void StoreTest::StartLog() {
  Initialise();
  store_.StartDatabankLog(false);
}

std::vector<std::string> StoreTest::LogLines() {
  std::vector<std::string> lines;
  if (!FileExists(kLog)) return lines;
  std::string bytes = ReadFile(kLog);
  std::size_t pos = 0;
  // "a\r\nb" gives "a" and "b", and the trailing "b" without CR LF is reported as a failure; an
  // empty log gives no lines.
  while (pos < bytes.size()) {
    std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "log line without CR LF: " << bytes.substr(pos);
      lines.push_back(bytes.substr(pos));
      break;
    }
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::vector<std::string> StoreTest::LogTexts() {
  std::vector<std::string> texts;
  for (const std::string& line : LogLines()) {
    std::size_t bar = line.find("| ");
    EXPECT_NE(bar, std::string::npos) << line;
    // A line without "| " is flagged but kept whole, so one bad line does not shift the texts that
    // follow it.
    texts.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
  }
  return texts;
}

std::string StoreTest::SetValue(const std::string& databank,
                                const std::string& key,
                                const std::string& value) {
  std::string written = value;
  // Set may rewrite the string it is given, as a padded in-place write does, turning "7" into "7
  // ".
  store_.Set(databank, key, written);
  return written;
}

}  // namespace databank_test
