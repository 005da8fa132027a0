// A disk that fills up in the middle of a write: every write path of the
// databanks, the record operations, the interface files, the console's
// messages and the logs, stopped by a short write followed by "No space
// left on device" at each of its write calls in turn, leaves every file
// exactly as it was and reports the error; the next write reads back whole.
// Then the same on a real full file system: a small tmpfs where the test
// may mount one, and the file size limit.
#include <errno.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "databank/records.h"
#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "platform/posix/host_file_io.h"
#include "test_machine.h"

namespace databank_test {
namespace {

using ::testing::HasSubstr;

constexpr char kBank[] = "C:\\Game\\Bank";
constexpr char kBankBytes[] =
    "TDS = 10:00:00 12-11-2026\r\nName=Anna\r\nCode=ABCDEF\r\nItem1=a\r\n"
    "Item2=b\r\nplain line\r\n";
constexpr char kInbox[] = "C:\\Game\\Inbox.txt";
constexpr char kLog[] = "C:\\Program\\Turns.log";
// The second entry of the inbox.
const std::string kLater(3000, 'l');

// The disk of the test: from the armed write call on it is full. That call
// writes half of its bytes (a short write), the next one fails, and later
// ones write only where the file already has its bytes (an overwrite takes
// no new space), as a real disk that has just filled does.
class FullDisk {
 public:
  FullDisk() { platform::SetWriteCall(&Write); }
  ~FullDisk() { platform::SetWriteCall(nullptr); }

  // Counts calls from now; the disk fills at the nth (never for n < 1).
  void Arm(int n) {
    calls_ = 0;
    full_at_ = n;
    stage_ = kRoomy;
  }
  static int calls() { return calls_; }
  static bool filled() { return stage_ != kRoomy; }

 private:
  enum Stage { kRoomy, kShortWritten, kFull };

  static ssize_t System(int fd, const void* data, std::size_t count,
                        std::int64_t offset, bool at_offset) {
    return at_offset ? ::pwrite(fd, data, count, offset)
                     : ::write(fd, data, count);
  }

  static ssize_t Write(int fd, const void* data, std::size_t count,
                       std::int64_t offset, bool at_offset) {
    ++calls_;
    if (stage_ == kRoomy && calls_ == full_at_ && count > 1) {
      stage_ = kShortWritten;
      return System(fd, data, count / 2, offset, at_offset);
    }
    if (stage_ == kRoomy && calls_ != full_at_) {
      return System(fd, data, count, offset, at_offset);
    }
    if (stage_ != kFull) {
      stage_ = kFull;
      errno = ENOSPC;
      return -1;
    }
    struct stat st;
    const std::int64_t room =
        at_offset && ::fstat(fd, &st) == 0 ? st.st_size - offset : 0;
    if (room <= 0) {
      errno = ENOSPC;
      return -1;
    }
    return System(fd, data,
                  std::min<std::size_t>(count, static_cast<std::size_t>(room)),
                  offset, at_offset);
  }

  static inline int calls_ = 0;
  static inline int full_at_ = -1;
  static inline Stage stage_ = kRoomy;
};

// The modules of one program over the test's machine.
struct Program {
  explicit Program(platform::Platform& platform)
      : store(platform),
        records(store),
        files(platform, store),
        interface_files(platform, files, [] { return "PC1"; }) {
    store.ResolveDatabankPath(kBank);
  }
  databank::Store store;
  databank::Records records;
  files::FileAccess files;
  files::InterfaceFiles interface_files;
};

struct Scenario {
  const char* name;
  std::function<void(Program&)> write;
  // After the same write succeeded: what it wrote reads back whole.
  std::function<void(Program&)> read_back;
};

class FullDiskTest : public test_support::TestMachine {
 protected:
  FullDiskTest() {
    MakeFolder("C:\\Temp");
    MakeFolder("C:\\Game");
    WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
  }

