// The requests each counted operation may make of a share, in one table:
// the floor that docs/performance.md derives for it (what any program must
// ask a server that caches nothing, to give the same answers), and the
// ceiling that `shared_disk_bench --check_ceilings` holds the code to in
// `make test`. Counts are exact, so a count above its ceiling is a
// regression, not noise; a change that saves requests lowers the ceiling.
#ifndef KORVAN_BENCH_REQUEST_BUDGET_H_
#define KORVAN_BENCH_REQUEST_BUDGET_H_

#include <string>

namespace bench {

struct RequestBudget {
  const char* operation;  // as RequestOperations names it
  // What any program must ask, docs/performance.md "Requests to a share"
  // derives it.
  int floor;
  // The most the code may ask today; lowered with each change that saves.
  int ceiling;
  // What the work aims at (0: none set).
  int goal;
  // Whether `make test` checks it: the handful that cover the paths a
  // player's computer takes all the time.
  bool checked;
};

inline constexpr RequestBudget kRequestBudgets[] = {
    // operation                   floor ceiling goal checked
    // The start looks once for the world's list of players ("Players"),
    // which a world of one computer lacks: a search of its folder.
    {"start, demo world", 218, 298, 0, true},
    {"start, largest world", 226, 286, 293, false},
    {"refresh", 11, 11, 22, true},
    // The writes on the counting mount (one with lock files) pay for a
    // holder that may stall past its lock file: the lock file goes by a
    // rename to the holder's own name and a removal there, so a holder
    // paused in its removal never removes the next holder's (+1 rename and
    // the lookups of both names: move 50 to 61, its redraw 62 to 73, append
    // 45 to 55, in place 43 to 53, WriteEntry 44 to 49). A rewrite also
    // gives what its rename replaces a second name of its own first and
    // removes it after (the version a late rename replaced is kept), and
    // looks once in the folder for staging files other writers left under
    // their own names (133 to 165). docs/shared-disk.md, "File systems and
    // their locks".
    {"move and its redraw", 27, 73, 0, true},
    {"move, store alone", 21, 61, 25, true},
    {"Set, append", 20, 55, 30, true},
    {"Set, in place", 20, 53, 30, true},
    {"Set, rewrite", 36, 165, 0, true},
    {"WriteEntry", 19, 49, 0, true},
    {"take the top entry", 38, 224, 0, false},
    {"window's look once a pulse", 83, 98, 0, true},
    {"registry pulse (GetPulse)", 0, 0, 0, false},
    {"korvan-turns beat", 13, 16, 0, true},
    {"korvan-turns turn", 84, 308, 0, false},
};

// The budget of `operation`; nullptr when it has none.
inline const RequestBudget* BudgetOf(const std::string& operation) {
  for (const RequestBudget& budget : kRequestBudgets) {
    if (operation == budget.operation) return &budget;
  }
  return nullptr;
}

}  // namespace bench

#endif  // KORVAN_BENCH_REQUEST_BUDGET_H_
