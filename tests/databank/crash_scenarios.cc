// The write scenarios and the check of a crash state.
#include "crash_scenarios.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <sstream>

#include "databank/databank_lines.h"
#include "files/entry_format.h"
#include "logs/log_file.h"
#include "no_flush_platform.h"
#include "platform/torn_tail.h"
#include "text/text.h"

namespace crash_test {

using test_support::FsImage;

namespace {

// The locator text written for every scenario, naming the temporary path, STATUS and two interface
// files.
constexpr char kLocatorText[] =
    "Temporary path=C:\\Temp\r\n"
    "STATUS=C:\\Game\\STATUS\r\n"
    "VEQC PO Input=C:\\Game\\Console.POF\r\n"
    "Korvan World interface=C:\\Game\\World.POF\r\n";
// Pie is the last entry so that PaddedBank can put padding before it and place its value at a
// chosen offset. Without padding the text is 106 bytes, with Pie's 19 at the end.
constexpr char kBankText[] =
    "Name=Anna\r\n"
    "World X=12\r\n"
    "Food=5\r\n"
    "Item1=Bread\r\n"
    "Item2=Map\r\n"
    "Item3=Rope\r\n"
    "plain line\r\n"
    "Empty=\r\n"
    "Pie=red-apple-pie\r\n";
constexpr char kStatusText[] =
    "Local ID=Ann-PC\r\n"
    "Korvan World running=No\r\n"
    "Korvan World path=C:\\Program\\KORVAN.EXE\r\n";
// Entry appends an eight-character time and CR LF to this, which gives a header of 49 bytes with
// its line end.
constexpr char kEntryHeaderAt[] = "--- Entry by ZEF Default on 12-11-2026 ";
// The second logged text is only spaces.
constexpr char kLogText[] =
    "12-11-2026 14:00:00| Innitialized interface file access\r\n"
    "12-11-2026 14:00:01|    \r\n";
// Separates the entries of an interface file in its fact.
constexpr char kEntrySeparator = '\x1e';

// An entry is its header, its body and one CR LF; Entry("14:00:00", "first") is 49 + 5 + 2 = 56
// bytes.
std::string Entry(const std::string& time, const std::string& body) {
  return std::string(kEntryHeaderAt) + time + "\r\n" + body + "\r\n";
}

// Lines "Pad<n>=xxxx" that make the bank `length` bytes long before its
// last line ("Pie=...").
std::string PaddedBank(std::size_t length) {
  std::string head = kBankText;
  const std::string pie = "Pie=red-apple-pie\r\n";
  head.resize(head.size() - pie.size());
  // Each pad takes at most 60 bytes. For 523 the 417 missing bytes become six 60-byte lines and a
  // 57-byte "Pad7=" line. If the length is 106 or less, the text comes back unchanged.
  for (int n = 1; head.size() + pie.size() < length; ++n) {
    std::string line = "Pad" + std::to_string(n) + "=";
    const std::size_t missing = length - head.size() - pie.size();
    const std::size_t room = std::min<std::size_t>(missing, 60);
    // The pad needs room for its name, at least one x and CR LF.
    if (room < line.size() + 3) {
      // Too short for a line of its own: the last pad line grows.
      head.insert(head.size() - 2, std::string(missing, 'x'));
      break;
    }
    line += std::string(room - line.size() - 2, 'x') + "\r\n";
    head += line;
  }
  return head + pie;
}

// Two entries that make an interface file `length` bytes long.
std::string PaddedInbox(std::size_t length) {
  std::string bytes = Entry("14:00:00", "first");
  // 49 bytes of header plus the CR LF after the empty body: 51 bytes of the second entry that are
  // not padding.
  const std::string header = Entry("14:00:01", "");  // with the body's CR LF
  bytes += Entry("14:00:01",
                 std::string(length - bytes.size() - header.size(), 'p'));
  return bytes;
}

// The entries of an interface file as its reader takes them, one by one.
std::string EntriesFact(const std::string& content) {
  // Each body is followed by the separator, so an empty file gives an empty fact, the same as a
  // missing fact in Compare.
  std::string fact;
  for (const std::string& body : files::EntryBodies(content)) {
    fact += body;
    fact += kEntrySeparator;
  }
  return fact;
}

// The inverse of JoinEntries: only pieces closed by a separator are taken, so any text after the
// last separator is dropped.
std::vector<std::string> SplitEntries(const std::string& fact) {
  std::vector<std::string> entries;
  std::size_t begin = 0;
  for (std::size_t end;
       (end = fact.find(kEntrySeparator, begin)) != std::string::npos;
       begin = end + 1) {
    entries.push_back(fact.substr(begin, end - begin));
  }
  return entries;
}

std::string JoinEntries(const std::vector<std::string>& entries) {
  std::string fact;
  for (const std::string& entry : entries) fact += entry + kEntrySeparator;
  return fact;
}

// Makes CR, LF, NUL and the separator visible in a report, and cuts it to 200 characters.
std::string Shown(std::string text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else if (c == kEntrySeparator) {
      shown += " | ";
    } else {
      shown += c;
    }
  }
  return shown.size() > 200 ? shown.substr(0, 200) + "..." : shown;
}

// Log facts are compared by their own rule in Compare, where new numbered entries may appear.
bool IsLogFact(const std::string& name) { return name.starts_with("log:"); }

}  // namespace

