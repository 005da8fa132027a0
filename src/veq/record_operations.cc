// The databank record operations as veq offers them.
#include "databank/records.h"
#include "veq/module_operations.h"
#include "veq/modules.h"

namespace veq {
namespace {

// The heading under which --help lists these operations.
constexpr char kModule[] = "record operations";

// Widens the module's 32-bit results explicitly to the int64_t alternative that Result carries for
// "n".
Result Number(std::int32_t number) { return std::int64_t{number}; }

}  // namespace

// Registers fifteen operations that forward to Records. Each lambda reads arguments with a.Text or
// a.Number by index, so the indices must follow the order and kinds of its parameter list. A wrong
// kind throws std::bad_variant_access only when the operation runs.
void AddRecordOperations(OperationTable& table) {
  // Shared parameter descriptions, copied into each Operation that lists them.
  const Parameter databank = TextParameter("databank");
  const Parameter base = TextParameter("base");
  const Parameter value = TextParameter("value");

  // "n" results go through Number so the int32_t from Records lands in the int64_t alternative.
  table.Add(Operation{kModule,
                      "NextFreeSerial",
                      {databank, base},
                      "n",
                      [](Modules& m, Arguments& a) -> Result {
                        return Number(
                            m.records().NextFreeSerial(a.Text(0), a.Text(1)));
                      }});
  // Returns the empty Result, matching the "" result that --help shows as none.
  table.Add(Operation{kModule,
                      "AppendSerial",
                      {databank, base, value},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.records().AppendSerial(a.Text(0), a.Text(1),
                                                 a.Text(2));
                        return {};
                      }});
  // a.Number(3) depends on the fourth parameter being a NumberParameter. Single and batch parse
  // that word or value into the 32-bit range before the call.
  table.Add(Operation{kModule,
                      "SimpleAddSerial",
                      {databank, base, value, NumberParameter("number")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.records().SimpleAddSerial(a.Text(0), a.Text(1),
                                                    a.Text(2), a.Number(3));
                        return {};
                      }});
  // Returns the module's text directly as the string alternative, matching "t".
  table.Add(Operation{kModule,
                      "FindSerial",
                      {databank, base, value},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.records().FindSerial(a.Text(0), a.Text(1),
                                                      a.Text(2));
                      }});
  // The same three arguments as FindSerial, but the module's answer is a number and is widened
  // through Number.
  table.Add(Operation{kModule,
                      "FindSerialNumber",
                      {databank, base, value},
                      "n",
                      [](Modules& m, Arguments& a) -> Result {
                        return Number(m.records().FindSerialNumber(
                            a.Text(0), a.Text(1), a.Text(2)));
                      }});
  // Takes value as text. RemoveSerialNumber below takes a number in the same third position, so
  // its lambda reads a.Number(2) instead.
  table.Add(Operation{kModule,
                      "RemoveSerial",
                      {databank, base, value},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.records().RemoveSerial(a.Text(0), a.Text(1),
                                                 a.Text(2));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "RemoveSerialNumber",
                      {databank, base, NumberParameter("number")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.records().RemoveSerialNumber(a.Text(0), a.Text(1),
                                                       a.Number(2));
                        return {};
                      }});
  // Two texts, databank then base, read as a.Text(0) and a.Text(1).
  table.Add(Operation{kModule,
                      "RemoveAllSerials",
                      {databank, base},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.records().RemoveAllSerials(a.Text(0), a.Text(1));
                        return {};
                      }});
  // The second parameter is declared inline as "text", since no shared description exists for it.
  table.Add(Operation{kModule,
                      "FindEntry",
                      {databank, TextParameter("text")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.records().FindEntry(a.Text(0), a.Text(1));
                      }});
  // "DatabankEntry" is the record name --help shows. The entry becomes a Record with Key then
  // Value, which single prints as two lines and batch writes as an object.
  table.Add(
      Operation{kModule,
                "QueryByLineNumber",
                {databank, NumberParameter("lineNumber")},
                "DatabankEntry",
                [](Modules& m, Arguments& a) -> Result {
                  databank::DatabankEntry entry =
                      m.records().QueryByLineNumber(a.Text(0), a.Number(1));
                  return Record{{{"Key", entry.Key}, {"Value", entry.Value}}};
                }});
  // The line count comes back as int32_t and is widened like every other "n" result.
  table.Add(Operation{kModule,
                      "NumberOfLines",
                      {databank},
                      "n",
                      [](Modules& m, Arguments& a) -> Result {
                        return Number(m.records().NumberOfLines(a.Text(0)));
                      }});
  // No parameters, so the Arguments go unused. Single mode rejects any word after the name,
  // because the argument count must be zero.
  table.Add(Operation{
      kModule, "ClearCaches", {}, "", [](Modules& m, Arguments&) -> Result {
        m.records().ClearCaches();
        return {};
      }});
  // CreateDatabank and DeleteDatabank each take only the databank text and return no result.
  table.Add(Operation{kModule,
                      "CreateDatabank",
                      {databank},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.records().CreateDatabank(a.Text(0));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "DeleteDatabank",
                      {databank},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.records().DeleteDatabank(a.Text(0));
                        return {};
                      }});
  // The directory is a by-reference text, so batch shows whatever FreeDatabankName leaves in
  // a.Text(0) alongside the returned text.
  table.Add(Operation{kModule,
                      "FreeDatabankName",
                      {TextReference("directory")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.records().FreeDatabankName(a.Text(0));
                      }});
}

}  // namespace veq
