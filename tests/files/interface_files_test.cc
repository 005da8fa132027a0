// Tests of interface files: the entry format, taking the top entry, and the
// swap names used meanwhile.
#include "files/interface_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "databank/store.h"
#include "files/file_access.h"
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

TEST_F(InterfaceFilesTest, AFailedMoveLeavesTheFileAsItWas) {
  files_.WriteEntry(kBox, "A");
  files_.WriteEntry(kBox, "B");
  const std::string before = ReadFile(kBox);
  platform_.before_rename = [](const std::string&, const std::string& to) {
    throw platform::Error("cannot rename", to, "refused");
  };
  EXPECT_THROW(files_.DeleteTopEntry(kBox), platform::Error);
  EXPECT_EQ(ReadFile(kBox), before);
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
  const std::string deleted =
      stamp + "Deleted top entry from C:\\Box\\X.POF, 1, swap ";
  std::size_t at = expected_start.size();
  for (int line = 0; line < 2; ++line) {
    ASSERT_EQ(log.compare(at, deleted.size(), deleted), 0) << log.substr(at);
    at += deleted.size();
    const std::size_t end = log.find(", 2\r\n", at);
    ASSERT_NE(end, std::string::npos) << log.substr(at);
    std::string counter, random;
    EXPECT_TRUE(
        SplitSwapName(log.substr(at, end - at), kSwapPrefix, counter, random))
        << log.substr(at);
    at = end + 5;
  }
  EXPECT_EQ(at, log.size()) << log;
}

// Another program appends while the top entry is being taken: its entries
// must neither be lost nor come before older ones.
TEST_F(InterfaceFilesTest, AnEntryWrittenWhileTheFileIsAwayGoesBehindTheRest) {
  files_.WriteEntry(kBox, "A");
  files_.WriteEntry(kBox, "B");
  bool written = false;
  platform_.after_read = [&](const std::string& path) {
    // The interface file has just been moved and read.
    if (written || path.find("\\Temp\\ZEF.") == std::string::npos) return;
    written = true;
    platform().Append(kBox, "--- other\r\nC\r\n");
  };
  files_.DeleteTopEntry(kBox);
  EXPECT_EQ(ReadFile(kBox), std::string(kHeader) + "B\r\n--- other\r\nC\r\n");
  EXPECT_EQ(Folder("C:\\Temp"), std::vector<std::string>{});
  EXPECT_EQ(Folder("C:\\Box"), std::vector<std::string>{"X.POF"});
}

TEST_F(InterfaceFilesTest,
       AnEntryWrittenJustBeforeThePutBackGoesBehindTheRest) {
  files_.WriteEntry(kBox, "A");
  files_.WriteEntry(kBox, "B");
  int late_writes = 0;
  platform_.before_rename = [&](const std::string&, const std::string& to) {
    // Twice a writer starts a new file right before the rest is renamed back.
    if (to == kBox && late_writes < 2) {
      ++late_writes;
      platform().Append(
          kBox, "--- other\r\nC" + std::to_string(late_writes) + "\r\n");
    }
  };
  files_.DeleteTopEntry(kBox);
  EXPECT_EQ(late_writes, 2);
  EXPECT_EQ(ReadFile(kBox), std::string(kHeader) +
                                "B\r\n--- other\r\nC1\r\n--- other\r\nC2\r\n");
  EXPECT_EQ(Folder("C:\\Box"), std::vector<std::string>{"X.POF"});
}

TEST_F(InterfaceFilesTest, AnEntryWrittenIntoTheMovedFileIsKept) {
  files_.WriteEntry(kBox, "A");
  bool written = false;
  platform_.after_read = [&](const std::string& path) {
    // A writer that opened the file before it moved writes after the read.
    if (written || path.find("\\Temp\\ZEF.") == std::string::npos) return;
    written = true;
    platform().Append(path, "--- late\r\nL\r\n");
  };
  files_.DeleteTopEntry(kBox);
  EXPECT_EQ(ReadFile(kBox), "--- late\r\nL\r\n");
  EXPECT_EQ(Folder("C:\\Temp"), std::vector<std::string>{});
}

}  // namespace
}  // namespace files
