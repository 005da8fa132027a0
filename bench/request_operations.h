// The operations whose requests to a share the benchmarks count: the
// window's start, a refresh, a move, the store's writes, interface files,
// the pulse and korvan-turns, each made by a player's computer whose game
// folder lies on a counting mount.
#ifndef KORVAN_BENCH_REQUEST_OPERATIONS_H_
#define KORVAN_BENCH_REQUEST_OPERATIONS_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "counting_fs/request_counts.h"
#include "counting_mount.h"
#include "share_machine.h"

namespace bench {

// What counting one operation found.
struct CountedOperation {
  std::string name;
  counting_fs::RequestCounts counts;  // the repetition with fewest requests
  // The repetitions' totals differed: something timed (a lock file's
  // refresh, a folder's settling) added requests to some.
  bool varied = false;
};

// The computers and their state across the counts: a window, a store, an
// interface file and korvan-turns of each world.
class RequestOperations {
 public:
  // `demo` and `largest` are computers whose game folders lie on `demo_mount`
  // and `largest_mount`; `demo_share` is the host folder of the game folder
  // that mount serves, written directly (uncounted) to put files back
  // between repetitions. Without `largest`, the largest world's start
  // cannot be counted.
  RequestOperations(ShareMachine& demo, CountingMount& demo_mount,
                    const std::string& demo_share, ShareMachine* largest,
                    CountingMount* largest_mount);
  ~RequestOperations();
  RequestOperations(const RequestOperations&) = delete;
  RequestOperations& operator=(const RequestOperations&) = delete;

  // The names of the operations, in the order they are printed.
  static std::vector<std::string> Names();
  // Counts the requests of operation `name` over `repetitions`, each after
  // its preparation (not counted).
  CountedOperation Count(const std::string& name, int repetitions = 3);

 private:
  struct State;
  struct Operation {
    CountingMount* mount;
    std::function<void()> prepare;
    std::function<void()> run;
  };
  Operation Find(const std::string& name);

  std::unique_ptr<State> state_;
};

}  // namespace bench

#endif  // KORVAN_BENCH_REQUEST_OPERATIONS_H_
