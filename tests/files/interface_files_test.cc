// Tests of interface files: the entry format, taking the top entry, and the
// swap names used meanwhile.
#include "files/interface_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "databank/store.h"
#include "files/file_access.h"
#include "platform/host_platform.h"
#include "platform/platform_wrapper.h"
#include "test_machine.h"

namespace files {
namespace {

constexpr char kBox[] = "C:\\Box\\X.POF";
constexpr char kHeader[] =
    "--- Entry by ZEF Default on 12-11-2026 14:03:27\r\n";

// Whether `s` is a number in upper-case hexadecimal without leading zeros.
bool IsHex(const std::string& s) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// The counter and the random number of a swap name "<prefix><counter>.
// <random>.TMP"; false when the name has another form.
bool SplitSwapName(const std::string& name, const std::string& prefix,
                   std::string& counter, std::string& random) {
  if (!name.starts_with(prefix) || !name.ends_with(".TMP")) return false;
  std::string numbers =
      name.substr(prefix.size(), name.size() - prefix.size() - 4);
  std::size_t dot = numbers.find('.');
  if (dot == std::string::npos) return false;
  counter = numbers.substr(0, dot);
  random = numbers.substr(dot + 1);
  return IsHex(counter) && IsHex(random) && random.size() <= 3;
}

constexpr char kSwapPrefix[] = "C:\\Temp\\ZEF.X.POF.";

// Lets a test act at one platform call, as another program would.
class HookedPlatform : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  std::function<bool(const std::string&)> taken;  // Stat reports it present
  std::function<void(const std::string&, const std::string&)> before_rename;
  std::function<void(const std::string&)> after_read;
  std::function<void()> before_replace;

  platform::FileStatus Stat(const std::string& path) override {
    if (taken && taken(path)) {
      platform::FileStatus status;
      status.exists = true;
      return status;
    }
    return target().Stat(path);
  }
  void Rename(const std::string& from, const std::string& to) override {
    if (before_rename) before_rename(from, to);
    target().Rename(from, to);
  }
  std::string ReadAll(const std::string& path) override {
    std::string content = target().ReadAll(path);
    if (after_read) after_read(path);
    return content;
  }
  void Replace(platform::OpenFile& target_file,
               platform::OpenFile& replacement) override {
    if (before_replace) before_replace();
    PlatformWrapper::Replace(target_file, replacement);
  }

  // The writes and flushes of open files, in order.
  std::vector<std::string> file_calls;

 protected:
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override {
    class Watched final : public platform::OpenFileWrapper {
     public:
      Watched(std::unique_ptr<platform::OpenFile> inner,
              std::vector<std::string>& calls)
          : OpenFileWrapper(std::move(inner)), calls_(calls) {}
      void Append(const std::string& bytes) override {
        calls_.push_back("append " + bytes);
        OpenFileWrapper::Append(bytes);
      }
      void Write(std::int64_t offset, const std::string& bytes) override {
        calls_.push_back("write " + std::to_string(offset) + " " + bytes);
        OpenFileWrapper::Write(offset, bytes);
      }
      void Sync() override {
        calls_.push_back("sync");
        OpenFileWrapper::Sync();
      }

     private:
      std::vector<std::string>& calls_;
    };
    return std::make_unique<Watched>(std::move(file), file_calls);
  }
};

class InterfaceFilesTest : public test_support::TestMachine {
 protected:
  InterfaceFilesTest()
      : platform_(platform()),
        store_(platform_),
        access_(platform_, store_),
        files_(platform_, access_, [] { return std::string("10.1.2.3"); }) {
    WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
    MakeFolder("C:\\Temp");
    MakeFolder("C:\\Box");
  }

  // Everything in a folder, to see that no swap or staged file stays.
  std::vector<std::string> Folder(const std::string& windows_path) {
    return platform_.ListFolder(windows_path);
  }

