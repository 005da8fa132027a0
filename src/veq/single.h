// One operation from the command line: its arguments, its output and its
// exit status.
#ifndef KORVAN_VEQ_SINGLE_H_
#define KORVAN_VEQ_SINGLE_H_

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "veq/operation_table.h"

namespace veq {

inline constexpr int kExitDone = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;

// Runs `words` (operation name, then arguments) with modules built for this
// one call. Writes the result to `out`; errors and usage lines to `err`.
int RunSingle(const OperationTable& table,
              const std::vector<std::string>& words, std::ostream& out,
              std::ostream& err);

// The value of `kind` written on the command line: a text as it is, a number
// in decimal within 32 bits, a Boolean as "true" or "false"; nullopt when it
// does not parse.
std::optional<Value> ParseWord(std::string_view word, Kind kind);

// A result as a single operation prints it: a text as it is, a number in
// decimal, a Boolean as True or False, a record as its fields, each followed
// by LF; nothing for no result.
void WriteResult(const Result& result, std::ostream& out);

// The one-line form of an error message for standard error.
std::string ErrorLine(const std::string& operation, const std::string& message);

}  // namespace veq

#endif  // KORVAN_VEQ_SINGLE_H_
