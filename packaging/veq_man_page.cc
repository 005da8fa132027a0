// The operations and variables sections of veq's manual page.
#include "packaging/veq_man_page.h"

#include <sstream>
#include <stdexcept>

#include "packaging/roff.h"
#include "veq/help.h"

namespace packaging {
namespace {

// The first two must fill a template line of their own; the version placeholder may sit anywhere
// within a line.
constexpr char kOperations[] = "@OPERATIONS@";
constexpr char kVariables[] = "@VARIABLES@";
constexpr char kVersion[] = "@VERSION@";

// "keepPrevious is true or false.": what a number or Boolean argument takes.
std::string Takes(const veq::Parameter& parameter) {
  switch (parameter.kind) {
    case veq::Kind::kText:
      return "";
    case veq::Kind::kNumber:
      return "\\fI" + Roff(parameter.name) + "\\fR is a whole number. ";
    case veq::Kind::kBoolean:
      return "\\fI" + Roff(parameter.name) + "\\fR is true or false. ";
  }
  return "";
}

std::string KindName(veq::Kind kind) {
  switch (kind) {
    case veq::Kind::kText:
      return "Text";
    case veq::Kind::kNumber:
      return "Number";
    case veq::Kind::kBoolean:
      return "Boolean";
  }
  return "";
}

// What a single call prints for an operation's result, as a sentence.
std::string Prints(const std::string& result) {
  // A result that is not empty, t, n or b is taken as a type's name: Record gives "Prints the
  // fields of a Record, one a line."
  if (result.empty()) return "Prints nothing.";
  if (result == "t") return "Prints a text.";
  if (result == "n") return "Prints a number.";
  if (result == "b") return "Prints True or False.";
  return "Prints the fields of a " + result + ", one a line.";
}

void WriteOperation(const veq::Operation& operation, std::ostream& out) {
  // .TP makes a tagged paragraph: the tag is the kebab-case name in bold followed by italic
  // parameter names, and the body is the signature, a line break, then the sentences.
  out << ".TP\n\\fB" << Roff(veq::KebabCase(operation.name)) << "\\fR";
  for (const veq::Parameter& parameter : operation.parameters) {
    out << " \\fI" << Roff(parameter.name) << "\\fR";
  }
  out << '\n' << Roff(veq::Signature(operation)) << "\n.br\n";
  std::string text;
  for (const veq::Parameter& parameter : operation.parameters) {
    text += Takes(parameter);
  }
  text += Prints(operation.result);
  // Each parameter passed by reference adds its own sentence after the result sentence.
  for (const veq::Parameter& parameter : operation.parameters) {
    if (parameter.by_reference) {
      text += " In a batch, \\fBargs\\fR shows the changed \\fI" +
              Roff(parameter.name) + "\\fR.";
    }
  }
  out << text << '\n';
}

void WriteOperations(const veq::OperationTable& table, std::ostream& out) {
  std::string module;
  for (const veq::Operation& operation : table.operations()) {
    // A heading is written whenever the module differs from the previous operation's, so a module
    // whose operations are not adjacent in the table gets more than one heading.
    if (operation.module != module) {
      module = operation.module;
      out << ".SS " << Roff(module) << '\n';
    }
    WriteOperation(operation, out);
  }
}

void WriteVariables(const veq::OperationTable& table, std::ostream& out) {
  for (const veq::Variable& variable : table.variables()) {
    out << ".TP\n\\fB" << Roff(variable.name) << "\\fR\n"
        << KindName(variable.kind) << ", " << Roff(variable.module) << "; "
        << (variable.let ? "Get reads it, Let sets it." : "Get reads it.")
        << '\n';
  }
}

void ReplaceAll(std::string& line, const std::string& from,
                const std::string& to) {
  // The next search starts past the inserted text, so a replacement that itself contains the
  // placeholder is not expanded again and cannot loop.
  for (std::size_t at = line.find(from); at != std::string::npos;
       at = line.find(from, at + to.size())) {
    line.replace(at, from.size(), to);
  }
}

}  // namespace

void WriteVeqManPage(const std::string& page_template,
                     const veq::OperationTable& table, std::ostream& out) {
  std::ostringstream version_line;
  veq::WriteVersion(version_line);
  std::string version = version_line.str();
  // One trailing newline from WriteVersion is dropped so the version fits inside a template line
  // without breaking it.
  if (!version.empty() && version.back() == '\n') version.pop_back();

  bool wrote_operations = false;
  bool wrote_variables = false;
  std::istringstream lines(page_template);
  // getline drops each newline and the loop writes one back, so every copied template line ends in
  // a newline even when the template's last line does not.
  for (std::string line; std::getline(lines, line);) {
    if (line == kOperations) {
      WriteOperations(table, out);
      wrote_operations = true;
    } else if (line == kVariables) {
      WriteVariables(table, out);
      wrote_variables = true;
    } else {
      ReplaceAll(line, kVersion, version);
      out << line << '\n';
    }
  }
  // Checked only after the whole template is written, so out already holds the page when this
  // throws; with both lines missing, the message names @OPERATIONS@.
  if (!wrote_operations || !wrote_variables) {
    throw std::runtime_error(std::string("the page template lacks a line ") +
                             (wrote_operations ? kVariables : kOperations));
  }
}

}  // namespace packaging
