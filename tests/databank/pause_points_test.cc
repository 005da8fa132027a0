// Pause points: a writer of one computer (Ann's) on a mount with lock files
// is paused before each of its platform calls in turn, as a closed laptop
// lid or SIGSTOP pauses a program, for longer than a lock file's lease; a
// writer of another computer (Bob's, a second FUSE mount of the same folder,
// whose kernel locks never meet Ann's) takes the lock file over and
// finishes its own write; then Ann's writer goes on. For every point and
// every write kind: Bob's write is in the file, Ann's either fails with its
// error or lands whole, nothing is cut, mixed or lost, no lock file or
// staging file stays behind, and a version that a late rename of Ann's
// replaced is kept beside the file and named in her error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crash_scenarios.h"
#include "fake_clock.h"
#include "fuse_mount.h"
#include "platform/lock_file.h"
#include "stepping_platform.h"

namespace pause_test {
namespace {

namespace fs = std::filesystem;
using crash_test::Modules;

constexpr char kBank[] = "S:\\Game\\Bank";
constexpr char kInbox[] = "S:\\Game\\World.POF";
constexpr char kBankBytes[] = "Name=Anna\r\nGold=10\r\nFood=3\r\n";

// Calls Step's pause once, before the nth call of the write.
class PausingPlatform final : public test_support::SteppingPlatform {
 public:
  PausingPlatform(platform::Platform& target, int pause_at,
                  std::function<void()> pause)
      : SteppingPlatform(target),
        pause_at_(pause_at),
        pause_(std::move(pause)) {}

  int calls() const { return calls_; }

  void Step() override {
    if (++calls_ == pause_at_) pause_();
  }

