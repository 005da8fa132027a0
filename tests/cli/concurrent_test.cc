// Several veq processes at once on one databank.
#include <map>
#include <string>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

using Concurrent = VeqMachine;

// With 4 processes of 40 keys each, the shared file must end with 160 distinct lines.
constexpr int kProcesses = 4;
constexpr int kKeysEach = 40;

// The key and the value differ for every process and number: Key(2, 7) is "P2 Key 7" and
// ValueOf(2, 7) is "v2.7".
std::string Key(int process, int number) {
  return "P" + std::to_string(process) + " Key " + std::to_string(number);
}
std::string ValueOf(int process, int number) {
  return "v" + std::to_string(process) + "." + std::to_string(number);
}

// Four batch processes append disjoint keys to one databank at the same time. Each must exit 0 and
// answer all 40 of its lines with no error.
TEST_F(Concurrent, ProcessesAppendingDistinctKeysLoseAndDamageNothing) {
  MakeFolder("C:\\Shared");
  std::vector<Child> children;
  for (int p = 0; p < kProcesses; ++p) {
    std::string input;
    for (int k = 0; k < kKeysEach; ++k) {
      input += R"(["Set","C:\\Shared\\Town.dbk",")" + Key(p, k) + "\",\"" +
               ValueOf(p, k) + "\"]\n";
    }
    children.push_back(Start({"batch"}, input));
  }
  for (int p = 0; p < kProcesses; ++p) {
    Outcome outcome = children[p].Wait();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> lines = Lines(outcome.out);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kKeysEach));
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
  }

  // The file is split on CRLF. A stray CR or LF inside a line, or a last line with no CRLF, would
  // show a write that was torn or that interleaved with another.
  std::string file = ReadFile("C:\\Shared\\Town.dbk");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  std::map<std::string, int> seen;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "unterminated line at " << start;
    std::string line = file.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos)
        << "a stray line break in [" << line << "]";
    ++seen[line];
    start = end + 2;
  }
  // 160 distinct lines, with each expected line seen exactly once, means no line was lost, doubled
  // or added.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kKeysEach));
  for (int p = 0; p < kProcesses; ++p) {
    for (int k = 0; k < kKeysEach; ++k) {
      std::string line = Key(p, k) + "=" + ValueOf(p, k);
      EXPECT_EQ(seen[line], 1) << line;
    }
  }
}

// The file starts as Tick=0. Write i sets "1" for odd i and "0" for even i, so the 60th write
// leaves Tick=0.
TEST_F(Concurrent, ProcessesReadingWhileOneWritesSeeWholeValues) {
  WriteFile("C:\\Shared\\Clock.dbk", "Tick=0\r\n");
  // The writer alternates between two values of one length, so every change
  // is an inscription in place; readers must always find one of the two.
  std::string writes;
  for (int i = 1; i <= 60; ++i) {
    writes += std::string(R"(["Set","C:\\Shared\\Clock.dbk","Tick",")") +
              (i % 2 == 0 ? "0" : "1") + "\"]\n";
  }
  std::string reads;
  for (int i = 0; i < 60; ++i) {
    // Each read sets NoCaching first, so every Query looks at the file again. The Let lines answer
    // null, which is why null counts as a whole answer below.
    reads += R"(["Let","NoCaching",true])"
             "\n"
             R"(["Query","C:\\Shared\\Clock.dbk","Tick"])"
             "\n";
  }
  std::vector<Child> children;
  children.push_back(Start({"batch"}, writes));
  for (int r = 0; r < 3; ++r) children.push_back(Start({"batch"}, reads));
  for (Child& child : children) {
    Outcome outcome = child.Wait();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const std::string& line : Lines(outcome.out)) {
      bool whole = line.find(R"("result":null)") != std::string::npos ||
                   line.find(R"("result":"0")") != std::string::npos ||
                   line.find(R"("result":"1")") != std::string::npos;
      EXPECT_TRUE(whole) << line;
    }
  }
  std::string file = ReadFile("C:\\Shared\\Clock.dbk");
  // The last of the 60 writes sets "0", so the file ends as Tick=0 with nothing added.
  EXPECT_EQ(file, "Tick=0\r\n");
}

}  // namespace
}  // namespace cli_test
