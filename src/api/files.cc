// veq::Files over files::FileAccess and the logs' start rule.
#include "veq/files.h"

#include "api/former_names.h"
#include "api/modules.h"
#include "api/translate.h"
#include "logs/log_file.h"
#include "text/text.h"

namespace veq {

using detail::Translated;

void Files::WriteLogLine(const std::string& log_name, const std::string& text) {
  Translated([&] { modules_->file_access.WriteLogLine(log_name, text); });
}

void Files::StartLog(const std::string& log_name, bool keep_previous) {
  Translated([&] {
    logs::StartLog(modules_->host, modules_->file_access.LogPath(log_name),
                   keep_previous, logs::StartFailures::kRaise);
  });
}

void Files::AppendLine(const std::string& file_name, const std::string& text) {
  Translated([&] { modules_->file_access.AppendLine(file_name, text); });
}

std::string Files::ResolveFilePath(const std::string& name) const {
  return Translated(
      [&] { return modules_->file_access.ResolveFilePath(name); });
}

// Blank means empty after text::Trim, so a name of only spaces is refused. A name that
// files::IsFullFileName rejects is taken as relative to the program directory: "logs" becomes
// ProgramDirectory() + "\\logs".
void Files::CreateFolder(const std::string& folder) {
  Translated([&] {
    if (text::Trim(folder).empty()) {
      throw Error(Code::kBadArgument, "the folder name is blank");
    }
    modules_->platform.CreateFolder(
        files::IsFullFileName(folder)
            ? folder
            : modules_->platform.ProgramDirectory() + "\\" + folder);
  });
}

std::string Files::ProgramDirectory() const {
  return Translated([&] { return modules_->host.ProgramDirectory(); });
}

// The temporary folder is filled in lazily. An empty TempDir triggers InitFileAccess and is then
// read again; if it is still empty after that, the empty text is returned.
std::string Files::TempDir() const {
  return Translated([&] {
    if (modules_->file_access.TempDir().empty()) {
      modules_->file_access.InitFileAccess();
    }
    return modules_->file_access.TempDir();
  });
}

void Files::StartFileLog(bool keep_previous) {
  Translated([&] { modules_->file_access.StartFileLog(keep_previous); });
}

}  // namespace veq

// Each line adds a second exported name, the _ZN form, for a const member defined above whose own
// name is the _ZNK form, so both names reach the same code.
VEQ_FORMER_NON_CONST_NAME(
    3veq5Files15ResolveFilePathERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(3veq5Files16ProgramDirectoryB5cxx11Ev)
VEQ_FORMER_NON_CONST_NAME(3veq5Files7TempDirB5cxx11Ev)