const char* BreakName(Break kind) {
  switch (kind) {
    case Break::kUntouched:
      return "changed what the write does not touch";
    case Break::kOwnData:
      return "the write's own data neither old nor new";
    case Break::kFollowUp:
      return "the next write failed or lost something";
    case Break::kWaited:
      return "the next write waited for a time-out";
    case Break::kStray:
      return "a file stayed behind";
  }
  return "?";
}

namespace {

// Uses /dev/shm only if it is a tmpfs and writable, which keeps the many crash-state images in
// memory; otherwise it uses the system's temporary folder.
std::string FastFolder() {
  struct statfs fs;
  if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
      ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path().string();
}

}  // namespace

CrashMachine::CrashMachine() : TestMachine(FastFolder()) {}

// interface_files and console get registry's GetLocalID through lambdas capturing this, so they
// reach registry only when they call them.
Modules::Modules(platform::Platform& platform)
    : store(platform),
      records(store),
      file_access(platform, store),
      interface_files(platform, file_access,
                      [this] { return registry.GetLocalID(); }),
      registry(platform, store, file_access),
      console(platform, store, file_access, interface_files,
              [this] { return registry.GetLocalID(); }) {}

void PrepareFiles(CrashMachine& machine, const Scenario& scenario) {
  // Starts from an empty image put onto the root, before the folders and files of every scenario
  // are written.
  FsImage().Put(machine.root());
  machine.MakeFolder("C:\\Program");
  machine.MakeFolder("C:\\Temp");
  machine.MakeFolder("C:\\Game");
  machine.WriteFile(databank::kLocator, kLocatorText);
  machine.WriteFile(kBank, kBankText);
  machine.WriteFile(kStatus, kStatusText);
  machine.WriteFile(kInbox, Entry("14:00:00", "SET SOURCE = Bob\r\nhello") +
                                Entry("14:00:01", "second"));
  machine.WriteFile(kConsoleInput, Entry("14:00:00", "DO earlier"));
  machine.WriteFile("C:\\Program\\" + std::string(kLog), kLogText);
  // A setup runs after the common files and may overwrite any of them.
  if (scenario.setup) scenario.setup(machine);
  // Put back as every crash state is, with the same modification times.
  FsImage::Take(machine.root()).Put(machine.root());
}

