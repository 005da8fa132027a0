// Several veq processes writing one databank by every method at once, a
// reader among them, writers killed in the middle of rewrites, and two
// processes updating one key within a second: no write is lost, no value
// mixed into another key, no key stands on two lines, no line is damaged,
// and no reader sees a half-written databank.
#include <signal.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

using Writers = VeqMachine;

constexpr char kTown[] = "C:\\Shared\\Town.dbk";
constexpr char kTownJson[] = R"("C:\\Shared\\Town.dbk")";

std::string SetLine(const char* databank_json, const std::string& key,
                    const std::string& value) {
  return std::string(R"(["Set",)") + databank_json + "," + JsonText(key) + "," +
         JsonText(value) + "]\n";
}

// The entries of a databank file, by key as written. Fails the test when a
// line lacks its CR LF, holds a NUL or a line break, or a key stands twice.
std::map<std::string, std::string> Entries(const std::string& bytes) {
  std::map<std::string, std::string> entries;
  for (const std::string& line : DatabankLines(bytes)) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      ADD_FAILURE() << "a line without '=': [" << line << "]";
      continue;
    }
    EXPECT_TRUE(
        entries.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
        << line.substr(0, equals) << " stands on two lines";
  }
  return entries;
}

void ExpectNoErrors(const Outcome& outcome, std::size_t answers) {
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.out);
  EXPECT_EQ(lines.size(), answers);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("\"error\""), std::string::npos) << line;
  }
}

// Eight writers, each with keys of its own: new keys (appends), values of
// the same length (in place), longer values (rewrites) and removals; a
// ninth process reads entries that no one writes, with no cache to help it.
TEST_F(Writers, EightWritersAndAReaderLoseAndMixNothing) {
  constexpr int kWriters = 8;
  constexpr int kKeys = 60;
  constexpr int kStable = 50;
  auto key = [](int p, int k) {
    return "P" + std::to_string(p) + " Key " + std::to_string(k);
  };
  auto final_value = [](int p, int k) {
    return "longer value of " + std::to_string(p) + "." + std::to_string(k);
  };
  std::string town;
  for (int i = 0; i < kStable; ++i) {
    town += "Stable" + std::to_string(i) + "=s" + std::to_string(i) + "\r\n";
  }
  WriteFile(kTown, town);

  std::vector<Child> writers;
  for (int p = 0; p < kWriters; ++p) {
    std::string input;
    for (int k = 0; k < kKeys; ++k) {
      input += SetLine(kTownJson, key(p, k), "v" + std::to_string(100 + k));
    }
    for (int k = 0; k < kKeys; ++k) {
      input += SetLine(kTownJson, key(p, k), "w" + std::to_string(100 + k));
    }
    for (int k = 0; k < kKeys; ++k) {
      input += SetLine(kTownJson, key(p, k), final_value(p, k));
    }
    for (int k = 0; k < kKeys; k += 10) {
      input += R"(["RemoveEntry",)" + std::string(kTownJson) + "," +
               JsonText(key(p, k)) + "]\n";
    }
    writers.push_back(Start({"batch"}, input));
  }
  constexpr int kReads = 400;
  std::string reads = R"(["Let","NoCaching",true])"
                      "\n";
  for (int i = 0; i < kReads; ++i) {
    reads += R"(["Query",)" + std::string(kTownJson) + R"(,"Stable)" +
             std::to_string(i % kStable) + "\"]\n";
  }
  Child reader = Start({"batch"}, reads);

  for (Child& writer : writers) {
    ExpectNoErrors(writer.Wait(), 3 * kKeys + kKeys / 10);
  }
  Outcome read = reader.Wait();
  ExpectNoErrors(read, kReads + 1);
  std::vector<std::string> answers = Lines(read.out);
  for (int i = 0; i < kReads && i + 1 < static_cast<int>(answers.size()); ++i) {
    EXPECT_NE(answers[i + 1].find("\"result\":\"s" +
                                  std::to_string(i % kStable) + "\""),
              std::string::npos)
        << "read " << i << ": " << answers[i + 1];
  }

  std::map<std::string, std::string> entries = Entries(ReadFile(kTown));
  for (int i = 0; i < kStable; ++i) {
    EXPECT_EQ(entries["Stable" + std::to_string(i)], "s" + std::to_string(i));
  }
  for (int p = 0; p < kWriters; ++p) {
    for (int k = 0; k < kKeys; ++k) {
      auto found = entries.find(key(p, k));
      if (k % 10 == 0) {
        EXPECT_EQ(found, entries.end()) << key(p, k) << " was removed";
      } else {
        ASSERT_NE(found, entries.end()) << key(p, k) << " lost";
        EXPECT_EQ(found->second, final_value(p, k)) << key(p, k);
      }
    }
  }
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(
                                kStable + kWriters * (kKeys - kKeys / 10)));
}