 private:
  int calls_ = 0;
  int pause_at_;
  std::function<void()> pause_;
};

// A write kind: Ann's write, which is paused, and Bob's, which goes first;
// then the check of the files, given whether Ann's write landed.
struct WriteKind {
  std::string name;
  std::string file;  // the file both write, in S:\Game
  std::function<void(Modules&)> ann;
  std::function<void(Modules&)> bob;
  // What the file must hold: empty when it holds it, else what is wrong.
  std::function<std::string(const std::string& file, bool ann_landed)> check;
};

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A databank holds exactly `lines`, in any order, each ended by CR LF.
std::string HoldsLines(const std::string& file,
                       std::vector<std::string> lines) {
  std::vector<std::string> found;
  for (std::size_t start = 0; start < file.size();) {
    const std::size_t end = file.find("\r\n", start);
    if (end == std::string::npos) return "a line without its end";
    found.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  std::sort(found.begin(), found.end());
  std::sort(lines.begin(), lines.end());
  if (found == lines) return "";
  std::string text = "lines found:";
  for (const std::string& line : found) text += " [" + line + "]";
  return text;
}

std::vector<WriteKind> Kinds() {
  auto bob_sets = [](Modules& m) {
    std::string value = "b";
    m.store.Set(kBank, "Bob", value);
  };
  auto bank = [](std::vector<std::string> landed,
                 std::vector<std::string> not_landed) {
    return [landed, not_landed](const std::string& file, bool ann_landed) {
      return HoldsLines(file, ann_landed ? landed : not_landed);
    };
  };
  auto bob_writes = [](Modules& m) {
    m.interface_files.WriteEntry(kInbox, "from Bob");
  };
  return {
      {"a rewrite", "Bank",
       [](Modules& m) {
         std::string value = "Annabella";
         m.store.Set(kBank, "Name", value);
       },
       bob_sets,
       bank({"Name=Annabella", "Gold=10", "Food=3", "Bob=b"},
            {"Name=Anna", "Gold=10", "Food=3", "Bob=b"})},
      {"an in-place write", "Bank",
       [](Modules& m) {
         std::string value = "99";
         m.store.Set(kBank, "Gold", value);
       },
       bob_sets,
       bank({"Name=Anna", "Gold=99", "Food=3", "Bob=b"},
            {"Name=Anna", "Gold=10", "Food=3", "Bob=b"})},
      {"an append", "Bank",
       [](Modules& m) {
         std::string value = "7";
         m.store.Set(kBank, "Wood", value);
       },
       bob_sets,
       bank({"Name=Anna", "Gold=10", "Food=3", "Wood=7", "Bob=b"},
            {"Name=Anna", "Gold=10", "Food=3", "Bob=b"})},
      {"WriteEntry", "World.POF",
       [](Modules& m) { m.interface_files.WriteEntry(kInbox, "from Ann"); },
       bob_writes,
       [](const std::string& file, bool ann_landed) -> std::string {
         if (Count(file, "first entry") != 1) return "the first entry lost";
         if (Count(file, "from Bob") != 1) return "Bob's entry lost";
         if (Count(file, "from Ann") != (ann_landed ? 1 : 0)) {
           return "Ann's entry wrong";
         }
         return file.ends_with("\r\n") ? "" : "a torn end";
       }},
      {"the take of the top entry", "World.POF",
       [](Modules& m) { m.interface_files.DeleteTopEntry(kInbox); }, bob_writes,
       [](const std::string& file, bool ann_landed) -> std::string {
         if (Count(file, "first entry") != (ann_landed ? 0 : 1)) {
           return "the top entry wrong";
         }
         if (Count(file, "second entry") != 1) return "the second entry lost";
         if (Count(file, "from Bob") != 1) return "Bob's entry lost";
         return file.ends_with("\r\n") ? "" : "a torn end";
       }},
  };
}

class PausePoints : public test_support::TestMachine {
 protected:
  void SetUp() override {
    const std::string why_not = test_support::FuseMount::WhyNot();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    SetEnvironment("VEQ_LOCK_FILES", "always");
    SetEnvironment("COMPUTERNAME", "ANN");
    MakeFolder("C:\\Temp");
    WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
    MakeFolder("S:\\Game");
    shared_ = HostFile("S:\\Game");
    // Bob's computer: its own C:, and S: the second mount of the share.
    bob_drives_ = root() + "/bob";
    fs::create_directories(bob_drives_ + "/c/Temp");
    fs::create_directories(bob_drives_ + "/c/Program");
    std::FILE* locator = std::fopen((bob_drives_ + "/c/FileLoc").c_str(), "wb");
    ASSERT_NE(locator, nullptr);
    std::fputs("Temporary path=C:\\Temp\r\n", locator);
    std::fclose(locator);
    mount_.emplace(HostFile("S:\\"), root() + "/mnt-s");
    fs::create_directory_symlink(mount_->target(), bob_drives_ + "/s");
  }
  void TearDown() override {
    mount_.reset();
    platform::lock_clocks::Reset();
  }

  // The shared folder as each write starts from it.
  void Prepare() {
    for (const auto& entry : fs::directory_iterator(shared_)) {
      fs::remove(entry.path());
    }
    for (const auto& entry : fs::directory_iterator(HostFile("C:\\Temp"))) {
      fs::remove(entry.path());
    }
    for (const auto& entry : fs::directory_iterator(bob_drives_ + "/c/Temp")) {
      fs::remove(entry.path());
    }
    WriteFile(kBank, kBankBytes);
    WriteFile(kInbox,
              "--- Entry by ZEF Default on 12-11-2026 14:03:27\r\nfirst "
              "entry\r\n--- Entry by ZEF Default on 12-11-2026 14:03:27\r\n"
              "second entry\r\n");
  }

  // Bob's write, in a child process: his computer holds no kernel lock of
  // Ann's, and a wait for her lock file moves his clocks on instead of
  // sleeping. True when it succeeded.
  bool BobWrites(const std::function<void(Modules&)>& write) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      int status = 1;
      try {
        platform::lock_clocks::SetSleepsMoveOn(true);
        test_support::FakeClock clock;
        platform::HostOptions options;
        options.drives_root = bob_drives_;
        options.program_dir = "C:\\Program";
        options.environment.emplace();
        (*options.environment)["COMPUTERNAME"] = "BOB";
        (*options.environment)["VEQ_LOCK_FILES"] = "always";
        options.clock = &clock;
        {
          platform::HostPlatform host(options);
          Modules bob(host);
          write(bob);
        }
        status = 0;
      } catch (const std::exception& error) {
        std::fprintf(stderr, "Bob's write failed: %s\n", error.what());
      }
      ::_exit(status);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The files of the shared folder other than `expected`.
  std::vector<std::string> Strays(const std::vector<std::string>& expected) {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(shared_)) {
      const std::string name = entry.path().filename().string();
      // What the FUSE mount keeps of a file removed while open, until it
      // is closed: not the store's.
      if (name.starts_with(".fuse_hidden")) continue;
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
        strays.push_back(name);
      }
    }
    return strays;
  }

