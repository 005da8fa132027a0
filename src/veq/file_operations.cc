// The File module's log and path operations and variables as veq offers
// them (the interface file operations join in interface_file_operations.cc).
#include "files/file_access.h"
#include "veq/module_operations.h"
#include "veq/modules.h"

namespace veq {
namespace {

constexpr char kModule[] = "File";

}  // namespace

// Each lambda reads the arguments by position, so the indexes must follow the parameter lists;
// operations whose result is "" return an empty Result.
void AddFileOperations(OperationTable& table) {
  table.Add(Operation{kModule,
                      "WriteLogLine",
                      {TextParameter("logName"), TextParameter("text")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.file_access().WriteLogLine(a.Text(0), a.Text(1));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "AppendLine",
                      {TextParameter("fileName"), TextParameter("text")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.file_access().AppendLine(a.Text(0), a.Text(1));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "ResolveFilePath",
                      {TextParameter("name")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        // ResolveFilePath is the only operation here with a text result; its
                        // return value becomes the Result.
                        return m.file_access().ResolveFilePath(a.Text(0));
                      }});
  // InitFileAccess takes no parameters, so its lambda leaves Arguments unnamed and batch expects a
  // one-element line such as ["InitFileAccess"].
  table.Add(Operation{
      kModule, "InitFileAccess", {}, "", [](Modules& m, Arguments&) -> Result {
        m.file_access().InitFileAccess();
        return {};
      }});
  table.Add(Operation{kModule,
                      "StartFileLog",
                      {BooleanParameter("keepPrevious")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        // keepPrevious has already been parsed as a Boolean by the time
                        // a.Boolean(0) reads it.
                        m.file_access().StartFileLog(a.Boolean(0));
                        return {};
                      }});

  // Neither variable has a setter, so batch refuses Let on both and help lists them as "Get" only.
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
