// The bash completion script of veq.
#include "packaging/veq_completion.h"

#include <string>

namespace packaging {
namespace {

// "tnb": the kinds of an operation's parameters, one letter each.
std::string Kinds(const veq::Operation& operation) {
  // One letter per parameter in declared order, so kinds[i] is the kind of argument i + 1.
  std::string kinds;
  for (const veq::Parameter& parameter : operation.parameters) {
    switch (parameter.kind) {
      case veq::Kind::kText:
        kinds += 't';
        break;
      case veq::Kind::kNumber:
        kinds += 'n';
        break;
      case veq::Kind::kBoolean:
        kinds += 'b';
        break;
    }
  }
  return kinds;
}

}  // namespace

void WriteVeqCompletion(const veq::OperationTable& table, std::ostream& out) {
  out << "# bash completion for veq: its operations in both spellings and\n"
         "# true or false for Boolean arguments. Written at build time from\n"
         "# veq's operation table.\n"
         "_veq() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
         "  COMPREPLY=()\n"
         "  if ((COMP_CWORD == 1)); then\n"
         "    local words=(\n"
         "      --help --version batch drives\n";
  // Each operation adds its name and its kebab-case form to the bash word list for the first word.
  for (const veq::Operation& operation : table.operations()) {
    out << "      " << operation.name << ' ' << veq::KebabCase(operation.name)
        << '\n';
  }
  out << "    )\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"${words[*]}\" -- "
         "\"$cur\")\n"
         "    return 0\n"
         "  fi\n"
         "  local kinds=\n"
         "  case ${COMP_WORDS[1]} in\n";
  for (const veq::Operation& operation : table.operations()) {
    std::string kinds = Kinds(operation);
    // An operation with no Boolean parameter gets no case arm, so kinds stays empty for it and
    // none of its arguments complete.
    if (kinds.find('b') == std::string::npos) continue;
    out << "    " << operation.name << '|' << veq::KebabCase(operation.name)
        << ") kinds=" << kinds << " ;;\n";
  }
  // COMP_WORDS[1] is the operation, so the word at COMP_CWORD reads kinds at COMP_CWORD - 2: with
  // kinds tnb, the word at COMP_CWORD 4 reads b and is offered true and false.
  out << "  esac\n"
         "  if [[ ${kinds:COMP_CWORD-2:1} == b ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W 'true false' -- \"$cur\")\n"
         "  fi\n"
         "  return 0\n"
         "}\n"
         "complete -F _veq veq\n";
}

}  // namespace packaging
