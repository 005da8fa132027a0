// Single operations: parse the words, run, print, choose the exit status.
#include "veq/single.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>

#include "veq/help.h"
#include "veq/modules.h"

namespace veq {
namespace {

// Only reached for numbers and Booleans, because a text word always parses; any kind other than a
// number gets the Boolean wording.
std::string KindName(Kind kind) {
  return kind == Kind::kNumber ? "a decimal whole number" : "true or false";
}

}  // namespace

std::optional<Value> ParseWord(std::string_view word, Kind kind) {
  switch (kind) {
    case Kind::kText:
      return std::string(word);
    case Kind::kNumber: {
      // A leading "+" is allowed, but not "+-".
      if (word.size() > 1 && word[0] == '+' && word[1] != '-') {
        word.remove_prefix(1);
      }
      std::int32_t number = 0;
      const char* end = word.data() + word.size();
      // from_chars into int32_t reports result_out_of_range for "2147483648". It stops at the
      // first non-digit, so "12abc" leaves stop short of end. Spaces and hex are not accepted.
      auto [stop, error] = std::from_chars(word.data(), end, number);
      if (word.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
      }
      return std::int64_t{number};
    }
    case Kind::kBoolean:
      // Exact, case-sensitive words: "True" is rejected here even though WriteResult prints True
      // and False.
      if (word == "true") return true;
      if (word == "false") return false;
      return std::nullopt;
  }
  return std::nullopt;
}

// Texts are written as raw bytes without escaping, so a text holding a line break spans several
// lines. An empty Result writes nothing, not even a newline.
void WriteResult(const Result& result, std::ostream& out) {
  if (const auto* text = std::get_if<std::string>(&result)) {
    out << *text << '\n';
  } else if (const auto* number = std::get_if<std::int64_t>(&result)) {
    out << *number << '\n';
  } else if (const auto* boolean = std::get_if<bool>(&result)) {
    out << (*boolean ? "True" : "False") << '\n';
  } else if (const auto* record = std::get_if<Record>(&result)) {
    for (const auto& field : record->fields) out << field.second << '\n';
  }
}

// Line breaks become spaces so the error stays on one line: ("Set", "bad\nkey") gives "veq: error:
// Set: bad key".
std::string ErrorLine(const std::string& operation,
                      const std::string& message) {
  std::string line = "veq: error: ";
  if (!operation.empty()) line += operation + ": ";
  for (char c : message) line += (c == '\r' || c == '\n') ? ' ' : c;
  return line;
}

int RunSingle(const OperationTable& table,
              const std::vector<std::string>& words, std::ostream& out,
              std::ostream& err) {
  if (words.empty()) {
    WriteUsage(err);
    return kExitUsage;
  }
  const std::string& name = words.front();
  const Operation* operation = table.Find(name);
  if (operation == nullptr) {
    err << "veq: unknown operation: " << name << '\n';
    WriteUsage(err);
    return kExitUsage;
  }
  // The first word is the operation name, so the rest are its arguments. Their count must equal
  // the parameter count exactly.
  std::size_t given = words.size() - 1;
  if (given != operation->parameters.size()) {
    err << "veq: " << operation->name << " takes "
        << operation->parameters.size() << " argument"
        << (operation->parameters.size() == 1 ? "" : "s") << ", " << given
        << " given\n";
    // The usage line repeats the name as the caller wrote it, which may be the kebab-case form.
    WriteOperationUsage(*operation, name, err);
    return kExitUsage;
  }
  // Every word is parsed before any module is built, so a usage error returns kExitUsage without
  // constructing Modules.
  std::vector<Value> values;
  for (std::size_t i = 0; i < given; ++i) {
    const Parameter& parameter = operation->parameters[i];
    std::optional<Value> value = ParseWord(words[i + 1], parameter.kind);
    if (!value) {
      err << "veq: " << parameter.name << " must be "
          << KindName(parameter.kind) << ", not \"" << words[i + 1] << "\"\n";
      WriteOperationUsage(*operation, name, err);
      return kExitUsage;
    }
    values.push_back(std::move(*value));
  }

  try {
    // Built inside the try, so an exception thrown while constructing the modules is also reported
    // as an error line. Each single run builds its own Modules.
    Modules modules;
    Arguments arguments(std::move(values));
    Result result = operation->run(modules, arguments);
    WriteResult(result, out);
    out.flush();
    return kExitDone;
  } catch (const std::exception& error) {
    err << ErrorLine(operation->name, error.what()) << '\n';
  } catch (...) {
    // Exceptions not derived from std::exception get a fixed message.
    err << ErrorLine(operation->name, "unknown failure") << '\n';
  }
  // Reached only after one of the catch blocks.
  return kExitError;
}

}  // namespace veq
