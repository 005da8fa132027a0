// Speed of the databank store: cache hits, misses on small and large
// databanks, each method of Set, and the game's world load, with the literal
// rescan (read from the first line on every miss) beside it as reference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_machine.h"
#include "databank/store.h"
#include "literal_query.h"
#include "platform/posix/host_platform.h"
#include "ratio_reporter.h"

namespace {

constexpr char kSmall[] = "C:\\Bench\\Small";  // 1 000 lines
constexpr char kLarge[] = "C:\\Bench\\Large";  // 65 000 lines
constexpr char kWorld[] = "C:\\Bench\\World";  // 255 x 256 cells
constexpr int kWorldCells = 255 * 256;

// The store's files on a machine of its own, for the whole run.
class StoreMachine {
 public:
  StoreMachine() : machine_("C:\\Program") {
    platform::HostPlatform& host = machine_.platform();
    host.CreateFolder("C:\\Program");
    host.CreateFolder("C:\\Temp");
    host.CreateFolder("C:\\Bench");
    host.WriteAll(databank::kLocator, "Temporary path=C:\\Temp\r\n");
    host.WriteAll(kSmall, Lines("Key", 1000));
    host.WriteAll(kLarge, Lines("Key", 65000));
    host.WriteAll(kWorld, Lines("Land", kWorldCells));
  }

  // `count` lines "1<suffix>=<value>" .. "<count><suffix>=<value>".
  static std::string Lines(const std::string& suffix, int count) {
    static const char* kLands[] = {"Grass", "Water", "Forest", "Hills"};
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
      bytes += std::to_string(i) + suffix + "=" + kLands[i % 4] + "\r\n";
    }
    return bytes;
  }

  platform::HostPlatform& platform() { return machine_.platform(); }
  // A platform whose memo checks case-blind paths the plain way, as on a
  // network file system.
  platform::HostPlatform& plain_platform() {
    if (!plain_) {
      platform::HostOptions options;
      options.watch_folders = false;
      plain_ = machine_.AnotherPlatform(std::move(options));
    }
    return *plain_;
  }
  std::string Host(const std::string& path) {
    return machine_.platform().ToHostPath(path);
  }

 private:
  bench::BenchMachine machine_;
  std::unique_ptr<platform::HostPlatform> plain_;
};

StoreMachine* machine = nullptr;

// A store as a program has it after its first operation.
std::unique_ptr<databank::Store> FreshStore() {
  auto store = std::make_unique<databank::Store>(machine->platform());
  store->ResolveDatabankPath(databank::kLocator);
  return store;
}

void BM_QueryFromCache(benchmark::State& state) {
  auto store = FreshStore();
  store->Query(kSmall, "500Key");
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->Query(kSmall, "500Key"));
  }
}
BENCHMARK(BM_QueryFromCache);

// The same through the path in upper case, as the window names the player's
// databank after a move: the files keep their own case on the disk.
void BM_QueryFromCacheCaseBlind(benchmark::State& state) {
  auto store = FreshStore();
  const std::string upper = "C:\\BENCH\\SMALL";
  store->Query(upper, "500Key");
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->Query(upper, "500Key"));
  }
}
BENCHMARK(BM_QueryFromCacheCaseBlind);

// The same with the plain checks (a network file system): one status call
// more, on the folder that was searched, whose stamp must not have changed.
void BM_QueryFromCacheCaseBlindPlain(benchmark::State& state) {
  auto store = std::make_unique<databank::Store>(machine->plain_platform());
  store->ResolveDatabankPath(databank::kLocator);
  // The stamp of a folder is trusted once its last change lies a moment
  // back; before that every Query would search afresh.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const std::string upper = "C:\\BENCH\\SMALL";
  store->Query(upper, "500Key");
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->Query(upper, "500Key"));
  }
}
BENCHMARK(BM_QueryFromCacheCaseBlindPlain);

// Misses: every Query asks another key, so no cache slot answers; the keys
// stride through the whole file, so that a rescan reads half of it on average.
int NextKey(int key, int lines) { return (key + 7919) % lines + 1; }

void BM_QueryMiss(benchmark::State& state) {
  const char* bank = state.range(0) == 1000 ? kSmall : kLarge;
  const int lines = static_cast<int>(state.range(0));
  auto store = FreshStore();
  int i = 0;
  for (auto _ : state) {
    i = NextKey(i, lines);
    benchmark::DoNotOptimize(store->Query(bank, std::to_string(i) + "Key"));
  }
}
BENCHMARK(BM_QueryMiss)->Arg(1000)->Arg(65000);