std::vector<Scenario> Scenarios() {
  using M = Modules;
  using Setup = std::function<void(CrashMachine&)>;
  using Write = std::function<void(M&)>;
  // joint true makes a state with some facts old and others new a kOwnData break. weak_allows is
  // handed on to the Scenario unchanged.
  struct Made {
    std::string name;
    Setup setup;
    Write write;
    bool joint = true;
    std::set<Break> weak_allows = {};
  };
  // Set is given its value as a named std::string, so each call first copies the literal into one.
  auto set = [](const char* bank, const char* key, const char* value) {
    return [=](M& m) {
      std::string v = value;
      m.store.Set(bank, key, v);
    };
  };
  const std::vector<Made> made = {
      {"Set appending a key", nullptr, set(kBank, "Fresh", "fresh-value")},
      {"Set appending across a page",
       [](CrashMachine& machine) {
         // A 4087-byte databank: the 19 bytes of "Fresh=fresh-value" with CR LF run from 4087 to
         // 4105, across 4096.
         machine.WriteFile(kBank, PaddedBank(4087));
       },
       set(kBank, "Fresh", "fresh-value")},
      {"Set appending to a hand-edited databank",
       [](CrashMachine& machine) {
         // The last entry has no CR LF, so the appended entry follows text that is not closed.
         machine.WriteFile(kBank, std::string(kBankText) + "Hand=edited");
       },
       set(kBank, "Fresh", "fresh-value")},
      {"Set in place", nullptr, set(kBank, "Pie", "tan-grape-pie")},
      {"Set in place across a sector",
       [](CrashMachine& machine) {
         // The value of "Pie" takes the bytes 508 to 520 (from 0): the bytes
         // that change, up to 515, cross the sector boundary at 512.
         machine.WriteFile(kBank, PaddedBank(508 + 13 + 2));
       },
       set(kBank, "Pie", "tan-grape-pie")},
      {"Set by a rewrite", nullptr, set(kBank, "World X", "12345")},
      {"RemoveEntry", nullptr,
       [](M& m) { m.store.RemoveEntry(kBank, "Food"); }},
      {"Query that removes an empty entry", nullptr,
       [](M& m) { m.store.Query(kBank, "Empty"); }},
      {"AppendSerial", nullptr,
       [](M& m) { m.records.AppendSerial(kBank, "Item", "Lamp"); }},
      {"SimpleAddSerial", nullptr,
       [](M& m) { m.records.SimpleAddSerial(kBank, "Item", "Knife", 2); }},
      {"RemoveSerial", nullptr,
       [](M& m) { m.records.RemoveSerial(kBank, "Item", "Bread"); }},
      {"RemoveSerialNumber", nullptr,
       [](M& m) { m.records.RemoveSerialNumber(kBank, "Item", 1); }},
      {"RemoveAllSerials", nullptr,
       [](M& m) { m.records.RemoveAllSerials(kBank, "Item"); }},
      {"CreateDatabank of a new databank", nullptr,
       [](M& m) { m.records.CreateDatabank("C:\\Game\\New"); }},
      {"CreateDatabank of an existing one", nullptr,
       [](M& m) { m.records.CreateDatabank(kBank); }},
      {"DeleteDatabank", nullptr,
       [](M& m) { m.records.DeleteDatabank(kBank); }},
      {"DeleteDatabank of an unreal delete",
       [](CrashMachine& machine) {
         // The setup appends "Unreal delete=Yes" to the databank before the delete.
         machine.WriteFile(kBank,
                           std::string(kBankText) + "Unreal delete=Yes\r\n");
       },
       [](M& m) { m.records.DeleteDatabank(kBank); }},
      {"WriteEntry", nullptr,
       [](M& m) {
         m.interface_files.WriteEntry(kInbox, "SET SOURCE = Bob\r\nhere");
       }},
      {"WriteEntry across a page",
       [](CrashMachine& machine) {
         // The new entry's 49-byte header starts at 4076 and crosses 4096 after 20 bytes.
         machine.WriteFile(kInbox, PaddedInbox(4096 - 20));
       },
       [](M& m) {
         m.interface_files.WriteEntry(kInbox, "SET SOURCE = Bob\r\nhere");
       }},
      {"WriteEntry whose header ends on a page boundary",
       [](CrashMachine& machine) {
         // The header line is 49 bytes with its line end.
         machine.WriteFile(kInbox, PaddedInbox(4096 - 49));
       },
       [](M& m) {
         m.interface_files.WriteEntry(kInbox, "SET SOURCE = Bob\r\nhere");
       }},
      {"DeleteTopEntry", nullptr,
       [](M& m) { m.interface_files.DeleteTopEntry(kInbox); }},
      {"DeleteTopEntry of the last entry",
       [](CrashMachine& machine) {
         // The inbox holds one entry, so taking the top one leaves none.
         machine.WriteFile(kInbox, Entry("14:00:00", "only"));
       },
       [](M& m) { m.interface_files.DeleteTopEntry(kInbox); }},
      {"SendMessage", nullptr,
       [](M& m) {
         std::string source;
         // source is passed as an empty named string.
         m.console.SendMessage(source, "Bob-PC", "hello");
       }},
      {"ReceiveMessage", nullptr,
       [](M& m) { m.console.ReceiveMessage(kApp, 0); }},
      // The take and the answer are two writes of two files.
      {"ReceiveMessage of a presence query",
       [](CrashMachine& machine) {
         machine.WriteFile(kInbox,
                           Entry("14:00:00", "SET SOURCE = Bob-PC\r\n!") +
                               Entry("14:00:01", "second"));
       },
       [](M& m) { m.console.ReceiveMessage(kApp, 0); }, false},
      {"WriteLogLine", nullptr,
       [](M& m) { m.file_access.WriteLogLine(kLog, "a line of the log"); }},
      {"WriteLogLine across a page",
       [](CrashMachine& machine) {
         // The padded log is 4096 - 10 = 4086 bytes, so the appended text crosses 4096.
         std::string log = kLogText;
         const std::string line = "12-11-2026 14:00:02| ";
         log += line +
                std::string(4096 - 10 - log.size() - line.size() - 2, 'x') +
                "\r\n";
         machine.WriteFile("C:\\Program\\" + std::string(kLog), log);
       },
       [](M& m) { m.file_access.WriteLogLine(kLog, "a line of the log"); }},
      {"RegisterApplication", nullptr,
       [](M& m) { m.registry.RegisterApplication(kApp); }, false},
      {"UnregisterApplication",
       [](CrashMachine& machine) {
         std::string status = kStatusText;
         const std::string no = "running=No";
         // STATUS gets "running=Yes" so that unregistering has a value to change.
         status.replace(status.find(no), no.size(), "running=Yes");
         machine.WriteFile(kStatus, status);
       },
       [](M& m) { m.registry.UnregisterApplication(kApp); }},
  };
  std::vector<Scenario> scenarios;
  for (const Made& one : made) {
    // joint and weak_allows are copied along with the name, setup and write.
    scenarios.push_back(
        {one.name, one.setup, one.write, one.joint, one.weak_allows});
  }
  return scenarios;
}

