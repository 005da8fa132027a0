// Batch lines: parse, check against the table, run, answer.
#include "veq/batch.h"

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>

#include "veq/json_values.h"
#include "veq/modules.h"
#include "veq/single.h"

namespace veq {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr char kLet[] = "Let";
constexpr char kGet[] = "Get";
constexpr char kBeginView[] = "BeginView";
constexpr char kEndView[] = "EndView";

std::string Dump(const ordered_json& answer) {
  // Pure ASCII output: every byte above 0x7F shows as \u00XX, whatever the
  // reader's locale.
  return answer.dump(-1, ' ', /*ensure_ascii=*/true);
}

std::string ErrorAnswer(const std::string& message) {
  ordered_json answer;
  // nlohmann's dump throws on strings that are not valid UTF-8, so the message goes through
  // Latin1ToUtf8 before it is stored.
  answer["error"] = Latin1ToUtf8(message);
  return Dump(answer);
}

std::string ResultAnswer(const Result& result, const std::vector<Value>& args) {
  ordered_json answer;
  answer["result"] = ToJson(result);
  answer["args"] = ordered_json::array();
  for (const Value& value : args) answer["args"].push_back(ToJson(value));
  return Dump(answer);
}

void CheckCount(const std::string& name, std::size_t expected,
                std::size_t given) {
  if (given != expected) {
    // For example, CheckCount("Let", 2, 1) throws "Let takes 2 arguments, 1 given".
    throw BatchLineError(name + " takes " + std::to_string(expected) +
                         " argument" + (expected == 1 ? "" : "s") + ", " +
                         std::to_string(given) + " given");
  }
}

// ["Get", name] and ["Let", name, value].
std::string AnswerVariable(const OperationTable& table, Modules& modules,
                           const json& line, bool let) {
  const std::string verb = let ? kLet : kGet;
  // line.size() - 1 counts the items after the verb; AnswerLine has already checked that the array
  // is not empty, so the subtraction cannot wrap.
  CheckCount(verb, let ? 2 : 1, line.size() - 1);
  if (!line[1].is_string()) {
    throw BatchLineError("the variable name of " + verb + " must be a string");
  }
  std::string name = Utf8ToLatin1(line[1].get_ref<const std::string&>());
  const Variable* variable = table.FindVariable(name);
  if (variable == nullptr) throw BatchLineError("unknown variable: " + name);
  if (!let) {
    // The getter's Value is turned into a Result by visiting whichever alternative it holds, and
    // that alternative is returned unchanged; args names the variable.
    Result result = std::visit([](auto&& value) -> Result { return value; },
                               variable->get(modules));
    return ResultAnswer(result, {Value(name)});
  }
  // The setter check comes before FromJson, so Let on a read-only variable is refused even when
  // its value would not parse.
  if (!variable->let) throw BatchLineError(name + " cannot be set with Let");
  Value value = FromJson(line[2], variable->kind, "the value of " + name);
  variable->let(modules, value);
  // Let has no result (monostate); args echoes the name and the value as FromJson parsed it.
  return ResultAnswer(std::monostate(), {Value(name), value});
}

// ["BeginView"] and ["EndView"]: the lines between them are answered from
// one look at each databank (docs/veq.md, "Views").
std::string AnswerView(Modules& modules, BatchViews& views, const json& line,
                       bool begin) {
  const std::string verb = begin ? kBeginView : kEndView;
  CheckCount(verb, 0, line.size() - 1);
  if (begin) {
    // The view stays open until its EndView or the end of the batch; the vector is used as a
    // stack, so nested views close innermost first.
    views.push_back(std::make_unique<databank::Store::View>(modules.store()));
  } else {
    if (views.empty()) throw BatchLineError("EndView without a BeginView");
    views.pop_back();
  }
  return ResultAnswer(std::monostate(), {});
}

std::string AnswerOperation(const Operation& operation, Modules& modules,
                            const json& line) {
  CheckCount(operation.name, operation.parameters.size(), line.size() - 1);
  std::vector<Value> values;
  for (std::size_t i = 0; i < operation.parameters.size(); ++i) {
    const Parameter& parameter = operation.parameters[i];
    values.push_back(FromJson(line[i + 1], parameter.kind,
                              "argument " + std::to_string(i + 1) + " (" +
                                  parameter.name + ") of " + operation.name));
  }
  // Only the run is guarded here. A bad argument has already thrown a BatchLineError out to
  // AnswerLine, while a failure inside the operation is reported with the operation's name in
  // front.
  Arguments arguments(std::move(values));
  try {
    Result result = operation.run(modules, arguments);
    // args is read after the run, so a by-reference argument shows the value the operation left in
    // it.
    return ResultAnswer(result, arguments.values());
  } catch (const std::exception& error) {
    return ErrorAnswer(operation.name + ": " + error.what());
  } catch (...) {
    return ErrorAnswer(operation.name + ": unknown failure");
  }
}

}  // namespace

std::optional<std::string> AnswerLine(const OperationTable& table,
                                      Modules& modules, BatchViews& views,
                                      const std::string& line) {
  // A line of only blanks, tabs and carriage returns (the empty line of a CRLF input) gets no
  // answer, so the output has one line for each non-blank input line.
  if (line.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
  try {
    // With exceptions off, text that is not JSON comes back as a discarded value rather than a
    // parse_error, and is reported through the same BatchLineError path.
    json parsed = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
      throw BatchLineError("the line is not JSON");
    }
    if (!parsed.is_array() || parsed.empty() || !parsed[0].is_string()) {
      throw BatchLineError(
          "the line must be a JSON array [operation, argument, ...]");
    }
    std::string name = Utf8ToLatin1(parsed[0].get_ref<const std::string&>());
    // The four built-in verbs are checked before the table, in PascalCase and kebab-case, so they
    // take precedence over any table entry with the same name.
    if (name == kLet || name == "let") {
      return AnswerVariable(table, modules, parsed, true);
    }
    if (name == kGet || name == "get") {
      return AnswerVariable(table, modules, parsed, false);
    }
    if (name == kBeginView || name == "begin-view") {
      return AnswerView(modules, views, parsed, true);
    }
    if (name == kEndView || name == "end-view") {
      return AnswerView(modules, views, parsed, false);
    }
    const Operation* operation = table.Find(name);
    if (operation == nullptr)
      throw BatchLineError("unknown operation: " + name);
    return AnswerOperation(*operation, modules, parsed);
  } catch (const BatchLineError& error) {
    return ErrorAnswer(error.what());
  } catch (const std::exception& error) {
    // A variable's own setter or getter failed.
    return ErrorAnswer(error.what());
  }
}

int RunBatch(const OperationTable& table, std::istream& in, std::ostream& out,
             std::ostream& err) {
  std::unique_ptr<Modules> modules;
  try {
    // If building the modules throws, no line is read and the failure goes to err as a plain line,
    // not as a JSON answer.
    modules = std::make_unique<Modules>();
  } catch (const std::exception& error) {
    err << ErrorLine("", error.what()) << '\n';
    return kExitError;
  }
  BatchViews views;
  std::string line;
  while (std::getline(in, line)) {
    std::optional<std::string> answer =
        AnswerLine(table, *modules, views, line);
    // Flushing after each answer lets a driving process read it before it writes its next line.
    if (answer) out << *answer << '\n' << std::flush;
  }
  // Views close before the modules go.
  while (!views.empty()) views.pop_back();
  return kExitDone;
}

}  // namespace veq
