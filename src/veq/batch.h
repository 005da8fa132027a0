// `veq batch`: JSON-array lines in, one JSON object out per line, all in one
// process so that module state carries from one line to the next.
#ifndef KORVAN_VEQ_BATCH_H_
#define KORVAN_VEQ_BATCH_H_

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "databank/store.h"
#include "veq/operation_table.h"

namespace veq {

// Answers every line of `in` on `out`, flushed line by line, until the end of
// input. Returns the exit status: 0, or 1 when the modules cannot be built.
int RunBatch(const OperationTable& table, std::istream& in, std::ostream& out,
             std::ostream& err);

// The store's views that ["BeginView"] lines opened and ["EndView"] lines
// have not yet closed, innermost last; the end of the batch closes them.
using BatchViews = std::vector<std::unique_ptr<databank::Store::View>>;

// The answer to one line: {"result": R, "args": [...]} or {"error": "..."};
// nullopt for a blank line, which is skipped.
std::optional<std::string> AnswerLine(const OperationTable& table,
                                      Modules& modules, BatchViews& views,
                                      const std::string& line);

}  // namespace veq

#endif  // KORVAN_VEQ_BATCH_H_