  HookedPlatform platform_;
  databank::Store store_;
  FileAccess access_;
  InterfaceFiles files_;
};

TEST_F(InterfaceFilesTest, WriteEntryAppendsAHeaderAndTheTextLines) {
  files_.WriteEntry(kBox, "hello");
  clock().Advance(std::chrono::milliseconds(500));
  files_.WriteEntry(kBox, "two\r\nlines");
  EXPECT_EQ(ReadFile(kBox),
            "--- Entry by ZEF Default on 12-11-2026 14:03:27\r\n"
            "hello\r\n"
            "--- Entry by ZEF Default on 12-11-2026 14:03:27.5\r\n"
            "two\r\nlines\r\n");
}

TEST_F(InterfaceFilesTest, WriteEntryPutsARelativeNameInTheProgramDirectory) {
  files_.WriteEntry("Inbox.POF", "hello");
  EXPECT_EQ(ReadFile("C:\\Program\\Inbox.POF"),
            std::string(kHeader) + "hello\r\n");
}

TEST_F(InterfaceFilesTest, WriteEntryWithABlankTextOrNameWritesNothing) {
  WriteFile(kBox, "old\r\n");
  for (const char* text : {"", "   "}) files_.WriteEntry(kBox, text);
  for (const char* name : {"", "  "}) files_.WriteEntry(name, "hello");
  EXPECT_EQ(ReadFile(kBox), "old\r\n");
  EXPECT_EQ(Folder("C:\\Program"), std::vector<std::string>{});
}

TEST_F(InterfaceFilesTest, EntriesAreTakenFromTheTopOldestFirst) {
  files_.WriteEntry(kBox, "A");
  files_.WriteEntry(kBox, "B\r\nB2");
  EXPECT_EQ(files_.ReadTopEntry(kBox), "A\r\n");
  EXPECT_EQ(files_.ReadTopEntry(kBox), "A\r\n");  // reading changes nothing
  files_.DeleteTopEntry(kBox);
  EXPECT_EQ(ReadFile(kBox), std::string(kHeader) + "B\r\nB2\r\n");
  EXPECT_EQ(files_.ReadTopEntry(kBox), "B\r\nB2\r\n");
  files_.DeleteTopEntry(kBox);
  EXPECT_TRUE(FileExists(kBox));
  EXPECT_EQ(ReadFile(kBox), "");
  EXPECT_EQ(files_.ReadTopEntry(kBox), "");
  EXPECT_EQ(Folder("C:\\Temp"), std::vector<std::string>{});
  EXPECT_EQ(Folder("C:\\Box"), std::vector<std::string>{"X.POF"});
}

TEST_F(InterfaceFilesTest, TheHeaderRuleDecidesWhereTheTopEntryEnds) {
  struct Case {
    const char* name;
    const char* content;
    const char* top;   // what ReadTopEntry gives
    const char* rest;  // the file after DeleteTopEntry
  } cases[] = {
      {"two headers", "--- a\r\nA\r\n--- b\r\nB\r\n", "A\r\n",
       "--- b\r\nB\r\n"},
      {"any line from ---", "--- a\r\nA\r\n---x\r\nB\r\n", "A\r\n",
       "---x\r\nB\r\n"},
      {"one header", "--- a\r\nA\r\nA2\r\n", "A\r\nA2\r\n", ""},
      {"no header", "x\r\ny\r\n", "x\r\ny\r\n", ""},
      {"lines before the first header", "pre\r\n--- a\r\nA\r\n--- b\r\nB\r\n",
       "pre\r\nA\r\n", "--- b\r\nB\r\n"},
      {"empty top entry", "--- a\r\n--- b\r\nB\r\n", "", "--- b\r\nB\r\n"},
      {"three entries", "--- a\r\nA\r\n--- b\r\nB\r\n--- c\r\nC\r\n", "A\r\n",
       "--- b\r\nB\r\n--- c\r\nC\r\n"},
      {"no CR LF at the end", "--- a\r\nA\r\n--- b\r\nB", "A\r\n",
       "--- b\r\nB\r\n"},
      {"lone CR and LF stay in a line", "--- a\r\nx\ny\rz\r\n--- b\r\nq\n",
       "x\ny\rz\r\n", "--- b\r\nq\n\r\n"},
      {"two dashes are no header", "--- a\r\n--", "--\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(kBox, c.content);
    EXPECT_EQ(files_.ReadTopEntry(kBox), c.top);
    files_.DeleteTopEntry(kBox);
    EXPECT_EQ(ReadFile(kBox), c.rest);
  }
  EXPECT_EQ(Folder("C:\\Temp"), std::vector<std::string>{});
  EXPECT_EQ(Folder("C:\\Box"), std::vector<std::string>{"X.POF"});
}

TEST_F(InterfaceFilesTest, AFileOfLengthZeroIsLeftAlone) {
  WriteFile(kBox, "");
  int renames = 0;
  platform_.before_rename = [&](const std::string&, const std::string&) {
    ++renames;
  };
  EXPECT_EQ(files_.ReadTopEntry(kBox), "");
  files_.DeleteTopEntry(kBox);
  EXPECT_EQ(renames, 0);
  EXPECT_EQ(ReadFile(kBox), "");
}

TEST_F(InterfaceFilesTest, AMissingFileRaisesAnErrorNamingItsPath) {
  for (auto take :
       {std::function<void()>([&] { files_.ReadTopEntry(kBox); }),
        std::function<void()>([&] { files_.DeleteTopEntry(kBox); })}) {
    try {
      take();
      ADD_FAILURE() << "no error for a missing file";
    } catch (const platform::Error& error) {
      EXPECT_NE(std::string(error.what()).find(kBox), std::string::npos)
          << error.what();
    }
  }
  EXPECT_FALSE(FileExists(kBox));
  // A blank name asks for no file at all.
  EXPECT_EQ(files_.ReadTopEntry("  "), "");
}

TEST_F(InterfaceFilesTest, AFailedReplacementLeavesTheFileAsItWas) {
  files_.WriteEntry(kBox, "A");
  files_.WriteEntry(kBox, "B");
  const std::string before = ReadFile(kBox);
  platform_.before_replace = [] {
    throw platform::Error("cannot replace", kBox, "refused");
  };
  EXPECT_THROW(files_.DeleteTopEntry(kBox), platform::Error);
  EXPECT_EQ(ReadFile(kBox), before);
  EXPECT_EQ(Folder("C:\\Box"), std::vector<std::string>{"X.POF"});
}

TEST_F(InterfaceFilesTest, SwapNamesLieInTempDirAndCountInUpperCaseHex) {
  for (int i = 0; i < 50; ++i) {
    const std::string name = files_.NewSwapName(kBox);
    std::string counter, random;
    EXPECT_TRUE(SplitSwapName(name, kSwapPrefix, counter, random)) << name;
    EXPECT_EQ(counter, "1") << name;
  }
}

TEST_F(InterfaceFilesTest, ATakenSwapNameIsSkippedWithTheCounterOneHigher) {
  // Counters 1 to 10 are taken, so the eleventh attempt ("B") is returned.
  std::vector<std::string> tried;
  platform_.taken = [&](const std::string& path) {
    std::string counter, random;
    if (!SplitSwapName(path, kSwapPrefix, counter, random)) return false;
    tried.push_back(counter);
    return counter.size() == 1 && counter <= "A" && counter != "0";
  };
  const std::string name = files_.NewSwapName(kBox);
  std::string counter, random;
  EXPECT_TRUE(SplitSwapName(name, kSwapPrefix, counter, random)) << name;
  EXPECT_EQ(counter, "B");
  EXPECT_EQ(tried, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7",
                                             "8", "9", "A", "B"}));
}

