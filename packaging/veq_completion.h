// Bash completion for veq, written from veq's operation table.
#ifndef KORVAN_PACKAGING_VEQ_COMPLETION_H_
#define KORVAN_PACKAGING_VEQ_COMPLETION_H_

#include <ostream>

#include "veq/operation_table.h"

namespace packaging {

// A bash script that completes veq's first word with --help, --version,
// batch, drives and every operation's name in both spellings (PascalCase and
// kebab-case), and an argument whose parameter is a Boolean with true or
// false.
void WriteVeqCompletion(const veq::OperationTable& table, std::ostream& out);

}  // namespace packaging

#endif  // KORVAN_PACKAGING_VEQ_COMPLETION_H_
