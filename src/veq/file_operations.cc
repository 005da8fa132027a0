// The File module's log and path operations and variables as veq offers
// them (the interface file operations join in interface_file_operations.cc).
#include "files/file_access.h"
#include "veq/module_operations.h"
#include "veq/modules.h"

namespace veq {
namespace {

constexpr char kModule[] = "File";

Operation FileOperation(std::string name, std::vector<Parameter> parameters,
                        std::string result,
                        std::function<Result(Modules&, Arguments&)> run) {
  return {kModule, std::move(name), std::move(parameters), std::move(result),
          std::move(run)};
}

}  // namespace

void AddFileOperations(OperationTable& table) {
  table.Add(FileOperation("WriteLogLine",
                          {TextParameter("logName"), TextParameter("text")}, "",
                          [](Modules& m, Arguments& a) -> Result {
                            m.file_access().WriteLogLine(a.Text(0), a.Text(1));
                            return {};
                          }));
  table.Add(FileOperation("AppendLine",
                          {TextParameter("fileName"), TextParameter("text")},
                          "", [](Modules& m, Arguments& a) -> Result {
                            m.file_access().AppendLine(a.Text(0), a.Text(1));
                            return {};
                          }));
  table.Add(FileOperation("ResolveFilePath", {TextParameter("name")}, "t",
                          [](Modules& m, Arguments& a) -> Result {
                            return m.file_access().ResolveFilePath(a.Text(0));
                          }));
  table.Add(FileOperation("InitFileAccess", {}, "",
                          [](Modules& m, Arguments&) -> Result {
                            m.file_access().InitFileAccess();
                            return {};
                          }));
  table.Add(FileOperation("StartFileLog", {BooleanParameter("keepPrevious")},
                          "", [](Modules& m, Arguments& a) -> Result {
                            m.file_access().StartFileLog(a.Boolean(0));
                            return {};
                          }));

  table.AddVariable(
      {kModule,
       "TempDir",
       Kind::kText,
       [](Modules& m) -> Value { return m.file_access().TempDir(); },
       {}});
  table.AddVariable(
      {kModule,
       "FileLogOn",
       Kind::kBoolean,
       [](Modules& m) -> Value { return m.file_access().FileLogOn(); },
       {}});
}

}  // namespace veq
