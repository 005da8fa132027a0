// Every write stopped at every one of its platform calls in turn, by an
// error and by the death of its process there, leaves a databank that holds
// every entry committed before the write began; and the next writers carry
// on from it without loss.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "databank/records.h"
#include "databank/store.h"
#include "platform/platform_wrapper.h"
#include "test_machine.h"
#include "text/text.h"

namespace databank_test {
namespace {

// The one databank every scenario writes; each run rewrites it from kBefore through Fresh.
constexpr char kBank[] = "C:\\Game\\Bank";
// The committed state: six entries with values, one text without an equals sign, which Entries
// skips, and "Empty=", which Entries treats as absent because its value is empty. So the committed
// map in ExpectCommittedEntries holds six keys.
constexpr char kBefore[] =
    "Name=Anna\r\nWorld X=12\r\nFood=5\r\nItem1=a\r\nItem2=b\r\nItem3=c\r\n"
    "plain line\r\nEmpty=\r\n";
// What a child process ends with when it was stopped, and when it was not.
constexpr int kStoppedStatus = 42;
// The child also ends with this when the write made fewer calls than n in that run, so the fault
// never fired; the parent accepts either status.
constexpr int kFinishedStatus = 0;

// kThrow leaves the process running, so the write's stack unwinds and destructors run; kExit ends
// it with none of that.
enum class Stop { kThrow, kExit };

// Counts the platform calls of a write and stops it at the Nth: by throwing
// a platform error, or by ending the process at once (no destructor, no
// cleanup), as a kill between two system calls would.
class FaultPlatform final : public platform::PlatformWrapper {
 public:
  // A stop_at of -1 never matches, because calls_ starts at 0 and only grows, so nothing stops
  // until Arm is called.
  FaultPlatform(platform::Platform& target, int stop_at, Stop how)
      : PlatformWrapper(target), stop_at_(stop_at), how_(how) {}

  int calls() const { return calls_; }
  bool fired() const { return fired_; }
  // Stops at the nth call from now.
  void Arm(int n) { stop_at_ = calls_ + n; }

  // The count is raised before the compare, so the first call is number 1. After Arm(3) with
  // calls_ at 7, stop_at_ is 10 and the third call from then stops. ::_exit ends the process
  // without destructors, atexit handlers or stdio flushing.
  void Step() {
    if (++calls_ != stop_at_) return;
    fired_ = true;
    if (how_ == Stop::kExit) ::_exit(kStoppedStatus);
    throw platform::Error("stopped at call " + std::to_string(calls_));
  }

  // Every override calls Step before forwarding, so the call that stops the write never reaches
  // the wrapped platform and has no effect.
  platform::FileStatus Stat(const std::string& path) override {
    Step();
    return PlatformWrapper::Stat(path);
  }
  std::optional<std::string> ListedName(const std::string& path) override {
    Step();
    return PlatformWrapper::ListedName(path);
  }
  std::string ReadAll(const std::string& path) override {
    Step();
    return PlatformWrapper::ReadAll(path);
  }
  void Append(const std::string& path, const std::string& bytes) override {
    Step();
    PlatformWrapper::Append(path, bytes);
  }
  std::string ReadBytes(const std::string& path, std::int64_t offset,
                        std::int64_t count) override {
    Step();
    return PlatformWrapper::ReadBytes(path, offset, count);
  }
  void Rename(const std::string& from, const std::string& to) override {
    Step();
    PlatformWrapper::Rename(from, to);
  }
  void Delete(const std::string& path) override {
    Step();
    PlatformWrapper::Delete(path);
  }
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create) override {
    Step();
    return PlatformWrapper::OpenLocked(path, mode, create);
  }
  std::unique_ptr<platform::OpenFile> CreateBeside(
      platform::OpenFile& beside, const std::string& name) override {
    Step();
    return PlatformWrapper::CreateBeside(beside, name);
  }
  void DeleteBeside(platform::OpenFile& beside,
                    const std::string& name) override {
    Step();
    PlatformWrapper::DeleteBeside(beside, name);
  }
  void Replace(platform::OpenFile& target,
               platform::OpenFile& replacement) override {
    Step();
    PlatformWrapper::Replace(target, replacement);
  }
  std::unique_ptr<platform::OpenFile> LinkOrCopy(
      platform::OpenFile& file, const std::string& to) override {
    Step();
    return PlatformWrapper::LinkOrCopy(file, to);
  }
  bool InUse(const std::string& path) override {
    Step();
    return PlatformWrapper::InUse(path);
  }

