// veq::Files over files::FileAccess and the logs' start rule.
#include "veq/files.h"

#include "api/modules.h"
#include "api/translate.h"
#include "logs/log_file.h"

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

std::string Files::ResolveFilePath(const std::string& name) {
  return Translated(
      [&] { return modules_->file_access.ResolveFilePath(name); });
}

std::string Files::ProgramDirectory() {
  return Translated([&] { return modules_->host.ProgramDirectory(); });
}

std::string Files::TempDir() {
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