StateChecker::StateChecker(CrashMachine& machine, const Scenario& scenario,
                           const FsImage& before, const FsImage& after)
    : machine_(machine), scenario_(scenario) {
  // The old facts are read before FollowUpNames runs the follow-up on the same files and changes
  // them.
  before.Put(machine_.root());
  old_ = Read();
  allowed_names_ = FollowUpNames(before);
  // The after image is put back last, so the files end in the state after the write.
  after.Put(machine_.root());
  new_ = Read();
  const std::set<std::string> more = FollowUpNames(after);
  // A file name is allowed if the follow-up makes it from either the state before or the state
  // after the write.
  allowed_names_.insert(more.begin(), more.end());
}

Facts StateChecker::Read() {
  // Each Read builds new Modules, so nothing cached from an earlier read or write is used.
  test_support::NoFlushPlatform platform(machine_.platform());
  Modules m(platform);
  Facts facts;
  for (const std::string databank : {databank::kLocator, kBank, kStatus}) {
    std::set<std::string> seen;
    m.store.ReadDatabank(
        m.store.ResolveDatabankPath(databank),
        [&](databank::DatabankLines& lines) {
          lines.ForEachEntry([&](const databank::ScannedLine& line) {
            std::optional<std::string_view> key =
                databank::DatabankLines::Key(line);
            if (!key) return true;
            const std::string upper = text::UpperCase(*key);
            // The first line of a key holds its value; an empty one is none.
            if (!seen.insert(upper).second) return true;
            const std::string value = lines.Value(line);
            if (!value.empty()) facts["db:" + databank + ":" + upper] = value;
            return true;
          });
        });
  }
  std::string list;
  // Collects ITEM1, ITEM2, ... up to the first gap, each with a trailing comma, for example
  // "Bread,Map,Rope,". The fact is set even when empty, so a shifted list shows as one changed
  // fact.
  for (int n = 1;; ++n) {
    auto found =
        facts.find("db:" + std::string(kBank) + ":ITEM" + std::to_string(n));
    if (found == facts.end()) break;
    list += found->second + ",";
  }
  facts["list:" + std::string(kBank) + ":Item"] = list;
  for (const std::string file : {kInbox, kConsoleInput}) {
    if (machine_.FileExists(file)) {
      facts["entries:" + file] = EntriesFact(machine_.ReadFile(file));
    }
  }
  const std::string log = "C:\\Program\\" + std::string(kLog);
  if (machine_.FileExists(log)) {
    const std::string bytes = machine_.ReadFile(log);
    // A torn tail of the log is cut off before splitting, so a half-written text never becomes a
    // numbered fact.
    const platform::TailCheck tail =
        platform::CheckTail(bytes, platform::Records::kLines);
    const std::string whole = bytes.substr(0, tail.torn_from);
    int number = 0;
    // Numbers start at 1 with no gaps, which AfterFollowUp counts on.
    for (std::string_view line : files::SplitLines(whole)) {
      facts["log:" + std::string(kLog) + ":" + std::to_string(++number)] =
          std::string(line);
    }
  }
  return facts;
}