 protected:
  // Files opened through this platform are wrapped, so their reads, writes and syncs are counted
  // and stopped with the same counter as the platform's own calls.
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override {
    class FaultFile final : public platform::OpenFileWrapper {
     public:
      FaultFile(std::unique_ptr<platform::OpenFile> inner, FaultPlatform& owner)
          : OpenFileWrapper(std::move(inner)), owner_(owner) {}
      platform::FileStatus Status() override {
        owner_.Step();
        return OpenFileWrapper::Status();
      }
      std::string Read(std::int64_t offset, std::int64_t count) override {
        owner_.Step();
        return OpenFileWrapper::Read(offset, count);
      }
      void Write(std::int64_t offset, const std::string& bytes) override {
        owner_.Step();
        OpenFileWrapper::Write(offset, bytes);
      }
      void Append(const std::string& bytes) override {
        owner_.Step();
        OpenFileWrapper::Append(bytes);
      }
      void SetModified(std::int64_t modified_ns) override {
        owner_.Step();
        OpenFileWrapper::SetModified(modified_ns);
      }
      void Sync() override {
        owner_.Step();
        OpenFileWrapper::Sync();
      }
      void SyncFolder() override {
        owner_.Step();
        OpenFileWrapper::SyncFolder();
      }

     private:
      // Not owned. In Run, the FaultPlatform is declared before the Store, so it is destroyed
      // after the Store and its files.
      FaultPlatform& owner_;
    };
    return std::make_unique<FaultFile>(std::move(file), *this);
  }

 private:
  // Counts every call since construction, including the store's initialisation; Run subtracts the
  // count taken before the write.
  int calls_ = 0;
  int stop_at_;
  Stop how_;
  // Lets Run tell the injected error from any other platform::Error, which it rethrows.
  bool fired_ = false;
};

using Write = std::function<void(databank::Store&, databank::Records&)>;

// One write to stop, and what the checks may let it change.
struct Scenario {
  const char* name;
  Write write;
  // Keys (upper case) whose entries the write may change or remove.
  std::set<std::string> touched;
  // When true, a databank that is gone afterwards is accepted instead of checked entry by entry.
  bool may_delete_the_databank = false;
};

// The constructor makes C:\Temp and writes a locator naming it as the temporary path.
class CrashPointsTest : public test_support::TestMachine {
 protected:
  CrashPointsTest() {
    MakeFolder("C:\\Temp");
    WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
  }

  // Every run starts from the same bytes and an empty C:\Temp, so nothing an earlier stopped write
  // left there is seen by the next one.
  void Fresh() {
    WriteFile(kBank, kBefore);
    for (const std::string& name : platform().ListFolder("C:\\Temp")) {
      platform().Delete("C:\\Temp\\" + name);
    }
  }

  // The entries with a value, by upper-case key. Fails the test when a
  // line lacks its CR LF, holds a NUL or repeats a key.
  std::map<std::string, std::string> Entries(const std::string& context) {
    // A missing databank gives an empty map. The format checks then have nothing to report.
    std::map<std::string, std::string> entries;
    if (!FileExists(kBank)) return entries;
    const std::string bytes = ReadFile(kBank);
    EXPECT_EQ(bytes.find('\0'), std::string::npos) << context;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      // Once a text has no CR LF, the rest cannot be split, so the scan stops after the failure.
      std::size_t end = bytes.find("\r\n", pos);
      if (end == std::string::npos) {
        ADD_FAILURE() << context << ": a line without CR LF in " << bytes;
        break;
      }
      const std::string line = bytes.substr(pos, end - pos);
      pos = end + 2;
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << context;
      const std::size_t equals = line.find('=');
      // Text without '=' is not an entry.
      if (equals == std::string::npos) continue;
      const std::string value = text::Trim(line.substr(equals + 1));
      // An entry with an empty value counts as absent, as "Empty=" in kBefore does.
      if (value.empty()) continue;
      const std::string key = text::TrimUpper(line.substr(0, equals));
      // emplace returns false for a key already seen, for example if a stopped rewrite left both
      // an old and a new "World X".
      EXPECT_TRUE(entries.emplace(key, value).second)
          << context << ": " << key << " on two lines in " << bytes;
    }
    return entries;
  }