void BM_QueryMissLiteralRescan(benchmark::State& state) {
  const char* bank = state.range(0) == 1000 ? kSmall : kLarge;
  const int lines = static_cast<int>(state.range(0));
  const std::string host = machine->Host(bank);
  int i = 0;
  for (auto _ : state) {
    i = NextKey(i, lines);
    benchmark::DoNotOptimize(machine->platform().Stat(bank));
    benchmark::DoNotOptimize(
        bench::LiteralQuery(host, std::to_string(i) + "Key"));
  }
}
BENCHMARK(BM_QueryMissLiteralRescan)->Arg(1000)->Arg(65000);

// The keys of the world's first `cells` cells, made before the clock runs:
// the load is measured against a floor that makes no keys.
std::vector<std::string> LandKeys(int cells) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(cells));
  for (int cell = 1; cell <= cells; ++cell) {
    keys.push_back(std::to_string(cell) + "Land");
  }
  return keys;
}

// The game's world load: one Query per cell, 1Land to 65280Land in order.
void BM_WorldLoad(benchmark::State& state) {
  const std::vector<std::string> keys =
      LandKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto store = FreshStore();
    for (const std::string& key : keys) {
      benchmark::DoNotOptimize(store->Query(kWorld, key));
    }
  }
  state.counters["queries"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_WorldLoad)
    ->Arg(kWorldCells / 16)
    ->Arg(kWorldCells / 4)
    ->Arg(kWorldCells)
    ->Unit(benchmark::kMillisecond);