  // Runs Ann's write with a pause before its nth call (none for n < 1) and
  // checks the files; gives the number of calls her write made.
  int RunPausedAt(const WriteKind& kind, int n) {
    const std::string context =
        kind.name + ", paused before call " + std::to_string(n);
    Prepare();
    bool bob_wrote = n < 1;
    PausingPlatform ann(platform(), n, [&] {
      bob_wrote = BobWrites(kind.bob);
      // Ann's stall lasted past the lease.
      platform::lock_clocks::MoveOn(2 * platform::kLockFileStaleAfter);
    });
    bool landed = true;
    std::string kept;
    try {
      Modules m(ann);
      kind.ann(m);
    } catch (const platform::Error& error) {
      landed = false;
      EXPECT_TRUE(error.lock_lost()) << context << ": " << error.what();
      const std::string message = error.what();
      EXPECT_NE(message.find("S:\\Game\\" + kind.file), std::string::npos)
          << context << ": " << message;
      if (error.replaced_other()) {
        kept = message.substr(message.rfind('\\') + 1);
      }
    }
    EXPECT_TRUE(bob_wrote) << context;
    if (n < 1) {
      EXPECT_TRUE(landed) << context;
      Prepare();
      return ann.calls();
    }
    const std::string content = ReadFile("S:\\Game\\" + kind.file);
    // A version that a late rename replaced is Bob's: kept whole.
    const std::string verdict = kind.check(content, landed || !kept.empty());
    EXPECT_EQ(verdict, "") << context << ":\n" << content;
    std::vector<std::string> expected = {"Bank", "World.POF"};
    // A rewrite that lost its lock file leaves the second name it gave the
    // file it read, a name that other writers use too (the next rewrite
    // removes it): a name of the databank Bob appended to, or of the
    // version before Ann's landed rewrite.
    const std::string former = shared_ + "/DSP.Bank.OLD";
    if (kind.file == "Bank" && fs::exists(former)) {
      expected.push_back("DSP.Bank.OLD");
      EXPECT_TRUE(fs::equivalent(former, shared_ + "/Bank") ||
                  ReadFile("S:\\Game\\DSP.Bank.OLD") == kBankBytes)
          << context;
    }
    if (!kept.empty()) {
      expected.push_back(kept);
      EXPECT_EQ(kind.check(ReadFile("S:\\Game\\" + kept), false), "")
          << context << ": the kept version";
    }
    EXPECT_EQ(Strays(expected), std::vector<std::string>{}) << context;
    return ann.calls();
  }

  std::string shared_;
  std::string bob_drives_;
  std::optional<test_support::FuseMount> mount_;
};

TEST_F(PausePoints, APausedWriterNeverLosesOrMixesAnotherComputersWrite) {
  int explored = 0;
  for (const WriteKind& kind : Kinds()) {
    const int calls = RunPausedAt(kind, 0);
    ASSERT_GT(calls, 0) << kind.name;
    for (int n = 1; n <= calls; ++n) RunPausedAt(kind, n);
    explored += calls;
    std::printf("%s: %d pause points\n", kind.name.c_str(), calls);
  }
  std::printf("explored %d pause points\n", explored);
}

}  // namespace
}  // namespace pause_test
