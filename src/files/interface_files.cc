// Writing and reading interface file entries, and the swap names used while
// the top entry is taken.
#include "files/interface_files.h"

#include <bit>
#include <cerrno>
#include <cstdio>

#include "files/entry_format.h"
#include "files/log_names.h"
#include "logs/log_file.h"
#include "platform/file_numbers.h"
#include "platform/whole_append.h"
#include "text/text.h"

namespace files {

namespace {

constexpr char kWroteLog[] = "Wrote down (";
constexpr char kReadLog[] = "Read (";

// How log lines show a file number: one leading blank.
std::string LoggedNumber(int number) { return " " + text::Decimal(number); }

// Formats the value in upper-case hexadecimal, for example 255 as "FF".
std::string UpperHex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", value);
  return buffer;
}

// True for "" and for text that trims to nothing, such as "   ".
bool IsBlank(const std::string& s) { return text::Trim(s).empty(); }

}  // namespace

InterfaceFiles::InterfaceFiles(platform::Platform& platform,
                               FileAccess& file_access, LocalIdSource local_id)
    : platform_(platform),
      file_access_(file_access),
      local_id_(std::move(local_id)) {}

void InterfaceFiles::WriteEntry(const std::string& file_name,
                                const std::string& text) {
  // Returns before ResolveFilePath, so a blank call never starts InitFileAccess.
  if (IsBlank(text) || IsBlank(file_name)) return;
  const std::string path = file_access_.ResolveFilePath(file_name);
  const std::string time_stamp = logs::TimeStamp(platform_.Now());
  // The check comes after the path is resolved, so the error names the full path.
  if (text.find('\0') != std::string::npos) {
    throw platform::Error("cannot write an entry to", path,
                          "the text holds a NUL byte");
  }
  // The number is held through the append and read before Close, so the log line shows the number
  // the file had while it was written.
  platform::FileNumber number(platform_.file_numbers());
  // One append per entry, whole or not at all after a crash: writers of
  // other programs never split it.
  platform::AppendToFile(platform_, path, EntryBytes(time_stamp, text),
                         platform::Records::kEntries);
  const int file_number = number.number();
  number.Close();
  if (file_access_.FileLogOn()) {
    file_access_.WriteLogLine(
        kFileLog, kWroteLog + path + "," + LoggedNumber(file_number) + "):" +
                      kLineEnd + " " + kEntryHeader + time_stamp + "| " + text);
  }
}

std::string InterfaceFiles::ReadTopEntry(const std::string& file_name) {
  if (IsBlank(file_name)) return "";
  const std::string path = file_access_.ResolveFilePath(file_name);
  // Length throws for a missing file or a directory. Only a file of length 0 returns empty here
  // without being read.
  if (Length(path) == 0) return "";
  platform::FileNumber number(platform_.file_numbers());
  // The whole file is read, its torn tail cut, and the top body taken. Nothing is written back.
  const std::string body = TopEntryBody(WholeEntries(platform_.ReadAll(path)));
  const int file_number = number.number();
  number.Close();
  // An empty body, such as a file holding only a header, is returned without a log line.
  if (!body.empty() && file_access_.FileLogOn()) {
    file_access_.WriteLogLine(kFileLog, kReadLog + path + "," +
                                            LoggedNumber(file_number) + "): [" +
                                            body + "]");
  }
  return body;
}

std::string InterfaceFiles::NewSwapName(const std::string& path) {
  // A swap name asked for on its own still lands in the temporary directory.
  if (file_access_.TempDir().empty()) file_access_.InitFileAccess();
  return FreeSwapName(file_access_.TempDir() + "\\", path);
}

std::string InterfaceFiles::FreeSwapName(const std::string& prefix,
                                         const std::string& path) {
  // Seeds only once per object unless DeleteTopEntry, which reseeds on every call, has run.
  if (!seeded_) SeedFromClock();
  const std::size_t separator = path.find_last_of("\\/:");
  const std::string file_name =
      separator == std::string::npos ? path : path.substr(separator + 1);
  // The range 0 to 4095 gives at most three hexadecimal digits, from "0" to "FFF".
  std::uniform_int_distribution<unsigned> random_number(0, 4095);
  // The counter makes each attempt's name differ even when the random
  // number repeats.
  for (unsigned counter = 1;; ++counter) {
    std::string candidate = prefix + "ZEF." + file_name + "." +
                            UpperHex(counter) + "." +
                            UpperHex(random_number(random_)) + ".TMP";
    if (!platform_.Stat(candidate).exists) return candidate;
  }
}

void InterfaceFiles::SeedFromClock() {
  // The clock value is reinterpreted bit for bit as a 32-bit seed, so two seeds differ whenever
  // the clock values' bits differ.
  random_.seed(
      std::bit_cast<std::uint32_t>(platform_.Now().seconds_since_midnight));
  seeded_ = true;
}

// Missing paths throw ENOENT and directories throw EISDIR, so callers only ever see the length of
// a real file.
std::int64_t InterfaceFiles::Length(const std::string& path) {
  const platform::FileStatus status = platform_.Stat(path);
  if (!status.exists) throw platform::ErrnoError("cannot find", path, ENOENT);
  if (status.is_directory) {
    throw platform::ErrnoError("cannot read", path, EISDIR);
  }
  return status.length;
}

}  // namespace files