TEST_F(InterfaceFilesTest, ASwapFileThatStandsThereIsNotReused) {
  // Every name of the first attempt exists for real.
  const std::string temp = HostFile("C:\\Temp");
  for (int r = 0; r < 4096; ++r) {
    char name[64];
    std::snprintf(name, sizeof name, "/ZEF.X.POF.1.%X.TMP", r);
    std::ofstream(temp + name) << "someone else's";
  }
  const std::string name = files_.NewSwapName(kBox);
  EXPECT_TRUE(name.starts_with("C:\\Temp\\ZEF.X.POF.2.")) << name;
}

TEST_F(InterfaceFilesTest, TheFileLogShowsPathsFileNumbersAndTexts) {
  access_.InitFileAccess();
  access_.StartFileLog(false);
  files_.WriteEntry(kBox, "hello");
  files_.WriteEntry(kBox, "world");
  EXPECT_EQ(files_.ReadTopEntry(kBox), "hello\r\n");
  files_.DeleteTopEntry(kBox);
  files_.DeleteTopEntry(kBox);
  EXPECT_EQ(files_.ReadTopEntry(kBox), "");  // nothing read, nothing logged
  const std::string stamp = "12-11-2026 14:03:27| ";
  const std::string expected_start =
      stamp + "Wrote down (C:\\Box\\X.POF, 1):\r\n" +
      " --- Entry by ZEF Default on 12-11-2026 14:03:27| hello\r\n" + stamp +
      "Wrote down (C:\\Box\\X.POF, 1):\r\n" +
      " --- Entry by ZEF Default on 12-11-2026 14:03:27| world\r\n" + stamp +
      "Read (C:\\Box\\X.POF, 1): [hello\r\n]\r\n";
  const std::string log = ReadFile("C:\\Program\\ZEF_use.log");
  ASSERT_TRUE(log.starts_with(expected_start)) << log;
  const std::string deleted = stamp +
                              "Deleted top entry from C:\\Box\\X.POF, 1, "
                              "swap C:\\Box\\ZEF.X.POF.NEW, 2\r\n";
  EXPECT_EQ(log, expected_start + deleted + deleted);
}

