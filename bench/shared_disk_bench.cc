// The game and the store on a shared disk whose attributes are not cached,
// beside the same work on a local folder, in one run: the window's start on
// the demo world and on the largest world (the demo's map tiled to 255 x
// 256), a redraw, a move, and the largest world's queries through the store.
// The shared disk is a FUSE file system (bindfs, attributes and entries not
// cached) mounted over a local folder, so that every status call is a round
// trip to another process, as each is to the server on a network mount. It
// needs root and /dev/fuse; without them only the local side runs, and the
// program says why.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "counting_mount.h"
#include "databank/store.h"
#include "demo/demo_world.h"
#include "game/client_state.h"
#include "game/game_keys.h"
#include "game/moves.h"
#include "game/startup_hooks.h"
#include "game/window.h"
#include "game/world_loader.h"
#include "platform/posix/host_platform.h"
#include "ratio_reporter.h"
#include "request_budget.h"
#include "request_operations.h"
#include "share_machine.h"
#include "text/text.h"

namespace {

using bench::kLargestHeight;
using bench::kLargestWidth;

// One disk: the demo world and the largest world, each a computer of its
// own whose game folder lies on that disk's share.
struct Disk {
  std::string name;  // "local" or "fuse"
  bench::ShareMachine* demo;
  bench::ShareMachine* largest;  // nullptr when not laid out
};

// The run's folders: a share on the local disk, and one on a counting FUSE
// mount over another local folder when the machine allows it.
class Disks {
 public:
  // `delay_us`: the counting mounts answer each request after it. For the
  // ceilings' check (`counting_only`) only the demo world on the counting
  // mount is laid out.
  Disks(long delay_us, bool counting_only) {
    const bool largest = !counting_only;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvan-shared-bench-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    for (const char* world : {"demo", "largest"}) {
      const bool demo = std::string(world) == "demo";
      if (!demo && !largest) continue;
      const bench::WorldSize size =
          demo ? bench::WorldSize::kDemo : bench::WorldSize::kLargest;
      if (!counting_only) {
        bench::WriteSharedWorld(root_ + "/local-share-" + world, size);
      }
      bench::WriteSharedWorld(root_ + "/share-" + world, size);
    }
    if (!counting_only) {
      local_demo_.emplace(root_ + "/local-demo", root_ + "/local-share-demo");
      local_largest_.emplace(root_ + "/local-largest",
                             root_ + "/local-share-largest");
      disks_.push_back({"local", &*local_demo_, &*local_largest_});
    }
    why_not_ = bench::CountingMount::WhyNot();
    if (why_not_.empty()) {
      try {
        demo_mount_.emplace(root_ + "/share-demo", root_ + "/mnt-demo",
                            delay_us);
        fuse_demo_.emplace(root_ + "/fuse-demo", root_ + "/mnt-demo");
        if (largest) {
          largest_mount_.emplace(root_ + "/share-largest",
                                 root_ + "/mnt-largest", delay_us);
          fuse_largest_.emplace(root_ + "/fuse-largest",
                                root_ + "/mnt-largest");
        }
        disks_.push_back({"fuse", &*fuse_demo_, Optional(fuse_largest_)});
      } catch (const std::exception& error) {
        why_not_ = error.what();
      }
    }
  }
  ~Disks() {
    operations_.reset();
    disks_.clear();
    fuse_demo_.reset();
    fuse_largest_.reset();
    demo_mount_.reset();
    largest_mount_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::vector<Disk>& disks() const { return disks_; }
  const std::string& why_not() const { return why_not_; }
  // The counted operations on the counting mount; nullptr without one.
  bench::RequestOperations* operations() {
    if (!operations_ && fuse_demo_) {
      operations_ = std::make_unique<bench::RequestOperations>(
          *fuse_demo_, *demo_mount_, root_ + "/share-demo/Korvan",
          Optional(fuse_largest_), Optional(largest_mount_));
    }
    return operations_.get();
  }

 private:
  template <typename T>
  static T* Optional(std::optional<T>& value) {
    return value ? &*value : nullptr;
  }

  std::string root_;
  std::optional<bench::ShareMachine> local_demo_;
  std::optional<bench::ShareMachine> local_largest_;
  std::optional<bench::CountingMount> demo_mount_;
  std::optional<bench::CountingMount> largest_mount_;
  std::optional<bench::ShareMachine> fuse_demo_;
  std::optional<bench::ShareMachine> fuse_largest_;
  std::vector<Disk> disks_;
  std::string why_not_;
  std::unique_ptr<bench::RequestOperations> operations_;
};

// A loaded window over a store of its own: a program's start.
struct OpenWindow {
  explicit OpenWindow(platform::Platform& platform)
      : store(platform), window(platform, store, hooks) {
    window.Load();
  }
  databank::Store store;
  game::StartupHooks hooks;
  game::Window window;
};

QPushButton* Button(game::Window& window, const char* name) {
  return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

void RegisterFor(const Disk& disk) {
  platform::HostPlatform* demo = &disk.demo->platform();
  platform::HostPlatform* largest = &disk.largest->platform();
  const std::string side = "/" + disk.name;

  // The window's start, to its first picture.
  benchmark::RegisterBenchmark(("BM_WindowStartLargest" + side).c_str(),
                               [largest](benchmark::State& state) {
                                 for (auto _ : state) {
                                   OpenWindow open(*largest);
                                   benchmark::DoNotOptimize(open.window.Tag(0));
                                 }
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_WindowStartDemo" + side).c_str(),
                               [demo](benchmark::State& state) {
                                 for (auto _ : state) {
                                   OpenWindow open(*demo);
                                   benchmark::DoNotOptimize(open.window.Tag(0));
                                 }
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);

  // Refresh with nothing changed.
  benchmark::RegisterBenchmark(("BM_Refresh" + side).c_str(),
                               [demo](benchmark::State& state) {
                                 OpenWindow open(*demo);
                                 for (auto _ : state) open.window.xMapScroll();
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);

  // A move right or left and the redraw that shows it.
  benchmark::RegisterBenchmark(
      ("BM_Move" + side).c_str(),
      [demo](benchmark::State& state) {
        OpenWindow open(*demo);
        QPushButton* right = Button(open.window, "MoveRight");
        QPushButton* left = Button(open.window, "MoveLeft");
        bool to_right = false;
        for (auto _ : state) {
          to_right = !to_right;
          (to_right ? right : left)->click();
        }
      })
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);

  // The move alone, as the window makes it (caches of the player dropped,
  // the position read, two values written), without the redraw.
  benchmark::RegisterBenchmark(
      ("BM_StoreMove" + side).c_str(),
      [demo](benchmark::State& state) {
        databank::Store store(*demo);
        game::ClientState client;
        game::WorldLoader(store, client).LocateDatabanks();
        bool to_right = false;
        for (auto _ : state) {
          to_right = !to_right;
          databank::Store::View view(store);
          game::MakeMove(store, client,
                         to_right ? game::Move::kRight : game::Move::kLeft);
        }
      })
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);

  // The largest world's 65 280 queries by a fresh store, as `veq batch`
  // answers them between ["BeginView"] and ["EndView"], and without a view.
  for (bool in_view : {true, false}) {
    benchmark::RegisterBenchmark(
        ((in_view ? "BM_WorldQueriesInView" : "BM_WorldQueries") + side)
            .c_str(),
        [largest, in_view](benchmark::State& state) {
          std::vector<std::string> keys;
          for (int cell = 1; cell <= kLargestWidth * kLargestHeight; ++cell) {
            keys.push_back(text::Decimal(cell) + game::kLandKeySuffix);
          }
          for (auto _ : state) {
            databank::Store store(*largest);
            std::optional<databank::Store::View> view;
            if (in_view) view.emplace(store);
            for (const std::string& key : keys) {
              benchmark::DoNotOptimize(store.Query(demo::kDemoWorld, key));
            }
          }
        })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// The requests of each counted operation on the counting mount, beside
// its floor and ceiling, and what it would take at 0.5 ms a request (a
// wired network's round trip to a file server). With `checked_only`, only
// the operations `make test` checks. Returns how many exceeded their
// ceiling.
int PrintRequestCounts(bench::RequestOperations& operations,
                       bool checked_only) {
  constexpr double kRoundTripMs = 0.5;
  std::printf(
      "\nRequests to the share per operation (counting mount, the "
      "repetition with fewest of 3):\n");
  std::printf("  %-28s %6s %6s %7s %5s %6s %10s  %s\n", "operation", "total",
              "floor", "ceiling", "goal", "/floor", "at 0.5 ms", "by kind");
  int over = 0;
  for (const std::string& name : bench::RequestOperations::Names()) {
    const bench::RequestBudget* budget = bench::BudgetOf(name);
    if (checked_only && (budget == nullptr || !budget->checked)) continue;
    const bench::CountedOperation counted = operations.Count(name);
    const std::uint64_t total = counted.counts.Total();
    const bool exceeds = budget != nullptr &&
                         total > static_cast<std::uint64_t>(budget->ceiling);
    over += exceeds ? 1 : 0;
    char ratio[16] = "-";
    if (budget != nullptr && budget->floor > 0) {
      std::snprintf(ratio, sizeof ratio, "%.2f",
                    static_cast<double>(total) / budget->floor);
    }
    std::printf("  %-28s %6llu %6d %7d %5d %6s %8.1f ms  %s%s%s\n",
                name.c_str(), static_cast<unsigned long long>(total),
                budget != nullptr ? budget->floor : 0,
                budget != nullptr ? budget->ceiling : 0,
                budget != nullptr ? budget->goal : 0, ratio,
                static_cast<double>(total) * kRoundTripMs,
                counted.counts.Text().c_str(),
                counted.varied ? " (repetitions varied)" : "",
                exceeds ? "  << ABOVE ITS CEILING" : "");
  }
  std::fflush(stdout);
  return over;
}

// Takes this program's own flag `name` (and its "=value") out of argv;
// nullopt when it was not given.
std::optional<std::string> TakeFlag(int& argc, char** argv,
                                    const std::string& name) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg != name && arg.rfind(name + "=", 0) != 0) continue;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return arg.size() > name.size() ? arg.substr(name.size() + 1) : "";
  }
  return std::nullopt;
}

}  // namespace

// Flags besides Google Benchmark's:
//   --counts_only     the requests per operation, no timing
//   --check_ceilings  the requests of the operations `make test` checks;
//                     fails (1) when one exceeds its ceiling, skips (77)
//                     without a counting mount
//   --delay_us=N      the counting mount answers each request after N
//                     microseconds (a network's round trip); 0 by default
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const bool counts_only = TakeFlag(argc, argv, "--counts_only").has_value();
  const bool check = TakeFlag(argc, argv, "--check_ceilings").has_value();
  const long delay_us =
      std::atol(TakeFlag(argc, argv, "--delay_us").value_or("0").c_str());
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Disks disks(delay_us, check);
  if (!disks.why_not().empty()) {
    std::printf("shared_disk_bench: the FUSE side is skipped: %s\n",
                disks.why_not().c_str());
    if (check) return 77;
  }
  // The first window pays once for the fonts; no benchmark should.
  { OpenWindow warm_up(disks.disks().front().demo->platform()); }
  if (bench::RequestOperations* operations = disks.operations()) {
    const int over = PrintRequestCounts(*operations, check);
    if (check) {
      if (over > 0) {
        std::printf(
            "%d operation(s) made more requests than their ceiling "
            "(bench/request_budget.h)\n",
            over);
      }
      return over > 0 ? 1 : 0;
    }
  }
  if (counts_only || check) return 0;
  std::vector<bench::Ratio> ratios;
  for (const Disk& disk : disks.disks()) RegisterFor(disk);
  for (const char* name :
       {"BM_WindowStartLargest", "BM_WindowStartDemo", "BM_Refresh", "BM_Move",
        "BM_StoreMove", "BM_WorldQueriesInView", "BM_WorldQueries"}) {
    // Google Benchmark names a run on the wall clock ".../real_time".
    ratios.push_back({std::string(name) + "/fuse/real_time",
                      std::string(name) + "/local/real_time"});
  }
  // The waits for the file system's process are no CPU time of this one.
  bench::RatioReporter reporter(std::move(ratios), bench::RatioTime::kReal);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
