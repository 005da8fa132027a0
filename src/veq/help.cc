// The help, version and usage texts.
#include "veq/help.h"

namespace veq {
namespace {

constexpr char kUsage[] =
    "usage: veq <operation> [argument ...] | veq batch | veq drives | "
    "veq --help | veq --version";

std::string KindMark(Kind kind) {
  switch (kind) {
    case Kind::kText:
      return "t";
    case Kind::kNumber:
      return "n";
    case Kind::kBoolean:
      return "b";
  }
  // This line is reached only when kind holds a value outside the enumeration, since each case
  // returns.
  return "?";
}

std::string Padded(std::string text, std::size_t width) {
  // Text that is already at or past the width is returned whole, never cut, so a long signature
  // pushes the column after it to the right.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

void WriteUsage(std::ostream& out) { out << kUsage << '\n'; }

void WriteOperationUsage(const Operation& operation,
                         const std::string& written_name, std::ostream& out) {
  out << "usage: veq " << written_name;
  for (const Parameter& parameter : operation.parameters) {
    out << " <" << parameter.name;
    // Text parameters get no suffix: an operation with a text a and a number n prints "usage: veq
    // Foo <a> <n: number>".
    if (parameter.kind == Kind::kNumber) out << ": number";
    if (parameter.kind == Kind::kBoolean) out << ": true|false";
    out << '>';
  }
  out << '\n';
}

std::string Signature(const Operation& operation) {
  std::string signature = operation.name + "(";
  for (std::size_t i = 0; i < operation.parameters.size(); ++i) {
    const Parameter& parameter = operation.parameters[i];
    if (i > 0) signature += ", ";
    // SendMessage gives "SendMessage(&SourceComputer, ToComputer, Text)"; a number parameter adds
    // " n", as in "ReceiveMessage(AppName, AppType n) -> t".
    if (parameter.by_reference) signature += '&';
    signature += parameter.name;
    if (parameter.kind != Kind::kText)
      signature += " " + KindMark(parameter.kind);
  }
  signature += ")";
  if (!operation.result.empty()) signature += " -> " + operation.result;
  return signature;
}

void WriteHelp(const OperationTable& table, std::ostream& out) {
  out << kUsage << "\n\n"
      << "Runs one operation of the platform's modules and prints its result,\n"
      << "or, with `batch`, runs JSON-array lines from standard input in one\n"
      << "process and answers each with one JSON object. `veq drives` lists\n"
      << "the drive letters and network shares, their host folders and "
         "whether\n"
      << "they lie on a network file system. See docs/veq.md.\n\n"
      << "Exit status: 0 done, 1 the operation raised an error, 2 usage "
         "error.\n\n"
      << "Operations, as PascalCase or kebab-case names (t text, n number,\n"
      << "b Boolean true|false, & by reference: batch shows the changed "
         "value):\n";
  std::string module;
  for (const Operation& operation : table.operations()) {
    // A module heading is printed each time the module differs from the previous operation's, so
    // the table's order decides the grouping, and a module added in two places gets two headings.
    if (operation.module != module) {
      module = operation.module;
      out << '\n' << module << '\n';
    }
    // The signature is padded to 52 columns, then followed by the operation's kebab-case spelling.
    out << "  " << Padded(Signature(operation), 52) << ' '
        << KebabCase(operation.name) << '\n';
  }
  out << "\nVariables of batch: [\"Get\", name] reads, [\"Let\", name, value] "
         "sets:\n";
  for (const Variable& variable : table.variables()) {
    // For example, "OutboxName t" is padded to 24 columns, then "Get, Let" to 10, then the module
    // "IO".
    out << "  " << Padded(variable.name + " " + KindMark(variable.kind), 24)
        << Padded(variable.let ? "Get, Let" : "Get", 10) << variable.module
        << '\n';
  }
  out << "\nViews of batch: the lines between [\"BeginView\"] and "
         "[\"EndView\"] look at each\ndatabank once (views nest).\n";
  out << "\nEnvironment: VEQ_DRIVES (host folder of the drives: drive L is "
         "its folder l,\nthe share \\\\server\\share its folder "
         "unc/server/share), VEQ_PROGRAM_DIR\n(the program's directory), VEQ, "
         "TEMP, TMP (temporary directory),\nVEQ_LOCK_WAIT (seconds to wait for "
         "another program's lock; 7).\n";
}

void WriteVersion(std::ostream& out) { out << "veq " << VEQ_VERSION << '\n'; }

}  // namespace veq