  void Fresh() {
    WriteFile(kBank, kBankBytes);
    WriteFile(kInbox,
              "--- Entry by 12-11-2026 14:03:27| PC1\r\nfirst\r\n"
              "--- Entry by 12-11-2026 14:03:28| PC1\r\n" +
                  kLater + "\r\n");
    WriteFile(kLog, "12-11-2026 14:03:27| started\r\n");
    for (const std::string& name : platform().ListFolder("C:\\Temp")) {
      platform().Delete("C:\\Temp\\" + name);
    }
  }

  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const char* folder : {"C:\\Game", "C:\\Program", "C:\\Temp"}) {
      for (const std::string& name : platform().ListFolder(folder)) {
        const std::string path = std::string(folder) + "\\" + name;
        files[path] = ReadFile(path);
      }
    }
    return files;
  }

  // Fails the test when a line of the file lacks its CR LF.
  void ExpectWholeLines(const std::string& path, const std::string& context) {
    const std::string bytes = ReadFile(path);
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n"))
        << context << ": " << path << " ends in a half line: " << bytes;
    for (std::size_t lf = bytes.find('\n'); lf != std::string::npos;
         lf = bytes.find('\n', lf + 1)) {
      EXPECT_TRUE(lf > 0 && bytes[lf - 1] == '\r') << context << ": " << bytes;
    }
  }

  void StopEachWriteCall(const Scenario& scenario) {
    FullDisk disk;
    Fresh();
    {
      Program program(platform());
      disk.Arm(-1);
      scenario.write(program);
    }
    const int calls = FullDisk::calls();
    ASSERT_GT(calls, 0) << scenario.name << " wrote nothing";
    for (int n = 1; n <= calls; ++n) {
      const std::string context = std::string(scenario.name) +
                                  ", disk full at write call " +
                                  std::to_string(n);
      Fresh();
      const std::map<std::string, std::string> before = Files();
      {
        Program program(platform());
        disk.Arm(n);
        try {
          scenario.write(program);
          ADD_FAILURE() << context << ": no error";
        } catch (const platform::Error& error) {
          EXPECT_THAT(error.what(), HasSubstr("No space left on device"))
              << context;
        }
        EXPECT_TRUE(FullDisk::filled()) << context;
      }
      EXPECT_EQ(Files(), before) << context;
      disk.Arm(-1);
      Program next(platform());
      scenario.write(next);
      scenario.read_back(next);
      for (const char* path : {kBank, kInbox, kLog}) {
        ExpectWholeLines(path, context);
      }
    }
  }
};

