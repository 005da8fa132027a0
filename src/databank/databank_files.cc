// Creating and deleting databanks, and finding a free numbered name.
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "databank/record_lines.h"
#include "databank/records.h"
#include "platform/file_numbers.h"
#include "text/text.h"

namespace databank {

namespace {

constexpr char kFlagKey[] = "INTERNAL FLAG";
constexpr char kExists[] = "EXISTS!";
constexpr char kDeleted[] = "DELETED!";
constexpr char kCreatedKey[] = "TDS";
constexpr char kUnrealDeleteKey[] = "Unreal delete";

std::string TwoDigits(int value) {
  std::string digits = text::Decimal(value);
  return digits.size() < 2 ? "0" + digits : digits;
}

// HH:MM:SS MM-DD-YYYY, the one form in which "TDS" is written, for a new
// databank and for an existing one alike.
std::string CreationStamp(int year, int month, int day, int hour, int minute,
                          int second) {
  std::string year_digits = text::Decimal(year);
  while (year_digits.size() < 4) year_digits = "0" + year_digits;
  return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second) +
         " " + TwoDigits(month) + "-" + TwoDigits(day) + "-" + year_digits;
}

// A file's modification time (seconds since the epoch) in local time.
std::string LocalCreationStamp(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  return CreationStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

void Records::CreateDatabank(const std::string& databank) {
  const std::string path = store_.ResolveDatabankPath(databank);
  if (path.empty() || text::EndsWith(path, "\\")) return;
  platform::Platform& platform = store_.platform();
  // The test for the file and what follows are one step for every other
  // writer; a databank that another program makes meanwhile is put right
  // like any existing one.
  const bool existed = DatabankFileExists(platform, path);
  Store::WriteHold hold(store_, path, true);
  platform::OpenFile* file = hold.file();
  if (!existed && file != nullptr && file->Status().length == 0) {
    const platform::ClockReading now = platform.Now();
    const std::string header = std::string(kFlagKey) + " = " + kExists +
                               "\r\n" + kCreatedKey + " = " +
                               CreationStamp(now.year, now.month, now.day,
                                             now.hour, now.minute, now.second) +
                               "\r\n";
    {
      platform::FileNumber held(platform.file_numbers());
      store_.AppendToDatabank(path, header);
    }
    store_.ForgetSupersededValues(path, kFlagKey);
    store_.ForgetSupersededValues(path, kCreatedKey);
    return;
  }

  // What the header lacks goes in as one write, so that no crash leaves a
  // part of it.
  std::vector<std::pair<std::string, std::string>> missing;
  if (store_.Query(databank, kCreatedKey).empty()) {
    missing.emplace_back(
        kCreatedKey, LocalCreationStamp(platform.Stat(path).modified_seconds));
  }
  const std::string flag = store_.Query(databank, kFlagKey);
  // Set takes a value that differs only in case as already recorded, so a
  // flag such as "exists!" is written anew by a rewrite.
  const bool case_only = flag != kExists && text::UpperCase(flag) == kExists;
  if (flag != kExists) missing.emplace_back(kFlagKey, kExists);
  if (missing.size() == 1 && !case_only) {
    std::string value = missing.front().second;
    store_.Set(databank, missing.front().first, value);
  } else if (!missing.empty()) {
    store_.SetTogether(databank, missing);
  }
}

void Records::DeleteDatabank(const std::string& databank) {
  const std::string path = store_.ResolveDatabankPath(databank);
  platform::Platform& platform = store_.platform();
  // An empty path or one ending in "\" names a directory: nothing to delete.
  if (path.empty() || text::EndsWith(path, "\\")) return;
  const platform::FileStatus status = platform.Stat(path);
  if (!status.exists) return;
  // Only a databank is deleted as one: a folder, pipe or device is never
  // reported deleted when nothing was.
  if (status.is_directory) {
    throw platform::ErrnoError("cannot delete", path, EISDIR);
  }
  if (status.is_special) {
    throw platform::Error("cannot delete", path, "not a regular file");
  }
  {
    // The test of "Unreal delete" and the deletion are one step for every
    // other writer; one waiting for the file finds it gone and starts anew.
    Store::WriteHold hold(store_, path, false);
    if (hold.file() == nullptr) return;
    if (text::TrimUpper(store_.Query(databank, kUnrealDeleteKey)) == "YES") {
      std::string deleted = kDeleted;
      store_.Set(databank, kFlagKey, deleted);
      return;
    }
    platform.Delete(path);
  }
  store_.ForgetParsedCopy(path);
  // A file made at the same path within the same second and of the same
  // length would carry the old file's stamp: no cached result of the old
  // file may answer for it.
  std::string resolved = path;
  store_.InvalidateCaches(resolved);
  std::string name = databank;
  store_.InvalidateCaches(name);
}

std::string Records::FreeDatabankName(std::string& directory) {
  if (!text::EndsWith(directory, "\\")) directory += "\\";
  platform::Platform& platform = store_.platform();
  // A folder of that name takes the name as much as a file: no databank
  // could be created there.
  for (std::int32_t number = 1;; ++number) {
    std::string candidate = directory + text::Decimal(number);
    if (!platform.Stat(candidate).exists) return candidate;
  }
}

}  // namespace databank