// Another program of ours appends while the top entry is being taken: it
// waits for the file's lock, then finds the new file, so its entry is neither
// lost nor put before older ones.
TEST_F(InterfaceFilesTest, AnEntryWrittenDuringTheTakeGoesBehindTheRest) {
  files_.WriteEntry(kBox, "A");
  files_.WriteEntry(kBox, "B");
  platform::HostOptions options;
  options.drives_root = drives_root();
  options.program_dir = kProgramDirectory;
  options.environment = std::map<std::string, std::string>();
  platform::HostPlatform other(std::move(options));
  std::thread writer;
  std::atomic<bool> waiting{false};
  platform_.before_replace = [&] {
    if (writer.joinable()) return;
    writer = std::thread([&] {
      waiting = true;
      other.Append(kBox, "--- other\r\nC\r\n");
    });
    while (!waiting) std::this_thread::yield();
    // The writer now waits for the lock that the take holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  files_.DeleteTopEntry(kBox);
  writer.join();
  EXPECT_EQ(ReadFile(kBox), std::string(kHeader) + "B\r\n--- other\r\nC\r\n");
  EXPECT_EQ(Folder("C:\\Temp"), std::vector<std::string>{});
  EXPECT_EQ(Folder("C:\\Box"), std::vector<std::string>{"X.POF"});
}

// A program that takes no lock writes into the file after the take read it:
// what it wrote follows the remaining entries.
TEST_F(InterfaceFilesTest, AnEntryWrittenWithoutTheLockIsKept) {
  files_.WriteEntry(kBox, "A");
  files_.WriteEntry(kBox, "B");
  platform_.before_replace = [&] {
    std::ofstream file(HostFile(kBox), std::ios::binary | std::ios::app);
    file << "--- late\r\nL\r\n";
  };
  files_.DeleteTopEntry(kBox);
  EXPECT_EQ(ReadFile(kBox), std::string(kHeader) + "B\r\n--- late\r\nL\r\n");
  EXPECT_EQ(Folder("C:\\Box"), std::vector<std::string>{"X.POF"});
}

// A crash may leave the last entry torn: no reader takes it for an entry,
// and the next writer cuts it off before it writes.
TEST_F(InterfaceFilesTest, ATornLastEntryIsNoEntryAndIsCutOff) {
  const std::string first = std::string(kHeader) + "A\r\n";
  const struct Case {
    const char* name;
    std::string torn;
  } cases[] = {
      {"NUL bytes of a length kept without its data",
       std::string(kHeader) + std::string(9, '\0')},
      {"an entry whose first bytes were lost",
       std::string(20, '\0') + "SET SOURCE = Bob\r\nhe\r\n"},
      {"an entry cut at a page boundary", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content = first + c.torn;
    if (c.torn.empty()) {
      // The first entry, then one cut inside its body at byte 4096.
      content =
          first + std::string(kHeader) +
          std::string(4096 - first.size() - std::string(kHeader).size(), 'b');
    }
    WriteFile(kBox, content);
    EXPECT_EQ(files_.ReadTopEntry(kBox), "A\r\n");
    files_.WriteEntry(kBox, "next");
    EXPECT_EQ(ReadFile(kBox), first + kHeader + "next\r\n");
  }
}

// An entry that crosses a boundary of the disk's blocks (here its header
// line ends on a page boundary) is written with its first byte NUL, flushed,
// then put right: a power cut that kept a block without the rest leaves it
// torn, never a whole-looking part of it.
TEST_F(InterfaceFilesTest, AnEntryAcrossDiskBlocksIsWrittenInSteps) {
  const std::string first = std::string(kHeader) + "A\r\n";
  const std::string filler =
      std::string(kHeader) +
      std::string(4096 - first.size() - 2 * std::string(kHeader).size() - 2,
                  'b') +
      "\r\n";
  WriteFile(kBox, first + filler);
  ASSERT_EQ((first + filler + kHeader).size(), 4096u);
  const std::string entry =
      std::string(kHeader) + "SET SOURCE = Bob\r\nhello\r\n";
  files_.WriteEntry(kBox, "SET SOURCE = Bob\r\nhello");
  EXPECT_EQ(ReadFile(kBox), first + filler + entry);
  const std::string offset = std::to_string((first + filler).size());
  EXPECT_EQ(platform_.file_calls,
            (std::vector<std::string>{"append " + ('\0' + entry.substr(1)),
                                      "sync", "write " + offset + " -"}));
  // Within one block, one write.
  platform_.file_calls.clear();
  files_.WriteEntry(kBox, "more");
  EXPECT_EQ(platform_.file_calls,
            (std::vector<std::string>{"append " + std::string(kHeader) +
                                      "more\r\n"}));
}

}  // namespace
}  // namespace files