std::vector<Scenario> Scenarios() {
  auto value_is = [](std::string key, std::string value) {
    return [=](Program& p) {
      databank::Store fresh(p.store.platform());
      EXPECT_EQ(fresh.Query(kBank, key), value) << key;
    };
  };
  return {
      {"append",
       [](Program& p) {
         std::string value(3000, 'v');
         p.store.Set(kBank, "New", value);
       },
       value_is("New", std::string(3000, 'v'))},
      {"inscription in two runs",
       [](Program& p) {
         std::string value = "XBCDEX";
         p.store.Set(kBank, "Code", value);
       },
       value_is("Code", "XBCDEX")},
      {"rewrite",
       [](Program& p) {
         std::string value = "Annabella";
         p.store.Set(kBank, "Name", value);
       },
       value_is("Name", "Annabella")},
      {"append serial",
       [](Program& p) { p.records.AppendSerial(kBank, "Item", "c"); },
       value_is("Item3", "c")},
      {"simple add serial",
       [](Program& p) { p.records.SimpleAddSerial(kBank, "Item", "x", 7); },
       value_is("Item7", "x")},
      {"create databank over a bank without its flag",
       [](Program& p) { p.records.CreateDatabank(kBank); },
       value_is("INTERNAL FLAG", "EXISTS!")},
      {"databank log line",
       [](Program& p) { p.store.WriteDatabankLog("a line of the log"); },
       [](Program& p) {
         const std::string log =
             p.store.platform().ReadAll("C:\\Program\\Database_IO.log");
         EXPECT_THAT(log, HasSubstr("| a line of the log\r\n"));
       }},
      {"module log line",
       [](Program& p) { p.files.WriteLogLine(kLog, "turn 2 began"); },
       [](Program& p) {
         const std::string log = p.store.platform().ReadAll(kLog);
         EXPECT_EQ(log.substr(0, log.find("\r\n") + 2),
                   "12-11-2026 14:03:27| started\r\n");
         EXPECT_TRUE(log.ends_with("| turn 2 began\r\n")) << log;
       }},
      {"interface file entry",
       [](Program& p) {
         p.interface_files.WriteEntry(kInbox, std::string(2000, 'm'));
       },
       [](Program& p) {
         EXPECT_EQ(p.interface_files.ReadTopEntry(kInbox), "first\r\n");
         p.interface_files.DeleteTopEntry(kInbox);
         EXPECT_EQ(p.interface_files.ReadTopEntry(kInbox), kLater + "\r\n");
         p.interface_files.DeleteTopEntry(kInbox);
         EXPECT_EQ(p.interface_files.ReadTopEntry(kInbox),
                   std::string(2000, 'm') + "\r\n");
       }},
      {"take of the top entry",
       [](Program& p) { p.interface_files.DeleteTopEntry(kInbox); },
       [](Program& p) {
         EXPECT_EQ(p.interface_files.ReadTopEntry(kInbox), kLater + "\r\n");
       }},
  };
}

TEST_F(FullDiskTest, AWriteThatFillsTheDiskLeavesEveryFileAsItWas) {
  for (const Scenario& scenario : Scenarios()) {
    StopEachWriteCall(scenario);
  }
}

// Where the bytes of a failed write cannot be taken back (or a writer died
// in the middle of its line), the next writer still starts a line of its
// own: it never joins the half one.
TEST_F(FullDiskTest, TheNextWriterNeverJoinsAHalfLine) {
  WriteFile(kBank, "Name=Anna\r\nHalf=unfini");
  WriteFile(kInbox, "--- Entry by 12-11-2026 14:03:27| PC1\r\nfir");
  WriteFile(kLog, "12-11-2026 14:03:27| star");
  Program program(platform());
  std::string value = "5";
  program.store.Set(kBank, "Food", value);
  program.interface_files.WriteEntry(kInbox, "second");
  program.files.WriteLogLine(kLog, "turn 2 began");
  EXPECT_EQ(program.store.Query(kBank, "Food"), "5");
  EXPECT_EQ(ReadFile(kBank), "Name=Anna\r\nHalf=unfini\r\nFood=5\r\n");
  EXPECT_EQ(program.interface_files.ReadTopEntry(kInbox), "fir\r\n");
  program.interface_files.DeleteTopEntry(kInbox);
  EXPECT_EQ(program.interface_files.ReadTopEntry(kInbox), "second\r\n");
  EXPECT_THAT(ReadFile(kLog),
              ::testing::StartsWith("12-11-2026 14:03:27| star\r\n"));
}

// What a child reports through its exit status.
constexpr int kChildPassed = 0;
constexpr int kChildCannotMount = 77;

