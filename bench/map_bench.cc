// Benchmarks of the map drawing on the demo world, with the real window on
// the offscreen platform: the start (grid and first drawing), a scroll by
// one column, a jump to a far view, a refresh and a move.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "databank/store.h"
#include "demo/demo_world.h"
#include "game/game_keys.h"
#include "game/map_view.h"
#include "game/startup_hooks.h"
#include "game/window.h"
#include "game/world_loader.h"
#include "platform/posix/host_platform.h"
#include "ratio_reporter.h"

namespace {

// A demo world on a machine of its own, made once for the whole run.
class DemoMachine {
 public:
  DemoMachine() {
    databank::Store store(machine_.platform());
    demo::CreateDemoWorld(store);
  }
  platform::HostPlatform& platform() { return machine_.platform(); }

 private:
  bench::BenchMachine machine_;
};

DemoMachine& Machine() {
  static DemoMachine machine;
  return machine;
}

// A loaded window over its own store.
struct OpenWindow {
  OpenWindow()
      : store(Machine().platform()),
        window(Machine().platform(), store, hooks) {
    window.Load();
  }
  databank::Store store;
  game::StartupHooks hooks;
  game::Window window;
};

template <typename T>
T* Control(game::Window& window, const char* name) {
  return window.findChild<T*>(QString::fromLatin1(name));
}

// Load: 3 072 queries of the world databank, then the first drawing, which
// decodes every picture it shows.
void BM_LoadAndFirstDrawing(benchmark::State& state) {
  for (auto _ : state) {
    OpenWindow open;
    benchmark::DoNotOptimize(open.window.Tag(0));
  }
}
BENCHMARK(BM_LoadAndFirstDrawing)->Unit(benchmark::kMillisecond);

// Load's databank steps: the databanks located, the whole grid read.
void LoadGrid(databank::Store& store, game::ClientState& client) {
  game::WorldLoader loader(store, client);
  loader.LocateDatabanks();
  game::WorldSize size = loader.ReadWorldSize();
  for (int row = 0; row < size.height; ++row) loader.LoadRow(size, row);
}

// The grid alone, so that the first drawing is the difference.
void BM_LoadGridOnly(benchmark::State& state) {
  for (auto _ : state) {
    databank::Store store(Machine().platform());
    game::ClientState client;
    LoadGrid(store, client);
    benchmark::DoNotOptimize(client.LandGrid.At(1, 0));
  }
}
BENCHMARK(BM_LoadGridOnly)->Unit(benchmark::kMillisecond);

// Scrolling one column right and back: only images whose land changes load.
void BM_ScrollOneColumn(benchmark::State& state) {
  OpenWindow open;
  auto* bar = Control<QScrollBar>(open.window, "HScroll");
  int value = 10;
  for (auto _ : state) {
    value = value == 10 ? 11 : 10;
    bar->setValue(value);
  }
}
BENCHMARK(BM_ScrollOneColumn)->Unit(benchmark::kMicrosecond);

// The floor of that scroll: the status calls no redraw can avoid, made
// straight through the store and the platform. The player's position is read
// through the store for each of the 120 cells (two keys, from the caches), in
// a view as the redraw reads it: one status call of the player's databank;
// and each picture that changes is one status call.
void BM_ScrollOneColumnFloor(benchmark::State& state) {
  OpenWindow open;
  const int v_value = Control<QScrollBar>(open.window, "VScroll")->value();
  databank::Store store(Machine().platform());
  game::ClientState client;
  LoadGrid(store, client);
  // The pictures of the cells whose land differs between the two views.
  std::vector<std::string> changing;
  auto land = [&](int h, int i, int j) {
    const int row = game::MapView::WorldRow(v_value, i);
    const int column = game::MapView::WorldColumn(h, j);
    return game::LandTypeGrid::Holds(column, row)
               ? client.LandGrid.At(column, row)
               : std::string();
  };
  for (int i = 0; i < game::kViewRows; ++i) {
    for (int j = 0; j < game::kViewColumns; ++j) {
      if (land(10, i, j) == land(11, i, j) || land(11, i, j).empty()) continue;
      const std::string picture = store.Query(
          client.DatabankRoot + "\\" + land(11, i, j) + game::kLandExtension,
          game::kPictureKey);
      // As the view names it: beside the databanks unless it has a drive.
      changing.push_back(picture.size() > 1 && picture[1] == ':'
                             ? picture
                             : client.DatabankRoot + "\\" + picture);
    }
  }
  for (auto _ : state) {
    databank::Store::View view(store);
    for (int cell = 0; cell < game::kViewCells; ++cell) {
      benchmark::DoNotOptimize(
          store.Query(client.PlayerDatabank, game::kRowKey));
      benchmark::DoNotOptimize(
          store.Query(client.PlayerDatabank, game::kColumnKey));
    }
    for (const std::string& picture : changing) {
      benchmark::DoNotOptimize(Machine().platform().Stat(picture));
    }
  }
  state.counters["pictures"] = static_cast<double>(changing.size());
}
BENCHMARK(BM_ScrollOneColumnFloor)->Unit(benchmark::kMicrosecond);

// Between two far views: nearly every image loads a picture (from the cache).
void BM_JumpFarAway(benchmark::State& state) {
  OpenWindow open;
  auto* horizontal = Control<QScrollBar>(open.window, "HScroll");
  auto* vertical = Control<QScrollBar>(open.window, "VScroll");
  bool far = false;
  for (auto _ : state) {
    far = !far;
    horizontal->setValue(far ? 40 : 0);
    vertical->setValue(far ? 30 : 0);
  }
}
BENCHMARK(BM_JumpFarAway)->Unit(benchmark::kMicrosecond);

// Refresh with nothing changed: 240 position queries from the caches and the
// player's cell.
void BM_Refresh(benchmark::State& state) {
  OpenWindow open;
  for (auto _ : state) open.window.xMapScroll();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMicrosecond);

// Refresh once a move has upper-cased the player databank's path: every
// status call then searches the folders for the name, without regard to case.
void BM_RefreshAfterMove(benchmark::State& state) {
  OpenWindow open;
  Control<QPushButton>(open.window, "MoveRight")->click();
  Control<QPushButton>(open.window, "MoveLeft")->click();
  for (auto _ : state) open.window.xMapScroll();
}
BENCHMARK(BM_RefreshAfterMove)->Unit(benchmark::kMicrosecond);

// A move right or left: caches dropped, two values written, the redraw.
void BM_Move(benchmark::State& state) {
  OpenWindow open;
  auto* right = Control<QPushButton>(open.window, "MoveRight");
  auto* left = Control<QPushButton>(open.window, "MoveLeft");
  bool to_right = false;
  for (auto _ : state) {
    to_right = !to_right;
    (to_right ? right : left)->click();
  }
}
BENCHMARK(BM_Move)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The first window pays once for the fonts; no benchmark should.
  { OpenWindow warm_up; }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter({
      {"BM_ScrollOneColumn", "BM_ScrollOneColumnFloor"},
      {"BM_RefreshAfterMove", "BM_Refresh"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
