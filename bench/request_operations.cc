// The counted operations, each as a preparation (not counted) and a run.
#include "request_operations.h"

#include <sys/stat.h>
#include <veq/program.h>

#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "databank/store.h"
#include "demo/demo_world.h"
#include "demo/turn_log.h"
#include "demo/turns.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "game/client_state.h"
#include "game/moves.h"
#include "game/startup_hooks.h"
#include "game/window.h"
#include "game/world_loader.h"
#include "status/registry.h"

namespace bench {

namespace {

// Each game path in drive notation has a *Name twin below: the same file in the host folder
// `demo_share`, where WriteShared puts it back without a counted request.
constexpr char kSetBank[] = "C:\\Korvan\\Bench.dbk";
constexpr char kRewriteBank[] = "C:\\Korvan\\Rewrite.dbk";
constexpr char kInbox[] = "C:\\Korvan\\Inbox.txt";
constexpr char kBenchName[] = "Bench.dbk";
constexpr char kRewriteName[] = "Rewrite.dbk";
constexpr char kInboxName[] = "Inbox.txt";

// `count` lines "1Key=Grass" .. of a databank.
std::string Lines(int count) {
  static const char* kLands[] = {"Grass", "Water", "Forest", "Hills"};
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    // Every line ends in "\r\n", as the databanks are written.
    bytes += std::to_string(i) + "Key=" + kLands[i % 4] + "\r\n";
  }
  return bytes;
}

// Three entries of an interface file, as WriteEntry makes them.
std::string ThreeEntries() {
  std::string bytes;
  // Only the last digit of each entry's time differs (1, 2, 3), and each entry's message follows
  // on its own line.
  for (int i = 1; i <= 3; ++i) {
    bytes += "--- Entry by ZEF Default on 12-13-2026 10:00:0" +
             std::to_string(i) + "\r\nMessage " + std::to_string(i) + "\r\n";
  }
  return bytes;
}

// Writes a file of the share directly, as another computer would, without
// a request to the counting mount.
void WriteShared(const std::string& path, const std::string& bytes) {
  // Truncating replaces whatever an earlier repetition left; the check after the write catches
  // both a failed open and a failed write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A loaded window over a store of its own: a program's start.
struct OpenWindow {
  // The start is the constructor itself: Load runs here. The members are built in declaration
  // order, so the store and the hooks exist before the window is given them.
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

// The window's timer of its look once a pulse (the other one settles a
// burst of heard changes).
QTimer* PulseTimer(game::Window& window) {
  // The first timer whose interval differs from kSettle is taken as the pulse.
  for (QTimer* timer : window.findChildren<QTimer*>()) {
    if (std::chrono::milliseconds(timer->interval()) != game::Window::kSettle) {
      return timer;
    }
  }
  throw std::runtime_error("the window has no pulse");
}

// korvan-turns of the demo computer, with a clock of its own.
struct TurnsProgram {
  // The clock starts at a zero time point, and each counted beat advances it by hand. Because
  // `complaints` is declared before `log`, it exists when the log is given it.
  explicit TurnsProgram(const std::string& drives)
      : program(Options(drives)),
        log(program.files(), complaints),
        turns(program, log, demo::HostRealPath(program)) {
    turns.Start(now, 1);
  }
  static veq::Options Options(const std::string& drives) {
    veq::Options options;
    options.drives_folder = drives;
    options.program_directory = "C:\\Program";
    options.no_caching = true;
    return options;
  }
  veq::Program program;
  std::ostringstream complaints;
  demo::TurnLog log;
  demo::Turns::Clock::time_point now = demo::Turns::Clock::time_point{};
  demo::Turns turns;
};

}  // namespace

// The state is shared by every Operation's lambdas through a reference. The window, store and
// korvan-turns program are built lazily and then kept across repetitions and operations.
// `starting` and `started` are replaced at each start.
struct RequestOperations::State {
  ShareMachine* demo;
  CountingMount* demo_mount;
  std::string demo_share;  // host folder of the share's Korvan
  ShareMachine* largest;
  CountingMount* largest_mount;

  // A program's start: a host that remembers nothing yet.
  std::unique_ptr<platform::HostPlatform> starting;
  std::unique_ptr<OpenWindow> started;

  std::unique_ptr<OpenWindow> window;  // the demo computer's, kept
  bool to_right = false;
  std::unique_ptr<databank::Store> store;  // the demo computer's, kept
  game::ClientState client;
  int appended = 0;
  int inscribed = 0;
  std::unique_ptr<files::FileAccess> file_access;
  std::unique_ptr<files::InterfaceFiles> interface_files;
  std::unique_ptr<status::Registry> registry;
  std::unique_ptr<TurnsProgram> turns;

  // The first call builds the window and refreshes once, so later counts start from a drawn view.
  // The run lambdas dereference `s.window` directly and rely on their preparation having called
  // this.
  OpenWindow& Window() {
    if (!window) {
      window = std::make_unique<OpenWindow>(demo->platform());
      window->window.xMapScroll();
    }
    return *window;
  }
  // On the first call only, the demo computer's store is built and the databanks are located into
  // `client` before any move reads them. The file access, then the registry, then the interface
  // files follow, each built over the ones before it. The interface files' callback captures
  // `this`, so it asks the registry for the local ID at each entry. The 100-line databank is
  // written once, so "Set, append" keeps growing the same file across repetitions.
  databank::Store& Store() {
    if (!store) {
      store = std::make_unique<databank::Store>(demo->platform());
      game::WorldLoader(*store, client).LocateDatabanks();
      file_access =
          std::make_unique<files::FileAccess>(demo->platform(), *store);
      registry = std::make_unique<status::Registry>(demo->platform(), *store,
                                                    *file_access);
      interface_files = std::make_unique<files::InterfaceFiles>(
          demo->platform(), *file_access,
          [this] { return registry->GetLocalID(); });
      WriteShared(demo_share + "/" + kBenchName, Lines(100));
    }
    return *store;
  }
  // drives_root of the demo platform, so korvan-turns works on the same counted folder as the
  // window.
  TurnsProgram& Turns() {
    if (!turns) {
      turns = std::make_unique<TurnsProgram>(demo->platform().drives_root());
    }
    return *turns;
  }
};

RequestOperations::RequestOperations(ShareMachine& demo,
                                     CountingMount& demo_mount,
                                     const std::string& demo_share,
                                     ShareMachine* largest,
                                     CountingMount* largest_mount)
    : state_(std::make_unique<State>()) {
  state_->demo = &demo;
  state_->demo_mount = &demo_mount;
  state_->demo_share = demo_share;
  state_->largest = largest;
  state_->largest_mount = largest_mount;
}

RequestOperations::~RequestOperations() = default;

std::vector<std::string> RequestOperations::Names() {
  return {"start, demo world",
          "start, largest world",
          "refresh",
          "move and its redraw",
          "move, store alone",
          "Set, append",
          "Set, in place",
          "Set, rewrite",
          "WriteEntry",
          "take the top entry",
          "window's look once a pulse",
          "registry pulse (GetPulse)",
          "korvan-turns beat",
          "korvan-turns turn"};
}

RequestOperations::Operation RequestOperations::Find(const std::string& name) {
  State& s = *state_;
  // The preparation of a start drops the previous window before replacing the platform it refers
  // to, so no window outlives its host. The counted run then opens a window over a host that
  // remembers nothing.
  auto start = [&s](ShareMachine* machine) {
    return [&s, machine] {
      s.started.reset();
      s.starting = machine->NewPlatform();
    };
  };
  auto open = [&s] { s.started = std::make_unique<OpenWindow>(*s.starting); };
  if (name == "start, demo world") {
    return {s.demo_mount, start(s.demo), open};
  }
  if (name == "start, largest world") {
    // Without a second mount, this operation is refused rather than counted on the demo world.
    if (s.largest == nullptr) {
      throw std::logic_error("the largest world was not laid out");
    }
    return {s.largest_mount, start(s.largest), open};
  }
  if (name == "refresh") {
    return {s.demo_mount, [&s] { s.Window(); },
            [&s] { s.window->window.xMapScroll(); }};
  }
  if (name == "move and its redraw") {
    return {s.demo_mount, [&s] { s.Window(); },
            [&s] {
              // The moves alternate, right then left, so repetitions go back and forth between two
              // cells instead of walking off.
              s.to_right = !s.to_right;
              Button(s.window->window, s.to_right ? "MoveRight" : "MoveLeft")
                  ->click();
            }};
  }
  if (name == "move, store alone") {
    return {s.demo_mount, [&s] { s.Store(); },
            [&s] {
              s.to_right = !s.to_right;
              databank::Store::View view(*s.store);
              game::MakeMove(
                  *s.store, s.client,
                  s.to_right ? game::Move::kRight : game::Move::kLeft);
            }};
  }
  if (name == "Set, append") {
    return {s.demo_mount, [&s] { s.Store(); },
            [&s] {
              std::string value = "5";
              // A fresh key each repetition (New1, New2, …), so every Set finds no line to change
              // and appends.
              s.store->Set(kSetBank, "New" + std::to_string(++s.appended),
                           value);
            }};
  }
  if (name == "Set, in place") {
    return {s.demo_mount, [&s] { s.Store(); },
            [&s] {
              // The value alternates so each repetition writes a change; the first writes "Sands",
              // since `++inscribed` is 1.
              std::string value = ++s.inscribed % 2 == 0 ? "Water" : "Sands";
              s.store->Set(kSetBank, "50Key", value);
            }};
  }
  if (name == "Set, rewrite") {
    return {s.demo_mount,
            [&s] {
              s.Store();
              // The 100-line databank is restored before each repetition. Every run therefore
              // replaces "Forest" at 50Key with a longer value, starting from the same file.
              WriteShared(s.demo_share + "/" + kRewriteName, Lines(100));
            },
            [&s] {
              std::string value = "A much longer land";
              s.store->Set(kRewriteBank, "50Key", value);
            }};
  }
  if (name == "WriteEntry") {
    return {s.demo_mount, [&s] { s.Store(); },
            [&s] { s.interface_files->WriteEntry(kInbox, "Hello"); }};
  }
  if (name == "take the top entry") {
    return {s.demo_mount,
            [&s] {
              s.Store();
              // Three entries are put back each time, so every repetition reads and deletes the
              // top one of the same file.
              WriteShared(s.demo_share + "/" + kInboxName, ThreeEntries());
            },
            [&s] {
              s.interface_files->ReadTopEntry(kInbox);
              s.interface_files->DeleteTopEntry(kInbox);
            }};
  }
  if (name == "window's look once a pulse") {
    return {s.demo_mount, [&s] { s.Window(); },
            [&s] {
              // Emitting the timer's timeout directly runs the pulse's handlers now, without
              // waiting for the interval.
              QMetaObject::invokeMethod(PulseTimer(s.window->window), "timeout",
                                        Qt::DirectConnection);
            }};
  }
  if (name == "registry pulse (GetPulse)") {
    return {s.demo_mount, [&s] { s.Store(); },
            [&s] { s.registry->GetPulse(); }};
  }
  if (name == "korvan-turns beat") {
    return {s.demo_mount, [&s] { s.Turns(); },
            [&s] {
              TurnsProgram& turns = s.Turns();
              // A small step of the clock: a beat with no turn due. The next operation instead
              // advances by a whole turn.
              turns.now += std::chrono::milliseconds(10);
              turns.turns.Beat(turns.now);
            }};
  }
  if (name == "korvan-turns turn") {
    return {s.demo_mount, [&s] { s.Turns(); },
            [&s] {
              TurnsProgram& turns = s.Turns();
              turns.now += turns.turns.settings().turn;
              turns.turns.Beat(turns.now);
            }};
  }
  // Names() and the branches above list the same operations; a name only in Names() reaches this
  // throw.
  throw std::logic_error("no counted operation " + name);
}

CountedOperation RequestOperations::Count(const std::string& name,
                                          int repetitions) {
  // Find throws std::logic_error for an unknown name, before anything is prepared or counted.
  Operation operation = Find(name);
  CountedOperation counted{name, {}, false};
  std::optional<std::uint64_t> fewest;
  for (int i = 0; i < repetitions; ++i) {
    operation.prepare();
    // Reset comes after the preparation, so the preparation's requests are never counted. Read's
    // barrier then makes sure every request of the run is in.
    operation.mount->Reset();
    operation.run();
    const counting_fs::RequestCounts counts = operation.mount->Read();
    // The lookup of a name that does not exist shows up in the file system's trace as a marker
    // between repetitions.
    if (std::getenv("KORVAN_COUNTING_TRACE") != nullptr) {
      // Each repetition's counts, and in the file system's trace a lookup
      // that marks where it ended.
      std::fprintf(stderr, "%s #%d: %llu: %s\n", name.c_str(), i + 1,
                   static_cast<unsigned long long>(counts.Total()),
                   counts.Text().c_str());
      struct stat ignored;
      ::stat((operation.mount->target() + "/== end of " + name).c_str(),
             &ignored);
    }
    // The repetition with the fewest total requests is kept, and any difference marks the count as
    // varied. For totals 50, 48, 50, the counts of the second are kept and `varied` is true.
    if (fewest && counts.Total() != *fewest) counted.varied = true;
    if (!fewest || counts.Total() < *fewest) {
      fewest = counts.Total();
      counted.counts = counts;
    }
  }
  return counted;
}

}  // namespace bench