// A writer killed at a random moment while it rewrites a large databank
// (every Set takes a longer value): the databank holds every entry right
// after the kill, and the next writers (an append, then a rewrite) keep
// them all and clean up what the killed one left.
TEST_F(Writers, WritersKilledInTheMiddleOfRewritesLoseNoEntry) {
  constexpr int kEntries = 20000;
  constexpr int kRounds = 10;
  constexpr char kBig[] = "C:\\Shared\\Big.dbk";
  constexpr char kBigJson[] = R"("C:\\Shared\\Big.dbk")";
  std::string big;
  for (int i = 0; i < kEntries; ++i) {
    big += "E" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  }
  WriteFile(kBig, big);
  std::mt19937 random(20261213);
  auto expect_all = [&](const std::string& context) {
    std::map<std::string, std::string> entries;
    if (!FileExists(kBig)) {
      ADD_FAILURE() << context << ": the databank is gone";
      return entries;
    }
    entries = Entries(ReadFile(kBig));
    int lost = 0;
    for (int i = 0; i < kEntries; ++i) {
      auto found = entries.find("E" + std::to_string(i));
      if (found == entries.end() ||
          found->second != "value " + std::to_string(i)) {
        ++lost;
      }
    }
    EXPECT_EQ(lost, 0) << context << ": entries lost or changed";
    return entries;
  };
  for (int round = 0; round < kRounds; ++round) {
    const std::string context = "round " + std::to_string(round);
    std::string input;
    for (int j = 1; j <= 200; ++j) {
      input += SetLine(kBigJson, "Grow", std::string(round * 200 + j, 'g'));
    }
    Child writer = Start({"batch"}, input);
    std::this_thread::sleep_for(std::chrono::milliseconds(
        std::uniform_int_distribution<int>(5, 150)(random)));
    writer.Kill(SIGKILL);
    writer.Wait();
    expect_all(context + ", after the kill");

    const std::string after = "After" + std::to_string(round);
    ExpectNoErrors(Veq({"batch"}, SetLine(kBigJson, after, "1") +
                                      SetLine(kBigJson, after, "123456")),
                   2);
    std::map<std::string, std::string> entries =
        expect_all(context + ", after the next writers");
    for (int r = 0; r <= round; ++r) {
      EXPECT_EQ(entries["After" + std::to_string(r)], "123456") << context;
    }
    EXPECT_FALSE(FileExists("C:\\Shared\\DSP.Big.dbk.NEW")) << context;
    EXPECT_FALSE(FileExists("C:\\Temp\\DSP.Shared.Big.dbk.TMP")) << context;
  }
}

// Process A writes K=1, process B writes K=2 (same length, same second): A
// reads 2, and A's write of 1 is made, not skipped as already recorded.
TEST_F(Writers, TwoProcessesUpdatingOneKeyWithinASecondSeeEachOther) {
  WriteFile(kTown, "K=0\r\n");
  std::unique_ptr<LiveBatch> a = StartLive();
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a->Ask(R"(["Set","C:\\Shared\\Town.dbk","K","1"])"),
              R"({"result":null,"args":["C:\\Shared\\Town.dbk","K","1"]})");
    Outcome b = Veq({"set", kTown, "K", "2"});
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a->Ask(R"(["Query","C:\\Shared\\Town.dbk","K"])"),
              R"({"result":"2","args":["C:\\Shared\\Town.dbk","K"]})");
    a->Ask(R"(["Set","C:\\Shared\\Town.dbk","K","1"])");
    EXPECT_EQ(ReadFile(kTown), "K=1\r\n");
  }
}

}  // namespace
}  // namespace cli_test
