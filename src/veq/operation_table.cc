// The operation table: lookup by PascalCase or kebab-case name.
#include "veq/operation_table.h"

#include <stdexcept>

namespace veq {
namespace {

bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// at() throws std::out_of_range past the last argument, and std::get throws
// std::bad_variant_access for another kind. The returned reference is how by-reference operations
// write their changed text back.
std::string& Arguments::Text(std::size_t index) {
  return std::get<std::string>(values_.at(index));
}

std::int32_t Arguments::Number(std::size_t index) const {
  // The cast is lossless only because every number in Arguments lies in the signed 32-bit range.
  return static_cast<std::int32_t>(std::get<std::int64_t>(values_.at(index)));
}

bool Arguments::Boolean(std::size_t index) const {
  return std::get<bool>(values_.at(index));
}

// A capital after another capital gets no hyphen: "NoWriteCaching" gives "no-write-caching" and
// "GetLocalID" gives "get-local-id". Characters other than capitals pass through unchanged.
std::string KebabCase(std::string_view name) {
  std::string kebab;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (IsCapital(c)) {
      if (i > 0 && (IsSmall(name[i - 1]) || IsDigit(name[i - 1]))) {
        kebab += '-';
      }
      c = static_cast<char>(c - 'A' + 'a');
    }
    kebab += c;
  }
  return kebab;
}

// Testing the kebab form also catches two names that differ but share one, such as "GetID" and
// "GetId", which both give "get-id".
void OperationTable::Add(Operation operation) {
  if (Find(operation.name) != nullptr ||
      Find(KebabCase(operation.name)) != nullptr) {
    throw std::logic_error("operation added twice: " + operation.name);
  }
  operations_.push_back(std::move(operation));
}

void OperationTable::AddVariable(Variable variable) {
  if (FindVariable(variable.name) != nullptr) {
    throw std::logic_error("variable added twice: " + variable.name);
  }
  variables_.push_back(std::move(variable));
}

// Linear scan that recomputes each entry's kebab form on every lookup; the first match wins.
const Operation* OperationTable::Find(std::string_view name) const {
  for (const Operation& operation : operations_) {
    if (operation.name == name || KebabCase(operation.name) == name) {
      return &operation;
    }
  }
  return nullptr;
}

// Exact, case-sensitive match only; there is no kebab-case form for variables.
const Variable* OperationTable::FindVariable(std::string_view name) const {
  for (const Variable& variable : variables_) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

}  // namespace veq
