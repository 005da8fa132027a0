// The write kinds of the platform modules, each as a scenario that a crash
// may cut anywhere, and the check of what a crash left: every key, record
// list, interface-file entry and log line as the modules themselves read
// them, old or new for what the write touches and unchanged for the rest;
// then a follow-up write that must carry on from it at once and leave no
// stray file behind. The crash-state exploration (crash_states_test.cc) and
// the kill tests (crash_kills_test.cc) share them.
#ifndef KORVAN_TESTS_DATABANK_CRASH_SCENARIOS_H_
#define KORVAN_TESTS_DATABANK_CRASH_SCENARIOS_H_

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "databank/records.h"
#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "fs_image.h"
#include "platform/platform.h"
#include "status/registry.h"
#include "test_machine.h"

namespace crash_test {

inline constexpr char kBank[] = "C:\\Game\\Bank";
inline constexpr char kStatus[] = "C:\\Game\\STATUS";
inline constexpr char kInbox[] = "C:\\Game\\World.POF";
inline constexpr char kConsoleInput[] = "C:\\Game\\Console.POF";
inline constexpr char kLog[] = "ZEF_use.log";
inline constexpr char kApp[] = "Korvan World";

// The test machine of the crash tests, with its helpers open to the checks.
class CrashMachine : public test_support::TestMachine {
 public:
  // In memory where the host has a tmpfs: the checks write many small files.
  CrashMachine();

  using TestMachine::clock;
  using TestMachine::FileExists;
  using TestMachine::HostFile;
  using TestMachine::MakeFolder;
  using TestMachine::platform;
  using TestMachine::ReadFile;
  using TestMachine::root;
  using TestMachine::WriteFile;
};

// The modules over one platform, as a program has them, with fresh caches.
struct Modules {
  explicit Modules(platform::Platform& platform);
  databank::Store store;
  databank::Records records;
  files::FileAccess file_access;
  files::InterfaceFiles interface_files;
  status::Registry registry;
  console::Console console;
};

// What the modules read from the files: facts by name ("db:<databank>:<KEY>",
// "list:<databank>:<base>", "entries:<file>", "log:<file>:<line>").
using Facts = std::map<std::string, std::string>;

// How a crash state broke.
enum class Break {
  kUntouched,  // something the write does not touch changed or went
  kOwnData,    // the write's own data neither old nor new: cut, mixed,
               // doubled or never written
  kFollowUp,   // the next write failed or lost something
  kWaited,     // the next write waited for a time-out
  kStray,      // a file stayed behind after the next write
};
const char* BreakName(Break kind);

struct Scenario {
  std::string name;
  // Changes the standard files before the write (may be empty).
  std::function<void(CrashMachine&)> setup;
  std::function<void(Modules&)> write;
  // The facts the write changes are old or new together; false for a write
  // made of several writes that each stand alone (a registration).
  bool joint = true;
  // Breaks that the weak model may still show (docs/platform.md).
  std::set<Break> weak_allows;
};

std::vector<Scenario> Scenarios();

// Writes the files every scenario starts from, then the scenario's own.
void PrepareFiles(CrashMachine& machine, const Scenario& scenario);

struct Verdict {
  std::set<Break> breaks;
  std::string detail;  // what broke, for messages
  bool ok() const { return breaks.empty(); }
};

// Checks the files as they stand in the machine against what they were
// before the write (`before`) and after it (`after`): the facts, then a
// follow-up write on a platform that does not flush. `allowed_names` are the
// files that may stand after the follow-up.
class StateChecker {
 public:
  StateChecker(CrashMachine& machine, const Scenario& scenario,
               const test_support::FsImage& before,
               const test_support::FsImage& after);
  Verdict Check();

 private:
  Facts Read();
  std::set<std::string> FollowUpNames(const test_support::FsImage& image);
  Verdict Compare(const Facts& now) const;

  CrashMachine& machine_;
  const Scenario& scenario_;
  Facts old_;
  Facts new_;
  std::set<std::string> allowed_names_;
};

}  // namespace crash_test

#endif  // KORVAN_TESTS_DATABANK_CRASH_SCENARIOS_H_
