/** @file
 * Log files and the paths of a program's own files.
 *
 * A log line is the time stamp ("12-11-2026 14:03:27.5"), "| ", the text
 * and CR LF. A name that is not a full path (one with ":" or beginning
 * with "\\\\") lies in the program's directory.
 */
#ifndef VEQ_FILES_H_
#define VEQ_FILES_H_

#include <string>

#include "veq/export.h"

namespace veq {

namespace detail {
struct Modules;
}  // namespace detail

/** A handle on the file operations of a Program (Program::files()). Errors
 * are thrown as veq::Error. */
class VEQ_EXPORT Files {
 public:
  /** Appends a log line to the log `log_name` (".log" added when the file's
   * own name, not its folder's, has no "."). */
  void WriteLogLine(const std::string& log_name, const std::string& text);
  /** Starts the log `log_name` afresh: the old one is deleted, or kept as
   * "<log>.x" when `keep_previous` (the older ".x" then goes). */
  void StartLog(const std::string& log_name, bool keep_previous);
  /** Appends the text and CR LF to the file. */
  void AppendLine(const std::string& file_name, const std::string& text);
  /** Where a file name lies: the program's directory, "\\" and the name,
   * unless the name is a full path. */
  std::string ResolveFilePath(const std::string& name) const;
  /** Creates the folder and its missing parents, through the drives as
   * every path: names that exist in another case are used as they are. A
   * name that is not a full path lies in the program's directory. An
   * existing folder is no error; a file in the way is Error kFile. */
  void CreateFolder(const std::string& folder);
  /** The program's directory in Windows form, without a final "\\". */
  std::string ProgramDirectory() const;
  /** The folder for temporary files (the locator's "Temporary path", else
   * VEQ, TEMP, TMP, else C:\\Temp of the drives folder). */
  std::string TempDir() const;
  /** Starts "ZEF_use.log" afresh and logs every interface file operation. */
  void StartFileLog(bool keep_previous);

 private:
  friend class Program;
  explicit Files(detail::Modules* modules) noexcept : modules_(modules) {}
  detail::Modules* modules_;
};

}  // namespace veq

#endif  // VEQ_FILES_H_
