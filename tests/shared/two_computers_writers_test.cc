// Writers on two computers at once, on one databank of the shared disk: veq
// processes on each computer writing by every method of Set, RemoveEntry and
// the record operations, and a reader on each. No write is lost, none mixed
// with another, no line damaged; a reader sees whole versions only, and the
// other computer's writes at its next Query.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "two_computers.h"
#include "writer_inputs.h"

namespace shared_test {
namespace {

using cli_test::Child;
using cli_test::DatabankLines;
using cli_test::JsonText;
using cli_test::Lines;
using cli_test::Outcome;

constexpr char kTownBelowShare[] = "Korvan/Town.dbk";
constexpr int kStable = 40;

struct Writer {
  std::string tag;
  Computer* computer;
  std::string databank;  // the name by which it reaches the shared databank
  bool records;
};

class TwoComputersWriters : public TwoComputers,
                            public ::testing::WithParamInterface<bool> {};

// Each writer's keys are its own, so whatever the others do, the lines of
// its keys in the shared databank must be exactly those that the same
// operations leave in a databank of its own, in the same order.
TEST_P(TwoComputersWriters, WritersOnBothComputersLoseAndMixNothing) {
  if (GetParam() && !MoveShareToAnotherFileSystem()) {
    GTEST_SKIP() << "needs /dev/shm writable on another file system";
  }
  std::string town;
  for (int i = 0; i < kStable; ++i) {
    town += "Stable" + std::to_string(i) + "=s" + std::to_string(i) + "\r\n";
  }
  WriteShared(kTownBelowShare, town);
  // Bob's third writer runs from a program directory on the share and names
  // the databank relative to it.
  std::unique_ptr<cli_test::VeqHost> bob_on_share =
      bob().VeqWithProgramDirectory("\\\\fileserver\\games\\Korvan");

  const std::vector<Writer> writers = {
      {"AnnA", &ann(), "S:\\Korvan\\Town.dbk", false},
      {"AnnB", &ann(), "s:\\KORVAN\\town.dbk", true},
      {"BobA", &bob(), "S:\\Korvan\\Town.dbk", false},
      {"BobB", &bob(), "S:\\Korvan\\Town.dbk", true},
      {"BobC", nullptr, "Town.dbk", false},
  };
  auto input_of = [](const Writer& writer, const std::string& databank) {
    return writer.records ? RecordsInput(writer.tag, databank)
                          : SetterInput(writer.tag, databank);
  };
  std::vector<Child> running;
  for (const Writer& writer : writers) {
    cli_test::VeqHost& veq =
        writer.computer != nullptr ? writer.computer->veq() : *bob_on_share;
    running.push_back(veq.Start({"batch"}, input_of(writer, writer.databank)));
  }
  constexpr int kReads = 300;
  std::string reads = "[\"Let\",\"NoCaching\",true]\n";
  for (int i = 0; i < kReads; ++i) {
    reads += Call("Query", "S:\\Korvan\\Town.dbk",
                  {"Stable" + std::to_string(i % kStable)});
  }
  std::vector<Child> readers;
  readers.push_back(ann().veq().Start({"batch"}, reads));
  readers.push_back(bob().veq().Start({"batch"}, reads));

  for (std::size_t w = 0; w < writers.size(); ++w) {
    ExpectNoErrors(running[w].Wait(), writers[w].tag);
  }
  std::vector<Outcome> reads_done;
  for (Child& reader : readers) reads_done.push_back(reader.Wait());
  for (const Outcome& read : reads_done) {
    ExpectNoErrors(read, "reader");
    std::vector<std::string> answers = Lines(read.out);
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(kReads + 1));
    for (int i = 0; i < kReads; ++i) {
      EXPECT_NE(answers[i + 1].find("\"result\":\"s" +
                                    std::to_string(i % kStable) + "\""),
                std::string::npos)
          << "read " << i << ": " << answers[i + 1];
    }
  }

