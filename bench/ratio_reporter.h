// A console reporter that, once every benchmark has run, prints each
// benchmark's ratio to its floor or reference measured in the same run: the
// ratios hold on any machine, where the times hold only on this one.
#ifndef KORVAN_BENCH_RATIO_REPORTER_H_
#define KORVAN_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Ratio {
  std::string benchmark;  // as Google Benchmark names it ("BM_Load/100")
  std::string floor;      // the floor or reference it is measured against
};

// Which time the ratios compare: the process's CPU time, or the time on the
// wall, which alone counts the waits for another process (a file system's
// own process answering each call on a FUSE mount, a server on a network).
enum class RatioTime { kCpu, kReal };

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios,
                         RatioTime time = RatioTime::kCpu)
      : ratios_(std::move(ratios)), time_(time) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions, the least time of each: on a shared
    // machine noise only ever adds, so the least is the truest of each pair.
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const double cpu = time_ == RatioTime::kCpu ? run.GetAdjustedCPUTime()
                                                  : run.GetAdjustedRealTime();
      auto [kept, inserted] = cpu_.try_emplace(run.benchmark_name(), cpu);
      if (!inserted && cpu < kept->second) kept->second = cpu;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nRatios to the floor or reference of the same run (%s, the least "
        "of the repetitions):\n",
        time_ == RatioTime::kCpu ? "CPU" : "time on the wall");
    for (const Ratio& ratio : ratios_) {
      auto measured = cpu_.find(ratio.benchmark);
      auto floor = cpu_.find(ratio.floor);
      if (measured == cpu_.end() || floor == cpu_.end() || floor->second <= 0) {
        continue;  // not run this time (a filter)
      }
      std::printf("  %-44s / %-36s = %8.3g\n", ratio.benchmark.c_str(),
                  ratio.floor.c_str(), measured->second / floor->second);
    }
    std::fflush(stdout);
  }

 private:
  std::vector<Ratio> ratios_;
  RatioTime time_;
  std::map<std::string, double> cpu_;  // or the real time, as time_ says
};

}  // namespace bench

#endif  // KORVAN_BENCH_RATIO_REPORTER_H_
