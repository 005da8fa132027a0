// The databank store's operations and variables as veq offers them.
#include "databank/store.h"
#include "veq/module_operations.h"
#include "veq/modules.h"

namespace veq {
namespace {

// The name every operation and variable in this file is grouped under; it differs from the STATUS
// module's name.
constexpr char kModule[] = "databank store";

}  // namespace

// Registers the databank store's operations. Instance members are reached through the Modules of
// each call; the static line and number helpers of databank::Store are called directly.
void AddStoreOperations(OperationTable& table) {
  table.Add(Operation{kModule,
                      "ResolveDatabankPath",
                      {TextParameter("name")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        // A text result from the store of the modules built for this call.
                        return m.store().ResolveDatabankPath(a.Text(0));
                      }});
  // KeyOfLine is a static member, so the lambda ignores its Modules and the operation needs no
  // store state.
  table.Add(Operation{kModule,
                      "KeyOfLine",
                      {TextParameter("line")},
                      "t",
                      [](Modules&, Arguments& a) -> Result {
                        return databank::Store::KeyOfLine(a.Text(0));
                      }});
  table.Add(Operation{kModule,
                      "ValueOfLine",
                      {TextParameter("line")},
                      "t",
                      [](Modules&, Arguments& a) -> Result {
                        return databank::Store::ValueOfLine(a.Text(0));
                      }});
  // The braces reject any narrowing, so this compiles only while NumberAfterLetters returns a type
  // that fits in std::int64_t.
  table.Add(Operation{kModule,
                      "NumberAfterLetters",
                      {TextParameter("text")},
                      "n",
                      [](Modules&, Arguments& a) -> Result {
                        return std::int64_t{
                            databank::Store::NumberAfterLetters(a.Text(0))};
                      }});
  table.Add(Operation{kModule,
                      "Query",
                      {TextParameter("databank"), TextParameter("key")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        // The first argument names the databank and the second the key, matching
                        // the declared parameter order.
                        return m.store().Query(a.Text(0), a.Text(1));
                      }});
  // The value is declared with TextReference rather than TextParameter, yet the lambda reads it
  // with a.Text(2) like the two texts before it.
  table.Add(Operation{
      kModule,
      "Set",
      {TextParameter("databank"), TextParameter("key"), TextReference("value")},
      "",
      [](Modules& m, Arguments& a) -> Result {
        m.store().Set(a.Text(0), a.Text(1), a.Text(2));
        return {};
      }});
  table.Add(Operation{kModule,
                      "RemoveEntry",
                      {TextParameter("databank"), TextParameter("key")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.store().RemoveEntry(a.Text(0), a.Text(1));
                        return {};
                      }});
  // The only parameter is a TextReference, read as text 0 and handed to the store.
  table.Add(Operation{kModule,
                      "InvalidateCaches",
                      {TextReference("text")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.store().InvalidateCaches(a.Text(0));
                        return {};
                      }});
  // The store's answer is returned as text, as the "t" code declares.
  table.Add(Operation{kModule,
                      "AllocateSwap",
                      {TextParameter("databank")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.store().AllocateSwap(a.Text(0));
                      }});
  // No parameters; the call only acts on the store of this call's modules.
  table.Add(Operation{kModule,
                      "InitDatabankAccess",
                      {},
                      "",
                      [](Modules& m, Arguments&) -> Result {
                        m.store().InitDatabankAccess();
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "StartDatabankLog",
                      {BooleanParameter("keepPrevious")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        // The Boolean argument is passed straight through as the keep-previous
                        // flag.
                        m.store().StartDatabankLog(a.Boolean(0));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "WriteDatabankLog",
                      {TextParameter("text")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.store().WriteDatabankLog(a.Text(0));
                        return {};
                      }});

  // This variable has a setter as well as a getter. std::get<bool> throws std::bad_variant_access
  // unless the Value holds a bool, so the setter relies on being given a value of its declared
  // Kind::kBoolean.
  table.AddVariable({kModule, "NoCaching", Kind::kBoolean,
                     [](Modules& m) -> Value { return m.store().NoCaching(); },
                     [](Modules& m, const Value& v) {
                       m.store().SetNoCaching(std::get<bool>(v));
                     }});
  // Same pattern as NoCaching, for the write-caching flag.
  table.AddVariable(
      {kModule, "NoWriteCaching", Kind::kBoolean,
       [](Modules& m) -> Value { return m.store().NoWriteCaching(); },
       [](Modules& m, const Value& v) {
         m.store().SetNoWriteCaching(std::get<bool>(v));
       }});
  // An empty setter field leaves DatabankTempDir, RunPath and DatabankLogOn read-only.
  table.AddVariable(
      {kModule,
       "DatabankTempDir",
       Kind::kText,
       [](Modules& m) -> Value { return m.store().DatabankTempDir(); },
       {}});
  table.AddVariable({kModule,
                     "RunPath",
                     Kind::kText,
                     [](Modules& m) -> Value { return m.store().RunPath(); },
                     {}});
  table.AddVariable(
      {kModule,
       "DatabankLogOn",
       Kind::kBoolean,
       [](Modules& m) -> Value { return m.store().DatabankLogOn(); },
       {}});
}

}  // namespace veq