// The same load when every miss reads from the first line: quadratic, so it
// runs on the first sixteenth and the first quarter of the world only.
void BM_WorldLoadLiteralRescan(benchmark::State& state) {
  const std::vector<std::string> keys =
      LandKeys(static_cast<int>(state.range(0)));
  const std::string host = machine->Host(kWorld);
  for (auto _ : state) {
    for (const std::string& key : keys) {
      benchmark::DoNotOptimize(machine->platform().Stat(kWorld));
      benchmark::DoNotOptimize(bench::LiteralQuery(host, key));
    }
  }
  state.counters["queries"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_WorldLoadLiteralRescan)
    ->Arg(kWorldCells / 16)
    ->Arg(kWorldCells / 4)
    ->Unit(benchmark::kMillisecond);

// Set by appending: a new key each time on a 1 000-line databank, which is
// put back every 200 appends so that it stays near that size.
void BM_SetAppend(benchmark::State& state) {
  const std::string bank = "C:\\Bench\\Append";
  const std::string start = StoreMachine::Lines("Key", 1000);
  machine->platform().WriteAll(bank, start);
  auto store = FreshStore();
  int i = 0;
  for (auto _ : state) {
    if (++i % 200 == 0) {
      state.PauseTiming();
      machine->platform().WriteAll(bank, start);
      state.ResumeTiming();
    }
    std::string value = "5";
    store->Set(bank, "New" + std::to_string(i), value);
  }
}
BENCHMARK(BM_SetAppend);

// Set by inscribing: one key of a 1 000-line databank, two values in turn.
void BM_SetInscribe(benchmark::State& state) {
  const std::string bank = "C:\\Bench\\Inscribe";
  machine->platform().WriteAll(bank, StoreMachine::Lines("Key", 1000));
  auto store = FreshStore();
  int i = 0;
  for (auto _ : state) {
    std::string value = ++i % 2 == 0 ? "Water" : "Sands";
    store->Set(bank, "500Key", value);
  }
}
BENCHMARK(BM_SetInscribe);

// Set of a value of the same length whose changed bytes cross a boundary of
// the disk's 512-byte sectors (511Key's "Hills" takes the bytes 7167 to
// 7171): one write there could be kept in part by a power cut, so it goes
// the standard method's way. The databank is put back before each Set.
void BM_SetInscribeAcrossSector(benchmark::State& state) {
  const std::string bank = "C:\\Bench\\AcrossSector";
  const std::string start = StoreMachine::Lines("Key", 1000);
  auto store = FreshStore();
  for (auto _ : state) {
    state.PauseTiming();
    machine->platform().WriteAll(bank, start);
    state.ResumeTiming();
    std::string value = "Water";
    store->Set(bank, "511Key", value);
  }
}
BENCHMARK(BM_SetInscribeAcrossSector);

// Set by the standard method: a longer value rewrites the 1 000-line
// databank through its swap file.
void BM_SetRewrite(benchmark::State& state) {
  const std::string bank = "C:\\Bench\\Rewrite";
  const std::string start = StoreMachine::Lines("Key", 1000);
  auto store = FreshStore();
  for (auto _ : state) {
    state.PauseTiming();
    machine->platform().WriteAll(bank, start);
    state.ResumeTiming();
    std::string value = "A much longer land";
    store->Set(bank, "500Key", value);
  }
}
BENCHMARK(BM_SetRewrite);

// --- Floors: what any store must do at least, with the host's own calls.

// A cache hit's floor: the one status call of the file.
void BM_StatFloor(benchmark::State& state) {
  const std::string host = machine->Host(kSmall);
  struct stat st;
  for (auto _ : state) benchmark::DoNotOptimize(::stat(host.c_str(), &st));
}
BENCHMARK(BM_StatFloor);

// The world load's floor: one read of the file and one status call a key.
void BM_WorldLoadFloor(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const std::string host = machine->Host(kWorld);
  for (auto _ : state) {
    std::ifstream in(host, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    benchmark::DoNotOptimize(bytes.data());
    struct stat st;
    for (int cell = 1; cell <= cells; ++cell) {
      benchmark::DoNotOptimize(::stat(host.c_str(), &st));
    }
  }
}
BENCHMARK(BM_WorldLoadFloor)->Arg(kWorldCells)->Unit(benchmark::kMillisecond);

// An append's floor: a status call, then open, write one line, close.
void BM_SetAppendFloor(benchmark::State& state) {
  const std::string bank = "C:\\Bench\\AppendFloor";
  const std::string start = StoreMachine::Lines("Key", 1000);
  machine->platform().WriteAll(bank, start);
  const std::string host = machine->Host(bank);
  int i = 0;
  for (auto _ : state) {
    if (++i % 200 == 0) {
      state.PauseTiming();
      machine->platform().WriteAll(bank, start);
      state.ResumeTiming();
    }
    struct stat st;
    ::stat(host.c_str(), &st);
    const std::string line = "New" + std::to_string(i) + "=5\r\n";
    int fd = ::open(host.c_str(), O_WRONLY | O_APPEND);
    benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_SetAppendFloor);

// An in-place write's floor: a status call, then open, write the value's
// bytes where they stand, close.
void BM_SetInscribeFloor(benchmark::State& state) {
  const std::string bank = "C:\\Bench\\InscribeFloor";
  machine->platform().WriteAll(bank, StoreMachine::Lines("Key", 1000));
  const std::string host = machine->Host(bank);
  int i = 0;
  for (auto _ : state) {
    struct stat st;
    ::stat(host.c_str(), &st);
    const char* value = ++i % 2 == 0 ? "Water" : "Sands";
    int fd = ::open(host.c_str(), O_WRONLY);
    benchmark::DoNotOptimize(::pwrite(fd, value, 5, 7000));
    ::close(fd);
  }
}
BENCHMARK(BM_SetInscribeFloor);

// A crash-safe rewrite's floor: read the file, write the new content to a
// file beside it, flush it, rename it over the old one, flush the folder.
void BM_SetRewriteFloor(benchmark::State& state) {
  const std::string bank = "C:\\Bench\\RewriteFloor";
  const std::string start = StoreMachine::Lines("Key", 1000);
  const std::string host = machine->Host(bank);
  const std::string staging = host + ".new";
  const std::string folder = host.substr(0, host.rfind('/'));
  for (auto _ : state) {
    state.PauseTiming();
    machine->platform().WriteAll(bank, start);
    state.ResumeTiming();
    std::ifstream in(host, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes += "500Key=A much longer land\r\n";
    int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(staging.c_str(), host.c_str());
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
}
BENCHMARK(BM_SetRewriteFloor);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  StoreMachine store_machine;
  machine = &store_machine;
  bench::RatioReporter reporter({
      {"BM_QueryFromCache", "BM_StatFloor"},
      {"BM_QueryFromCacheCaseBlind", "BM_QueryFromCache"},
      {"BM_QueryFromCacheCaseBlindPlain", "BM_QueryFromCache"},
      {"BM_QueryMiss/1000", "BM_QueryMissLiteralRescan/1000"},
      {"BM_QueryMiss/65000", "BM_QueryMissLiteralRescan/65000"},
      {"BM_WorldLoad/65280", "BM_WorldLoadFloor/65280"},
      {"BM_WorldLoad/16320", "BM_WorldLoadLiteralRescan/16320"},
      {"BM_SetAppend", "BM_SetAppendFloor"},
      {"BM_SetInscribe", "BM_SetInscribeFloor"},
      {"BM_SetRewrite", "BM_SetRewriteFloor"},
      {"BM_SetInscribeAcrossSector", "BM_SetRewriteFloor"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