  void ExpectCommittedEntries(const Scenario& scenario,
                              const std::string& context) {
    // Entries runs before the deletion check, so its format checks apply even to a databank that
    // may be deleted.
    std::map<std::string, std::string> entries = Entries(context);
    if (scenario.may_delete_the_databank && !FileExists(kBank)) return;
    const std::map<std::string, std::string> committed = {
        {"NAME", "Anna"}, {"WORLD X", "12"}, {"FOOD", "5"},
        {"ITEM1", "a"},   {"ITEM2", "b"},    {"ITEM3", "c"}};
    for (const auto& [key, value] : committed) {
      // A touched key may hold its old value, its new value, or be gone.
      if (scenario.touched.count(key) != 0) continue;
      auto found = entries.find(key);
      // ASSERT_NE returns only from this helper. The test goes on with the next stop.
      ASSERT_NE(found, entries.end()) << context << ": " << key << " lost";
      EXPECT_EQ(found->second, value) << context << ": " << key;
    }
  }

  // Another process's writes after the stopped one: they succeed, keep
  // every entry, and clean up what the stopped write left.
  void ExpectNextWritersCarryOn(const Scenario& scenario,
                                const std::string& context) {
    // This store runs on the unfaulted platform. It appends a new key and sets Name to a value
    // longer than the committed "Anna".
    databank::Store next(platform());
    std::string appended = "1";
    next.Set(kBank, "Next", appended);
    std::string longer = "Annabella";
    next.Set(kBank, "Name", longer);
    std::map<std::string, std::string> entries = Entries(context);
    EXPECT_EQ(entries["NEXT"], "1") << context;
    EXPECT_EQ(entries["NAME"], "Annabella") << context;
    // NAME is now "Annabella", so it is treated as touched. The databank was just written, so it
    // must exist.
    Scenario after = scenario;
    after.touched.insert("NAME");
    after.may_delete_the_databank = false;
    // A deleting scenario that ran to the end leaves no databank. The two Sets then make one with
    // just NEXT and NAME, so the committed entries are rightly gone.
    if (!(scenario.may_delete_the_databank && entries.size() == 2)) {
      ExpectCommittedEntries(after, context + ", then next writers");
    }
    // C:\Game started with only Bank, so any other name there is a file the stopped write left.
    for (const std::string& name : platform().ListFolder("C:\\Game")) {
      EXPECT_EQ(name, "Bank") << context << ": left behind";
    }
    EXPECT_FALSE(FileExists("C:\\Temp\\DSP.Game.Bank.TMP")) << context;
  }

  // Runs the write on a store of its own whose initialisation is done, with
  // the platform armed to stop it at its nth call (never, for n < 1); gives
  // the number of calls the write made.
  static int Run(const Scenario& scenario, platform::Platform& host, int n,
                 Stop how) {
    // The FaultPlatform is made with -1, so the Store and Records constructors and
    // ResolveDatabankPath are not stopped. Arming comes after them, so n counts from the write's
    // first call.
    FaultPlatform faulty(host, -1, how);
    databank::Store store(faulty);
    databank::Records records(store);
    store.ResolveDatabankPath(kBank);
    const int before = faulty.calls();
    // With n below 1 nothing is armed. The run goes through and only counts the calls.
    if (n >= 1) faulty.Arm(n);
    try {
      scenario.write(store, records);
    } catch (const platform::Error&) {
      // Only the injected error is swallowed; a genuine failure of the write still fails the test.
      if (!faulty.fired()) throw;
    }
    // Under kExit a fired stop never returns here, because the process has already ended.
    return faulty.calls() - before;
  }

