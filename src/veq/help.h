// What veq says about itself: --help, --version and usage lines.
#ifndef KORVAN_VEQ_HELP_H_
#define KORVAN_VEQ_HELP_H_

#include <ostream>
#include <string>

#include "veq/operation_table.h"

namespace veq {

// "usage: veq <operation> [argument ...]" and the other forms, one line.
void WriteUsage(std::ostream& out);
// The usage line of one operation, named as the caller wrote it:
// "usage: veq set <databank> <key> <value>".
void WriteOperationUsage(const Operation& operation,
                         const std::string& written_name, std::ostream& out);
// The operations with their arguments and results, module by module, and the
// variables of batch.
void WriteHelp(const OperationTable& table, std::ostream& out);
// "veq " and the project's version.
void WriteVersion(std::ostream& out);

// "Set(databank, key, &value)", "StartDatabankLog(keepPrevious b) -> t".
std::string Signature(const Operation& operation);

}  // namespace veq

#endif  // KORVAN_VEQ_HELP_H_