// The follow-up write: a key appended and one rewritten in the bank, an
// entry written to and one taken from the inbox, an entry for the console,
// a line of the log, and a key of STATUS appended and rewritten.
namespace {

void FollowUp(Modules& m) {
  std::string up = "up";
  m.store.Set(kBank, "Follow", up);
  std::string name = "Annabella-Follow";
  m.store.Set(kBank, "Name", name);
  m.interface_files.WriteEntry(kInbox, "follow-up");
  m.interface_files.DeleteTopEntry(kInbox);
  m.interface_files.WriteEntry(kConsoleInput, "follow-up");
  m.file_access.WriteLogLine(kLog, "follow-up");
  std::string status = "up";
  m.store.Set(kStatus, "Follow", status);
  // A second, longer value for the key that was just appended to STATUS.
  status = "up-and-longer";
  m.store.Set(kStatus, "Follow", status);
}

// Builds the facts the follow-up should give from the crash state's facts.
Facts AfterFollowUp(Facts facts, const std::string& log_line) {
  facts["db:" + std::string(kBank) + ":FOLLOW"] = "up";
  facts["db:" + std::string(kBank) + ":NAME"] = "Annabella-Follow";
  facts["db:" + std::string(kStatus) + ":FOLLOW"] = "up-and-longer";
  // Read always sets this fact; this covers facts that come without it.
  if (facts.count("list:" + std::string(kBank) + ":Item") == 0) {
    facts["list:" + std::string(kBank) + ":Item"] = "";
  }
  std::vector<std::string> inbox =
      SplitEntries(facts["entries:" + std::string(kInbox)]);
  inbox.push_back("follow-up\r\n");
  // The follow-up entry goes in first, so "a|b|" becomes "b|follow-up|". With an empty inbox the
  // erase removes the follow-up entry itself.
  inbox.erase(inbox.begin());
  facts["entries:" + std::string(kInbox)] = JoinEntries(inbox);
  facts["entries:" + std::string(kConsoleInput)] +=
      std::string("follow-up\r\n") + kEntrySeparator;
  // With two log facts, the follow-up's text is expected as number 3.
  int lines = 0;
  for (const auto& [name, value] : facts) {
    if (name.starts_with("log:")) ++lines;
  }
  facts["log:" + std::string(kLog) + ":" + std::to_string(lines + 1)] =
      log_line;
  return facts;
}

}  // namespace

std::set<std::string> StateChecker::FollowUpNames(const FsImage& image) {
  // Changes the files on the root; the caller puts back the image it needs afterwards.
  image.Put(machine_.root());
  test_support::NoFlushPlatform platform(machine_.platform());
  {
    Modules m(platform);
    FollowUp(m);
  }
  std::set<std::string> names;
  for (const auto& [name, file] : FsImage::Take(machine_.root()).names) {
    names.insert(name);
  }
  return names;
}

