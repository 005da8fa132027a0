// The File module's interface file operations as veq offers them.
#include "files/interface_files.h"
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

void AddInterfaceFileOperations(OperationTable& table) {
  const Parameter file_name = TextParameter("fileName");
  const Parameter text = TextParameter("text");
  table.Add(FileOperation("WriteEntry", {file_name, text}, "",
                          [](Modules& m, Arguments& a) -> Result {
                            m.interface_files().WriteEntry(a.Text(0),
                                                           a.Text(1));
                            return {};
                          }));
  table.Add(FileOperation("ReadTopEntry", {file_name}, "t",
                          [](Modules& m, Arguments& a) -> Result {
                            return m.interface_files().ReadTopEntry(a.Text(0));
                          }));
  table.Add(FileOperation("DeleteTopEntry", {file_name}, "",
                          [](Modules& m, Arguments& a) -> Result {
                            m.interface_files().DeleteTopEntry(a.Text(0));
                            return {};
                          }));
  table.Add(FileOperation("NewSwapName", {TextParameter("path")}, "t",
                          [](Modules& m, Arguments& a) -> Result {
                            return m.interface_files().NewSwapName(a.Text(0));
                          }));
  table.Add(FileOperation("AddSourceLine", {TextReference("address"), text},
                          "t", [](Modules& m, Arguments& a) -> Result {
                            return m.interface_files().AddSourceLine(a.Text(0),
                                                                     a.Text(1));
                          }));
  table.Add(FileOperation(
      "SplitSourceLine", {text}, "SourcedText",
      [](Modules& m, Arguments& a) -> Result {
        files::SourcedText split =
            m.interface_files().SplitSourceLine(a.Text(0));
        return Record{{{"Source", split.Source}, {"Text", split.Text}}};
      }));
  table.Add(FileOperation(
      "TrimLineBreaks", {text}, "t", [](Modules&, Arguments& a) -> Result {
        return files::InterfaceFiles::TrimLineBreaks(a.Text(0));
      }));
}

}  // namespace veq
