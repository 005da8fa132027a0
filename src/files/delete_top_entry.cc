// Taking the top entry off an interface file while other programs may be
// appending to it.
//
// The remaining entries are written to a staging file beside the interface
// file, flushed, and renamed over it in one step, all under the file's
// exclusive lock: a crash at any point leaves the old file or the new one,
// both whole, and nothing anywhere else. Writers of ours wait for the lock
// and find the new file at the path.
#include <cerrno>

#include "files/entry_format.h"
#include "files/interface_files.h"
#include "files/log_names.h"
#include "platform/file_numbers.h"
#include "text/text.h"

namespace files {

namespace {

constexpr char kDeletedLog[] = "Deleted top entry from ";

std::string LoggedNumber(int number) { return " " + text::Decimal(number); }

// The path up to and including its last separator (or its drive's ":").
std::string FolderPrefix(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

}  // namespace

void InterfaceFiles::DeleteTopEntry(const std::string& file_name) {
  SeedFromClock();
  const std::string path = file_access_.ResolveFilePath(file_name);
  if (Length(path) == 0) return;
  std::unique_ptr<platform::OpenFile> file =
      platform_.OpenLocked(path, platform::LockMode::kExclusive, false);
  if (file == nullptr) throw platform::ErrnoError("cannot find", path, ENOENT);
  platform::FileNumber read_number(platform_.file_numbers());
  platform::FileNumber write_number(platform_.file_numbers());
  const std::int64_t length = file->Status().length;
  const std::string content = file->Read(0, length);
  // A torn entry at the end goes with the top one: it was never whole.
  const std::string rest = EntriesAfterTop(WholeEntries(content));
  // On a mount with lock files the name becomes this writer's own.
  std::unique_ptr<platform::OpenFile> staging =
      platform_.CreateBeside(*file, "ZEF." + file->name() + ".NEW");
  const std::string staged = staging->name();
  try {
    if (!rest.empty()) staging->Append(rest);
    staging->Sync();
    platform_.Replace(*file, *staging);
  } catch (const platform::Error&) {
    try {
      platform_.DeleteBeside(*file, staged);
    } catch (const platform::Error&) {
      // The first failure is the one to report.
    }
    throw;
  }
  staging->SyncFolder();
  // A program that takes no lock may have written into the file after it
  // was read: what it wrote follows the remaining entries.
  const std::int64_t grown = file->Status().length;
  if (grown > length) staging->Append(file->Read(length, grown - length));
  const int read = read_number.number();
  const int write = write_number.number();
  read_number.Close();
  write_number.Close();
  if (file_access_.FileLogOn()) {
    file_access_.WriteLogLine(
        kFileLog, kDeletedLog + path + "," + LoggedNumber(read) + ", swap " +
                      FolderPrefix(path) + staged + "," + LoggedNumber(write));
  }
}

}  // namespace files
