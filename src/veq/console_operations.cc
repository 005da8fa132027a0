// The IO module's console messaging operations and variables as veq offers
// them.
#include "console/console.h"
#include "veq/module_operations.h"
#include "veq/modules.h"

namespace veq {
namespace {

constexpr char kModule[] = "IO";

}  // namespace

// Each lambda reads the parsed arguments by position, so the index in a.Text(i) or a.Number(i)
// must follow the order of its parameter list.
void AddConsoleOperations(OperationTable& table) {
  // The fourth field, "" or "t", is the result that help prints after "->"; lambdas with no result
  // return {}, an empty Result.
  table.Add(Operation{kModule,
                      "StartConsoleLog",
                      {BooleanParameter("keepPrevious")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.console().StartConsoleLog(a.Boolean(0));
                        return {};
                      }});
  // SourceComputer is a by-reference parameter, so batch's args show whatever value the call
  // leaves in it.
  table.Add(Operation{kModule,
                      "SendMessage",
                      {TextReference("SourceComputer"),
                       TextParameter("ToComputer"), TextParameter("Text")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.console().SendMessage(a.Text(0), a.Text(1),
                                                a.Text(2));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "SendReply",
                      {TextParameter("Text")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.console().SendReply(a.Text(0));
                        return {};
                      }});
  table.Add(Operation{kModule,
                      "ReceiveMessage",
                      {TextParameter("AppName"), NumberParameter("AppType")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        // ReceiveMessage's return value becomes the operation's result, which
                        // batch puts under "result".
                        return m.console().ReceiveMessage(a.Text(0),
                                                          a.Number(1));
                      }});
  table.Add(
      Operation{kModule,
                "SendControlCommand",
                {TextParameter("AppName"), TextReference("SourceComputer"),
                 NumberParameter("Command"), TextParameter("Parameter")},
                "",
                [](Modules& m, Arguments& a) -> Result {
                  m.console().SendControlCommand(a.Text(0), a.Text(1),
                                                 a.Number(2), a.Text(3));
                  return {};
                }});

  // std::get<std::string> relies on AnswerVariable having parsed the Let value with FromJson as
  // Kind::kText, the kind registered here.
  table.AddVariable(
      {kModule, "OutboxName", Kind::kText,
       [](Modules& m) -> Value { return m.console().OutboxName(); },
       [](Modules& m, const Value& v) {
         m.console().SetOutboxName(std::get<std::string>(v));
       }});
  // An empty setter makes the variable read-only: batch refuses Let on it, and help lists it as
  // "Get" only.
  table.AddVariable(
      {kModule,
       "ConsoleLogOn",
       Kind::kBoolean,
       [](Modules& m) -> Value { return m.console().ConsoleLogOn(); },
       {}});
  table.AddVariable(
      {kModule,
       "CurrentSource",
       Kind::kText,
       [](Modules& m) -> Value { return m.console().CurrentSource(); },
       {}});
}

}  // namespace veq
