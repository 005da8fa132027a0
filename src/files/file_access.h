// The File module's log writer, plain line append, path resolution and
// temporary directory.
#ifndef KORVAN_FILES_FILE_ACCESS_H_
#define KORVAN_FILES_FILE_ACCESS_H_

#include <string>
#include <string_view>

#include "files/log_names.h"
#include "platform/platform.h"

namespace databank {
class Store;
}  // namespace databank

namespace files {

// Whether the File module takes a file name as a full path: one that holds
// ":" (a drive) or begins with two separators (a network path,
// "\\server\share\..."). Names formed from a program's directory on a share
// are such paths, so they never get the directory twice.
bool IsFullFileName(std::string_view name);

class FileAccess {
 public:
  // `platform` and `store` must outlive this object.
  FileAccess(platform::Platform& platform, databank::Store& store);
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  // Appends TimeStamp, "| " and the text to the log `log_name` (in the
  // program's directory unless it is a full path, see IsFullFileName;
  // ".log" added when the path has no "."). Looks at no switch.
  void WriteLogLine(const std::string& log_name, const std::string& text);
  // Appends the text and CR LF to the file ResolveFilePath(file_name).
  void AppendLine(const std::string& file_name, const std::string& text);
  // The program's directory, "\" and the name, unless the name is a full
  // path (see IsFullFileName), which is used as it stands. A program's
  // directory on a network share is used like any other: a relative name
  // lies in it. Runs InitFileAccess at the first call.
  std::string ResolveFilePath(const std::string& name);
  // Settles TempDir (locator, VEQ, TEMP, TMP, program's directory).
  void InitFileAccess();
  // Starts "ZEF_use.log" afresh and turns FileLogOn on.
  void StartFileLog(bool keep_previous);

  // The path WriteLogLine writes the log `log_name` to: in the program's
  // directory unless the name is a full path, with ".log" added when the
  // file's name (the path's last part) has no ".". Every module's log start
  // uses it with logs::StartLog.
  std::string LogPath(const std::string& log_name);

  const std::string& TempDir() const { return temp_dir_; }
  bool FileLogOn() const { return file_log_on_; }

 private:
  platform::Platform& platform_;
  databank::Store& store_;
  std::string temp_dir_;
  bool initialising_ = false;
  bool file_log_on_ = false;
  std::string memo_name_;
  std::string memo_path_;
};

}  // namespace files

#endif  // KORVAN_FILES_FILE_ACCESS_H_