// Runs `work` in a child process; gives its exit status.
int InChild(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 1;
    try {
      status = work();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The operations on a real file system that refuses the bytes: a databank
// append and an interface-file entry fail, leave their files as they were,
// and succeed whole once there is room. `make_room` frees what filled it.
// Gives a description of the first fault found; empty when none.
std::string FillAndRetry(platform::Platform& platform, const std::string& bank,
                         const std::string& inbox,
                         const std::function<void()>& make_room) {
  const std::string bank_before = platform.ReadAll(bank);
  const std::string inbox_before = platform.ReadAll(inbox);
  Program program(platform);
  std::string big(5000, 'C');
  try {
    program.store.Set(bank, "C", big);
    return "Set wrote 5000 bytes on a full disk";
  } catch (const platform::Error&) {
  }
  try {
    program.interface_files.WriteEntry(inbox, std::string(5000, 'm'));
    return "WriteEntry wrote 5000 bytes on a full disk";
  } catch (const platform::Error&) {
  }
  if (platform.ReadAll(bank) != bank_before) return "the databank changed";
  if (platform.ReadAll(inbox) != inbox_before) return "the inbox changed";
  if (!program.store.Query(bank, "C").empty()) return "Query answers a half";
  make_room();
  std::string value = "after";
  program.store.Set(bank, "C", value);
  program.interface_files.WriteEntry(inbox, "second");
  databank::Store fresh(platform);
  if (fresh.Query(bank, "C") != "after") return "the value after is not whole";
  if (program.interface_files.ReadTopEntry(inbox) != "first\r\n") {
    return "the first entry is lost";
  }
  program.interface_files.DeleteTopEntry(inbox);
  if (program.interface_files.ReadTopEntry(inbox) != "second\r\n") {
    return "the entry after is not whole";
  }
  return "";
}

TEST_F(FullDiskTest, AFileSizeLimitLeavesTheFilesAsTheyWere) {
  WriteFile(kBank, kBankBytes);
  WriteFile(kInbox, "--- Entry by 12-11-2026 14:03:27| PC1\r\nfirst\r\n");
  const int status = InChild([&] {
    // Past the limit a write is cut short, then fails with "File too large"
    // (the signal it would also raise is ignored, as a program's would be).
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit original;
    if (::getrlimit(RLIMIT_FSIZE, &original) != 0) return 2;
    struct rlimit small = original;
    small.rlim_cur = 4096 + 64;  // room for 4 KB more, not for 5000 bytes
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
    const std::string fault = FillAndRetry(platform(), kBank, kInbox, [&] {
      // Back up to the hard limit: no privilege needed.
      ::setrlimit(RLIMIT_FSIZE, &original);
    });
    if (!fault.empty())
      std::fprintf(stderr, "file size limit: %s\n", fault.c_str());
    return fault.empty() ? kChildPassed : 1;
  });
  EXPECT_EQ(status, kChildPassed) << "see the child's line on standard error";
}

// A tmpfs of 64 KB mounted by the test (in a mount namespace of its own, so
// nothing of it outlives the child), filled up before the writes.
TEST_F(FullDiskTest, AFullTmpfsLeavesTheFilesAsTheyWere) {
  const std::string mount_point = drives_root() + "/f";
  ASSERT_EQ(::mkdir(mount_point.c_str(), 0777), 0);
  std::string fault;
  const int status = InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return kChildCannotMount;
    }
    platform::Platform& host = platform();
    host.WriteAll("F:\\Bank", kBankBytes);
    host.WriteAll("F:\\Inbox.txt",
                  "--- Entry by 12-11-2026 14:03:27| PC1\r\nfirst\r\n");
    host.CreateFolder("F:\\Temp");
    // Fills the disk, a kilobyte at a time, to its last block.
    try {
      for (;;) {
        host.Append("F:\\Filler", std::string(1024, 'f'));
      }
    } catch (const platform::Error&) {
    }
    fault = FillAndRetry(host, "F:\\Bank", "F:\\Inbox.txt",
                         [&] { host.Delete("F:\\Filler"); });
    if (!fault.empty()) {
      std::fprintf(stderr, "full tmpfs: %s\n", fault.c_str());
      return 1;
    }
    return kChildPassed;
  });
  if (status == kChildCannotMount) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount "
                    "namespaces); the file size limit test covers a full "
                    "file system";
  }
  EXPECT_EQ(status, kChildPassed) << "see the child's line on standard error";
}

}  // namespace
}  // namespace databank_test