  const std::vector<std::string> lines =
      DatabankLines(ReadShared(kTownBelowShare));
  std::vector<std::string> stable = LinesOf(lines, "Stable");
  ASSERT_EQ(stable.size(), static_cast<std::size_t>(kStable));
  for (int i = 0; i < kStable; ++i) {
    EXPECT_EQ(stable[i],
              "Stable" + std::to_string(i) + "=s" + std::to_string(i));
  }
  std::size_t accounted = stable.size();
  std::filesystem::create_directories(ann().drives_root() + "/c/Own");
  for (const Writer& writer : writers) {
    const std::string own = "C:\\Own\\" + writer.tag + ".dbk";
    Outcome alone = ann().veq().Veq({"batch"}, input_of(writer, own));
    ExpectNoErrors(alone, writer.tag + " alone");
    const std::vector<std::string> expected =
        DatabankLines(ann().ReadLocal("Own/" + writer.tag + ".dbk"));
    EXPECT_FALSE(expected.empty()) << writer.tag;
    EXPECT_EQ(LinesOf(lines, writer.tag), expected) << writer.tag;
    accounted += expected.size();
  }
  EXPECT_EQ(lines.size(), accounted) << "lines nobody wrote";

  // No staging file on the share, no swap file left on either computer;
  // each computer's STATUS stays its own (none was made on the share).
  EXPECT_EQ(SharedFiles(), std::vector<std::string>{kTownBelowShare});
  for (Computer* computer : {&ann(), &bob()}) {
    for (const std::string& name : computer->ListLocal("Temp")) {
      EXPECT_NE(name.rfind("DSP.", 0), 0u) << computer->name() << ": " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, TwoComputersWriters,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param
                                      ? std::string("OnAnotherFileSystem")
                                      : std::string("OnTheSameFileSystem");
                         });

// Ann's batch keeps its caches between its queries; each of Bob's writes
// (in place within the same second, appended, rewritten, removed) shows at
// Ann's next Query.
TEST_F(TwoComputers, AReaderOnOneComputerSeesTheOthersWritesAtItsNextQuery) {
  WriteShared(kTownBelowShare, "Gold=10\r\n");
  std::unique_ptr<cli_test::LiveBatch> reader = ann().veq().StartLive();
  auto query = [&](const std::string& key) {
    return reader->Ask(R"(["Query","S:\\Korvan\\Town.dbk",)" + JsonText(key) +
                       "]");
  };
  auto answer = [](const std::string& value, const std::string& key) {
    return R"({"result":)" + JsonText(value) +
           R"(,"args":["S:\\Korvan\\Town.dbk",)" + JsonText(key) + "]}";
  };
  auto bob_runs = [&](const std::vector<std::string>& words) {
    Outcome outcome = bob().veq().Veq(words);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
  };
  ASSERT_EQ(query("Gold"), answer("10", "Gold"));
  ASSERT_EQ(query("Food"), answer("", "Food"));
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const std::string two = std::to_string(11 + round);
    bob_runs({"set", "S:\\Korvan\\Town.dbk", "Gold", two});
    EXPECT_EQ(query("Gold"), answer(two, "Gold"));
    bob_runs({"set", "S:\\Korvan\\Town.dbk", "Food", "f" + two});
    EXPECT_EQ(query("Food"), answer("f" + two, "Food"));
    bob_runs({"set", "S:\\Korvan\\Town.dbk", "Gold", two + "000"});
    EXPECT_EQ(query("Gold"), answer(two + "000", "Gold"));
    bob_runs({"remove-entry", "S:\\Korvan\\Town.dbk", "Food"});
    EXPECT_EQ(query("Food"), answer("", "Food"));
    bob_runs({"set", "S:\\Korvan\\Town.dbk", "Gold", "10"});
    EXPECT_EQ(query("Gold"), answer("10", "Gold"));
  }
}

}  // namespace
}  // namespace shared_test