  void StopEachCall(const Scenario& scenario, Stop how) {
    Fresh();
    // A dry run counts the write's calls. A write with no calls would leave nothing to stop.
    const int calls = Run(scenario, platform(), 0, how);
    ASSERT_GT(calls, 0) << scenario.name;
    // Each call from the first to the last of the dry run's count is stopped once, on a fresh
    // databank.
    for (int n = 1; n <= calls; ++n) {
      const std::string context =
          std::string(scenario.name) +
          (how == Stop::kThrow ? ", error at call " : ", death at call ") +
          std::to_string(n);
      Fresh();
      if (how == Stop::kThrow) {
        Run(scenario, platform(), n, how);
      } else {
        // The fork lets _exit end only the child. The parent then checks the files the child left.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          // The child ends here even when the write ran through, so it never returns into the test
          // runner.
          Run(scenario, platform(), n, how);
          ::_exit(kFinishedStatus);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A signal or a crash of the child fails here instead of passing as a stop.
        ASSERT_TRUE(WIFEXITED(status)) << context;
        EXPECT_TRUE(WEXITSTATUS(status) == kStoppedStatus ||
                    WEXITSTATUS(status) == kFinishedStatus)
            << context;
      }
      ExpectCommittedEntries(scenario, context);
      ExpectNextWritersCarryOn(scenario, context);
    }
  }
};

// touched lists the keys each write may change. Every other committed key must keep its value at
// every stop.
std::vector<Scenario> Scenarios() {
  return {
      {"append",
       [](databank::Store& s, databank::Records&) {
         std::string v = "1";
         s.Set(kBank, "New", v);
       },
       {"NEW"}},
      {"inscription",
       [](databank::Store& s, databank::Records&) {
         // "13" is as long as the committed "12"; the rewrite scenario below sets a longer value.
         std::string v = "13";
         s.Set(kBank, "World X", v);
       },
       {"WORLD X"}},
      {"rewrite",
       [](databank::Store& s, databank::Records&) {
         std::string v = "12345";
         s.Set(kBank, "World X", v);
       },
       {"WORLD X"}},
      {"removal",
       [](databank::Store& s, databank::Records&) {
         s.RemoveEntry(kBank, "Food");
       },
       {"FOOD"}},
      {"query that cleans",
       [](databank::Store& s, databank::Records&) { s.Query(kBank, "Empty"); },
       {}},
      {"append serial",
       [](databank::Store&, databank::Records& r) {
         // Only ITEM4 is touched, so ITEM1 to ITEM3 must keep a, b and c at every stop.
         r.AppendSerial(kBank, "Item", "d");
       },
       {"ITEM4"}},
      {"simple add serial",
       [](databank::Store&, databank::Records& r) {
         // Only ITEM2 is touched; ITEM1 and ITEM3 must keep a and c.
         r.SimpleAddSerial(kBank, "Item", "x", 2);
       },
       {"ITEM2"}},
      {"remove serial",
       [](databank::Store&, databank::Records& r) {
         // ITEM2 is not listed, so it must keep "b" at every stop while ITEM1 and ITEM3 may
         // change.
         r.RemoveSerial(kBank, "Item", "a");
       },
       {"ITEM1", "ITEM3"}},
      {"remove all serials",
       [](databank::Store&, databank::Records& r) {
         // All three serial keys may change, leaving only NAME, WORLD X and FOOD checked.
         r.RemoveAllSerials(kBank, "Item");
       },
       {"ITEM1", "ITEM2", "ITEM3"}},
      {"create databank",
       [](databank::Store&, databank::Records& r) { r.CreateDatabank(kBank); },
       {"TDS", "INTERNAL FLAG"}},
      {"delete databank",
       [](databank::Store&, databank::Records& r) { r.DeleteDatabank(kBank); },
       {},
       true},
  };
}

// Runs every scenario with the stop as a thrown platform::Error at each of its calls in turn.
TEST_F(CrashPointsTest, AWriteStoppedByAnErrorAtAnyCallLosesNothing) {
  for (const Scenario& scenario : Scenarios()) {
    StopEachCall(scenario, Stop::kThrow);
  }
}

// Runs every scenario in a forked child that ends with _exit at each of its calls in turn.
TEST_F(CrashPointsTest, AWriterKilledAtAnyCallLosesNothing) {
  for (const Scenario& scenario : Scenarios()) {
    StopEachCall(scenario, Stop::kExit);
  }
}

}  // namespace
}  // namespace databank_test
