// What the writers of the shared-disk tests write: batches of veq
// operations, each writer on keys of its own (its tag), so that its lines in
// the shared databank must equal those it leaves in a databank of its own.
#ifndef KORVAN_TESTS_SHARED_WRITER_INPUTS_H_
#define KORVAN_TESTS_SHARED_WRITER_INPUTS_H_

#include <string>
#include <vector>

#include "veq_machine.h"

namespace shared_test {

// One JSON line of `veq batch`: the operation, the databank, the texts and
// a number when given.
std::string Call(const std::string& operation, const std::string& databank,
                 const std::vector<std::string>& texts,
                 const std::string& number = "");

// A writer by Set and RemoveEntry: new keys (appends), values of the same
// length (in place), longer values (rewrites), removals.
std::string SetterInput(const std::string& tag, const std::string& databank);

// A writer by the record operations: appended serials, removals by value
// and by number, serials set by number, and a list removed whole.
std::string RecordsInput(const std::string& tag, const std::string& databank);

// The lines of `lines` whose key begins with `tag`, in their order.
std::vector<std::string> LinesOf(const std::vector<std::string>& lines,
                                 const std::string& tag);

// Exit status 0 and no answer with an error.
void ExpectNoErrors(const cli_test::Outcome& outcome, const std::string& who);

}  // namespace shared_test

#endif  // KORVAN_TESTS_SHARED_WRITER_INPUTS_H_
