// The operations and module variables that veq offers, each described once:
// its name, parameters, result and the call into its module.
#ifndef KORVAN_VEQ_OPERATION_TABLE_H_
#define KORVAN_VEQ_OPERATION_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace veq {

class Modules;

// The kinds of value that cross the command line and batch lines.
enum class Kind { kText, kNumber, kBoolean };

// An argument or variable value: a byte string, a whole number or a Boolean.
using Value = std::variant<std::string, std::int64_t, bool>;

struct Parameter {
  std::string name;
  Kind kind = Kind::kText;
  // The operation may change the argument; batch shows the changed value.
  bool by_reference = false;
};

inline Parameter TextParameter(std::string name) {
  return {std::move(name), Kind::kText, false};
}
inline Parameter TextReference(std::string name) {
  return {std::move(name), Kind::kText, true};
}
inline Parameter NumberParameter(std::string name) {
  return {std::move(name), Kind::kNumber, false};
}
inline Parameter BooleanParameter(std::string name) {
  return {std::move(name), Kind::kBoolean, false};
}

// The arguments of one call, already checked against the parameter list:
// argument i has the kind of parameter i. Numbers lie in the signed 32-bit
// range.
class Arguments {
 public:
  explicit Arguments(std::vector<Value> values) : values_(std::move(values)) {}
  // The text at `index`; by-reference parameters are changed through it.
  std::string& Text(std::size_t index);
  std::int32_t Number(std::size_t index) const;
  bool Boolean(std::size_t index) const;
  const std::vector<Value>& values() const { return values_; }

 private:
  std::vector<Value> values_;
};

// A record result: its fields in the order of their definition
// (DatabankEntry: Key, Value; SourcedText: Source, Text).
struct Record {
  std::vector<std::pair<std::string, std::string>> fields;
  bool operator==(const Record&) const = default;
};

// What an operation returns; std::monostate for none.
using Result =
    std::variant<std::monostate, std::string, std::int64_t, bool, Record>;

struct Operation {
  std::string module;  // the heading under which --help lists it
  std::string name;    // PascalCase, as the module names it
  std::vector<Parameter> parameters;
  // As --help shows the result: "" for none, "t", "n", "b" or a record's
  // name.
  std::string result;
  std::function<Result(Modules&, Arguments&)> run;
};

// A module variable that batch reads with Get and, when `let` is set, sets
// with Let.
struct Variable {
  std::string module;
  std::string name;
  Kind kind = Kind::kBoolean;
  std::function<Value(Modules&)> get;
  std::function<void(Modules&, const Value&)> let;  // empty: read only
};

// The kebab-case form of a PascalCase name: split before every capital that
// follows a small letter or a digit, then lower-case ("GetLocalID" gives
// "get-local-id").
std::string KebabCase(std::string_view name);

class OperationTable {
 public:
  // Adds an operation or a variable; a name given twice is a programming
  // error and throws std::logic_error.
  void Add(Operation operation);
  void AddVariable(Variable variable);

  // The operation named `name` as written in the table or in kebab-case;
  // nullptr when there is none.
  const Operation* Find(std::string_view name) const;
  // The variable of that exact name; nullptr when there is none.
  const Variable* FindVariable(std::string_view name) const;

  // In the order they were added.
  const std::vector<Operation>& operations() const { return operations_; }
  const std::vector<Variable>& variables() const { return variables_; }

 private:
  std::vector<Operation> operations_;
  std::vector<Variable> variables_;
};

}  // namespace veq

#endif  // KORVAN_VEQ_OPERATION_TABLE_H_
