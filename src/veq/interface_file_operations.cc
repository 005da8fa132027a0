// The File module's interface file operations as veq offers them.
#include "files/interface_files.h"
#include "veq/module_operations.h"
#include "veq/modules.h"

namespace veq {
namespace {

// The heading under which --help lists these operations; every operation added below shares it.
constexpr char kModule[] = "File";

}  // namespace

// Registers seven operations. Each lambda reads its arguments by position in its parameter list
// and forwards them to the InterfaceFiles object of the Modules passed at run time. A result of ""
// pairs with returning the empty Result.
void AddInterfaceFileOperations(OperationTable& table) {
  // Shared parameter descriptions, copied into each Operation's own parameter vector.
  const Parameter file_name = TextParameter("fileName");
  const Parameter text = TextParameter("text");
  table.Add(Operation{kModule,
                      "WriteEntry",
                      {file_name, text},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.interface_files().WriteEntry(a.Text(0), a.Text(1));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "ReadTopEntry",
                      {file_name},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.interface_files().ReadTopEntry(a.Text(0));
                      }});
  table.Add(Operation{kModule,
                      "DeleteTopEntry",
                      {file_name},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.interface_files().DeleteTopEntry(a.Text(0));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "NewSwapName",
                      {TextParameter("path")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.interface_files().NewSwapName(a.Text(0));
                      }});
  // The address is a by-reference text, so whatever AddSourceLine leaves in a.Text(0) is the
  // changed value that batch shows.
  table.Add(Operation{kModule,
                      "AddSourceLine",
                      {TextReference("address"), text},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.interface_files().AddSourceLine(a.Text(0),
                                                                 a.Text(1));
                      }});
  table.Add(Operation{
      kModule,
      "SplitSourceLine",
      {text},
      "SourcedText",
      [](Modules& m, Arguments& a) -> Result {
        // The module's SourcedText becomes a Record. Its field order, Source then Text, is the
        // order in which single prints the lines and batch writes the object's fields.
        files::SourcedText split =
            m.interface_files().SplitSourceLine(a.Text(0));
        return Record{{{"Source", split.Source}, {"Text", split.Text}}};
      }});
  table.Add(Operation{kModule,
                      "TrimLineBreaks",
                      {text},
                      "t",
                      [](Modules&, Arguments& a) -> Result {
                        // Called through the class name with no object, so the Modules argument
                        // goes unused.
                        return files::InterfaceFiles::TrimLineBreaks(a.Text(0));
                      }});
}

}  // namespace veq