Verdict StateChecker::Compare(const Facts& now) const {
  Verdict verdict;
  std::ostringstream detail;
  // The names of all three fact sets are checked. A fact missing from one of them counts as an
  // empty value.
  std::set<std::string> names;
  for (const Facts* facts : {&old_, &new_, &now}) {
    for (const auto& [name, value] : *facts) names.insert(name);
  }
  auto value_in = [](const Facts& facts, const std::string& name) {
    auto found = facts.find(name);
    return found == facts.end() ? std::string() : found->second;
  };
  bool some_old = false;
  bool some_new = false;
  for (const std::string& name : names) {
    const std::string was = value_in(old_, name);
    const std::string will = value_in(new_, name);
    const std::string is = value_in(now, name);
    if (IsLogFact(name)) {
      // A log keeps its old lines and gains a first part of the new ones:
      // a line of the write is there whole or not at all.
      if (is == was) continue;
      // A number the old log lacked may be missing or hold the new text whole. A wrong value at an
      // old number is kUntouched; a wrong value at a new number is kOwnData.
      if (was.empty() && (is.empty() || is == will)) continue;
      verdict.breaks.insert(was.empty() ? Break::kOwnData : Break::kUntouched);
      detail << "  " << name << " is [" << Shown(is) << "], neither old ["
             << Shown(was) << "] nor new [" << Shown(will) << "]\n";
      continue;
    }
    // A fact the write does not change must be unchanged in the crash state.
    if (was == will) {
      if (is == was) continue;
      verdict.breaks.insert(Break::kUntouched);
      detail << "  " << name << " was [" << Shown(was) << "], is [" << Shown(is)
             << "]\n";
      continue;
    } else if (is == was || is == will) {
      (is == was ? some_old : some_new) = true;
      continue;
    }
    verdict.breaks.insert(Break::kOwnData);
    detail << "  " << name << " is [" << Shown(is) << "], neither old ["
           << Shown(was) << "] nor new [" << Shown(will) << "]\n";
  }
  // For a joint write, for example RemoveSerial with ITEM1 already "Map" while another changed
  // fact is still old, a mix of old and new facts is a break.
  if (scenario_.joint && some_old && some_new) {
    verdict.breaks.insert(Break::kOwnData);
    detail << "  part of the write is there and part is not\n";
  }
  // A log line of the write only after every one before it.
  for (const std::string& name : names) {
    if (!IsLogFact(name) || value_in(now, name).empty()) continue;
    const std::size_t colon = name.rfind(':');
    // The number after the last colon; a nonempty log:...:3 with an empty :2 is reported.
    const int number = std::stoi(name.substr(colon + 1));
    if (number > 1 &&
        value_in(now, name.substr(0, colon + 1) + std::to_string(number - 1))
            .empty()) {
      verdict.breaks.insert(Break::kOwnData);
      detail << "  " << name << " stands after a missing line\n";
    }
  }
  verdict.detail = detail.str();
  return verdict;
}

Verdict StateChecker::Check() {
  const Facts now = Read();
  // Compares the state first, then runs the follow-up on the same files and checks what the
  // follow-up left.
  Verdict verdict = Compare(now);
  std::ostringstream detail;
  detail << verdict.detail;
  test_support::NoFlushPlatform platform(machine_.platform());
  // Any sleep on the machine's clock during the follow-up counts as waiting for a time-out.
  const auto slept_before = machine_.clock().slept();
  std::string log_line;
  try {
    // The Modules are built inside the try, so a failure while building them also counts as
    // kFollowUp.
    Modules m(platform);
    // The expected log text takes its stamp from the time read before the follow-up runs.
    log_line = logs::TimeStamp(platform.Now()) + "| follow-up";
    FollowUp(m);
  } catch (const std::exception& error) {
    verdict.breaks.insert(Break::kFollowUp);
    detail << "  the next write failed: " << error.what() << "\n";
  }
  if (machine_.clock().slept() != slept_before) {
    verdict.breaks.insert(Break::kWaited);
    detail << "  the next write waited "
           << (machine_.clock().slept() - slept_before).count() << " ms\n";
  }
  // If the follow-up failed, there is no expected state to compare with.
  if (verdict.breaks.count(Break::kFollowUp) == 0) {
    const Facts expected = AfterFollowUp(now, log_line);
    const Facts after = Read();
    // Every expected fact must hold its value; a missing fact counts as empty.
    for (const auto& [name, value] : expected) {
      auto found = after.find(name);
      const std::string is = found == after.end() ? "" : found->second;
      if (is == value) continue;
      verdict.breaks.insert(Break::kFollowUp);
      detail << "  after the next write " << name << " is [" << Shown(is)
             << "], not [" << Shown(value) << "]\n";
    }
    // A fact that the crash state and the follow-up together do not explain is also a kFollowUp
    // break.
    for (const auto& [name, value] : after) {
      if (expected.count(name) != 0) continue;
      verdict.breaks.insert(Break::kFollowUp);
      detail << "  after the next write " << name << " is [" << Shown(value)
             << "], which nothing wrote\n";
    }
  }
  // Any file that the follow-up on neither the before nor the after image made is stray.
  for (const auto& [name, file] : FsImage::Take(machine_.root()).names) {
    if (allowed_names_.count(name) != 0) continue;
    verdict.breaks.insert(Break::kStray);
    detail << "  " << name << " stayed behind\n";
  }
  verdict.detail = detail.str();
  return verdict;
}

}  // namespace crash_test
