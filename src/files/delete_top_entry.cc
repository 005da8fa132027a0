// Taking the top entry off an interface file while other programs may be
// appending to it.
//
// The file is moved to a swap file first, so that writers start a new file
// at the same path. The remaining entries are staged in a file beside the
// interface file and renamed into place only while no file stands there;
// whatever writers appended to a new file in between is moved behind them
// first. So newer entries never end up before older ones, and the final
// rename never crosses file systems.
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
  const std::string swap = NewSwapName(path);
  platform_.Rename(path, swap);
  platform::FileNumber read_number(platform_.file_numbers());
  platform::FileNumber write_number(platform_.file_numbers());
  std::string content;
  try {
    content = platform_.ReadAll(swap);
    PutBack(path, EntriesAfterTop(content));
  } catch (const platform::Error&) {
    // The rest could not be put back (a full disk): the file goes back
    // whole, its top entry too, unless a writer has started a new one.
    try {
      if (!platform_.Stat(path).exists) platform_.Rename(swap, path);
    } catch (const platform::Error&) {
      // The first failure is the one to report; the file stays at `swap`.
    }
    throw;
  }
  DropMovedAside(swap, content.size(), path);
  const int read = read_number.number();
  const int write = write_number.number();
  read_number.Close();
  write_number.Close();
  if (file_access_.FileLogOn()) {
    file_access_.WriteLogLine(kFileLog, kDeletedLog + path + "," +
                                            LoggedNumber(read) + ", swap " +
                                            swap + "," + LoggedNumber(write));
  }
}

void InterfaceFiles::PutBack(const std::string& path, const std::string& rest) {
  if (rest.empty()) {
    // Leaves an emptied file behind, or whatever a writer started meanwhile.
    platform_.Append(path, "");
    return;
  }
  const std::string prefix = FolderPrefix(path);
  const std::string staged = FreeSwapName(prefix, path);
  try {
    platform_.WriteAll(staged, rest);
  } catch (const platform::Error&) {
    try {
      if (platform_.Stat(staged).exists) platform_.Delete(staged);
    } catch (const platform::Error&) {
      // The first failure is the one to report.
    }
    throw;
  }
  while (true) {
    if (platform_.Stat(path).exists) {
      const std::string newer_path = FreeSwapName(prefix, path);
      platform_.Rename(path, newer_path);
      const std::string newer = platform_.ReadAll(newer_path);
      platform_.Append(staged, newer);
      DropMovedAside(newer_path, newer.size(), staged);
    }
    try {
      platform_.Rename(staged, path);
      return;
    } catch (const platform::Error&) {
      // The rename never replaces a file: when a writer started a new file
      // since the test above, its entries go behind the staged ones next
      // round. Any other failure goes to the caller.
      if (!platform_.Stat(path).exists) throw;
    }
  }
}

void InterfaceFiles::DropMovedAside(const std::string& aside,
                                    std::size_t read_length,
                                    const std::string& path) {
  // A writer that opened the file just before it was moved writes into the
  // moved file; what it wrote after the read is kept, not deleted with it.
  if (static_cast<std::size_t>(platform_.Stat(aside).length) > read_length) {
    platform_.Append(path, platform_.ReadAll(aside).substr(read_length));
  }
  platform_.Delete(aside);
}

}  // namespace files
