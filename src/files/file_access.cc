// The File module's log writer, plain line append and log start.
#include "files/file_access.h"

#include "logs/log_file.h"
#include "platform/file_numbers.h"
#include "platform/whole_append.h"
#include "text/text.h"

namespace files {

FileAccess::FileAccess(platform::Platform& platform, databank::Store& store)
    : platform_(platform), store_(store) {}

std::string FileAccess::LogPath(const std::string& log_name) {
  std::string path = IsFullFileName(log_name)
                         ? log_name
                         : platform_.ProgramDirectory() + "\\" + log_name;
  // The file's own name decides, not its folder's: a program in "app-1.2"
  // still writes "Trace.log".
  const std::size_t name_start = path.find_last_of("\\/:") + 1;
  if (path.find('.', name_start) == std::string::npos) path += ".log";
  return path;
}

void FileAccess::WriteLogLine(const std::string& log_name,
                              const std::string& text) {
  const std::string path = LogPath(log_name);
  AppendLine(path, logs::TimeStamp(platform_.Now()) + "| " + text);
}

void FileAccess::AppendLine(const std::string& file_name,
                            const std::string& text) {
  const std::string path = ResolveFilePath(file_name);
  // The file counts as open, holding its number, while the line is written.
  platform::FileNumber number(platform_.file_numbers());
  platform::AppendToFile(platform_, path, text + "\r\n",
                         platform::Records::kLines);
}

void FileAccess::StartFileLog(bool keep_previous) {
  logs::StartLog(platform_, LogPath(kFileLog), keep_previous,
                 logs::StartFailures::kRaise);
  file_log_on_ = true;
}

}  // namespace files
