// Databanks far larger than memory should ever hold for one answer: veq
// answers from them, or says clearly why not, within tens of megabytes.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "veq_machine.h"

namespace cli_test {
namespace {

// A sanitized build keeps the blocks a program frees in a quarantine of its
// own (256 MB unless told otherwise), which a program that reads a large file
// piece by piece fills whatever it holds: the children get a small one, so
// that what is measured is the program's memory, not the quarantine's.
class LargeFiles : public VeqMachine {
 protected:
  LargeFiles() {
#if defined(__SANITIZE_ADDRESS__)
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    if (!options.empty()) options += ':';
    SetVariable("ASAN_OPTIONS", options + "quarantine_size_mb=16");
#endif
  }
};

// The peak memory of the children waited for so far, in kilobytes.
long PeakChildKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// A sanitized build keeps shadow memory, its runtime and the quarantine of
// 16 MB besides the program's.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostKilobytes = 128 * 1024;
#else
constexpr long kMostKilobytes = 64 * 1024;
#endif

TEST_F(LargeFiles, AGigabyteDatabankIsAnsweredWithinTensOfMegabytes) {
  MakeFolder("C:\\D");
  {
    std::ofstream sparse(HostFile("C:\\D\\Sparse"), std::ios::binary);
    sparse << "Head=1\r\n";
    sparse.seekp((std::int64_t{1} << 30) - 1);
    sparse.put('\n');
  }
  Outcome head = Veq({"query", "C:\\D\\Sparse", "Head"});
  EXPECT_EQ(head.status, 0) << head.err;
  EXPECT_EQ(head.out, "1\n");
  Outcome absent = Veq({"query", "C:\\D\\Sparse", "Absent"});
  EXPECT_EQ(absent.status, 0) << absent.err;
  EXPECT_EQ(absent.out, "\n");
  Outcome set = Veq({"set", "C:\\D\\Sparse", "Head", "2"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(Veq({"query", "C:\\D\\Sparse", "Head"}).out, "2\n");
  EXPECT_LT(PeakChildKilobytes(), kMostKilobytes);
}

TEST_F(LargeFiles, ManyEmptyLinesCostNothingToKeep) {
  MakeFolder("C:\\D");
  {
    // Written in pieces: this process's own memory at the moment it starts
    // veq counts as the child's until the child's program is loaded.
    std::ofstream lines(HostFile("C:\\D\\Lines"), std::ios::binary);
    lines << "First=1\r\n";
    const std::string piece(1 << 20, '\n');
    for (int i = 0; i < 100; ++i) lines << piece;
    lines << "Last=2\r\n";
  }
  Outcome outcome = Batch({R"(["Query","C:\\D\\Lines","First"])",
                           R"(["Query","C:\\D\\Lines","Last"])",
                           R"(["Query","C:\\D\\Lines","None"])"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(R"({"result":"1")", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(R"({"result":"2")", 0), 0u) << lines[1];
  EXPECT_LT(PeakChildKilobytes(), kMostKilobytes);
}

}  // namespace
}  // namespace cli_test
