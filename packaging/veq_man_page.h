// veq's manual page, its operations and batch variables written from the
// same operation table that veq --help lists, so the two cannot differ.
#ifndef KORVAN_PACKAGING_VEQ_MAN_PAGE_H_
#define KORVAN_PACKAGING_VEQ_MAN_PAGE_H_

#include <ostream>
#include <string>

#include "veq/operation_table.h"

namespace packaging {

// Writes `page_template` (roff) to `out` with each line that is exactly
// "@OPERATIONS@" or "@VARIABLES@" replaced by the table's operations (module
// by module, in --help's order) or batch variables, and every "@VERSION@"
// replaced by what veq --version prints ("veq 0.1.0"). Throws
// std::runtime_error when a placeholder line is missing.
void WriteVeqManPage(const std::string& page_template,
                     const veq::OperationTable& table, std::ostream& out);

}  // namespace packaging

#endif  // KORVAN_PACKAGING_VEQ_MAN_PAGE_H_
