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
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "databank/store.h"
#include "demo/demo_world.h"
#include "fuse_mount.h"
#include "game/client_state.h"
#include "game/game_keys.h"
#include "game/moves.h"
#include "game/startup_hooks.h"
#include "game/window.h"
#include "game/world_loader.h"
#include "platform/posix/host_platform.h"
#include "ratio_reporter.h"
#include "text/text.h"

namespace {

constexpr int kLargestWidth = game::LandTypeGrid::kSize - 1;  // 255
constexpr int kLargestHeight = game::LandTypeGrid::kSize;     // 256

// A host platform over the machine folder `folder` (drives and program).
std::unique_ptr<platform::HostPlatform> MachineAt(const std::string& folder) {
  platform::HostOptions options;
  options.drives_root = folder + "/drives";
  options.program_dir = folder;
  options.environment = std::map<std::string, std::string>{};
  return std::make_unique<platform::HostPlatform>(std::move(options));
}

// The demo world, and in `largest` the demo's map tiled to the largest size
// a world may have, written in the machine folder `folder`.
void MakeWorld(const std::string& folder, bool largest) {
  std::filesystem::create_directories(folder);
  auto host = MachineAt(folder);
  databank::Store store(*host);
  demo::CreateDemoWorld(store);
  if (!largest) return;
  game::ClientState demo;
  game::WorldLoader loader(store, demo);
  loader.LocateDatabanks();
  const game::WorldSize size = loader.ReadWorldSize();
  for (int row = 0; row < size.height; ++row) loader.LoadRow(size, row);
  std::string bytes = "World width=" + text::Decimal(kLargestWidth) +
                      "\r\nWorld height=" + text::Decimal(kLargestHeight) +
                      "\r\n";
  for (int row = 0; row < kLargestHeight; ++row) {
    for (int column = 1; column <= kLargestWidth; ++column) {
      bytes +=
          text::Decimal(std::int64_t{kLargestWidth} * row + column) +
          game::kLandKeySuffix + "=" +
          demo.LandGrid.At((column - 1) % size.width + 1, row % size.height) +
          "\r\n";
    }
  }
  host->WriteAll(demo::kDemoWorld, bytes);
}

// One disk: the demo world and the largest world, each a machine of its own.
struct Disk {
  std::string name;  // "local" or "fuse"
  std::unique_ptr<platform::HostPlatform> demo;
  std::unique_ptr<platform::HostPlatform> largest;
};

// The run's folders: a local disk, and a FUSE mount over another local
// folder when the machine allows it.
class Disks {
 public:
  Disks() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvan-shared-bench-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    for (const char* side : {"local", "fuse-source"}) {
      MakeWorld(root_ + "/" + side + "/demo", false);
      MakeWorld(root_ + "/" + side + "/largest", true);
    }
    disks_.push_back(DiskAt("local", root_ + "/local"));
    why_not_ = test_support::FuseMount::WhyNot();
    if (why_not_.empty()) {
      try {
        mount_.emplace(root_ + "/fuse-source", root_ + "/fuse");
        disks_.push_back(DiskAt("fuse", root_ + "/fuse"));
      } catch (const std::exception& error) {
        why_not_ = error.what();
      }
    }
  }
  ~Disks() {
    disks_.clear();
    mount_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::vector<Disk>& disks() const { return disks_; }
  const std::string& why_not() const { return why_not_; }

 private:
  static Disk DiskAt(const std::string& name, const std::string& folder) {
    return {name, MachineAt(folder + "/demo"), MachineAt(folder + "/largest")};
  }

  std::string root_;
  std::optional<test_support::FuseMount> mount_;
  std::vector<Disk> disks_;
  std::string why_not_;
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
  platform::HostPlatform* demo = disk.demo.get();
  platform::HostPlatform* largest = disk.largest.get();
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Disks disks;
  if (!disks.why_not().empty()) {
    std::printf("shared_disk_bench: the FUSE side is skipped: %s\n",
                disks.why_not().c_str());
  }
  // The first window pays once for the fonts; no benchmark should.
  { OpenWindow warm_up(*disks.disks().front().demo); }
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
