// Writers on two computers that each mount the share themselves, so that
// their kernel locks never meet: the lock file beside each databank and
// interface file keeps them apart. Four writers per computer by every
// method of Set, RemoveEntry and the record operations, senders of messages
// on both with a receiver on one, a writer killed while it holds the lock on
// one computer, and `veq drives` telling each drive's locking.
#include "two_mounts.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "writer_inputs.h"

namespace shared_test {
namespace {

using cli_test::Child;
using cli_test::DatabankLines;
using cli_test::Lines;
using cli_test::Outcome;
using nlohmann::json;

constexpr char kTownBelowShare[] = "Korvan/Town.dbk";
constexpr int kStable = 40;

struct Writer {
  std::string tag;
  Computer* computer;
  std::string databank;  // the name by which it reaches the shared databank
  bool records;
};

std::string InputOf(const Writer& writer, const std::string& databank) {
  return writer.records ? RecordsInput(writer.tag, databank)
                        : SetterInput(writer.tag, databank);
}

// Each writer's keys are its own, so whatever the others do, the lines of
// its keys in the shared databank must be exactly those that the same
// operations leave in a databank of its own, in the same order.
TEST_F(TwoMountedComputers, WritersOnBothMountsLoseAndMixNothing) {
  std::string town;
  for (int i = 0; i < kStable; ++i) {
    town += "Stable" + std::to_string(i) + "=s" + std::to_string(i) + "\r\n";
  }
  WriteShared(kTownBelowShare, town);
  std::vector<Writer> writers;
  for (Computer* computer : {&ann(), &bob()}) {
    const std::string& name = computer->name();
    writers.push_back({name + "A", computer, "S:\\Korvan\\Town.dbk", false});
    writers.push_back({name + "B", computer, "s:\\KORVAN\\town.dbk", true});
    writers.push_back({name + "C", computer, "S:/korvan/Town.DBK", false});
    writers.push_back({name + "D", computer, "S:\\Korvan\\Town.dbk", true});
  }
  std::vector<Child> running;
  for (const Writer& writer : writers) {
    running.push_back(writer.computer->veq().Start(
        {"batch"}, InputOf(writer, writer.databank)));
  }
  // A reader on each computer asks for keys nobody writes: each answer is
  // whole, whatever the writers of either computer do meanwhile.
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
  for (Child& reader : readers) {
    const Outcome read = reader.Wait();
    ExpectNoErrors(read, "reader");
    const std::vector<std::string> answers = Lines(read.out);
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
    Outcome alone = ann().veq().Veq({"batch"}, InputOf(writer, own));
    ExpectNoErrors(alone, writer.tag + " alone");
    const std::vector<std::string> expected =
        DatabankLines(ann().ReadLocal("Own/" + writer.tag + ".dbk"));
    EXPECT_FALSE(expected.empty()) << writer.tag;
    EXPECT_EQ(LinesOf(lines, writer.tag), expected) << writer.tag;
    accounted += expected.size();
  }
  EXPECT_EQ(lines.size(), accounted) << "lines nobody wrote";
  // No staging file and no lock file is left on the share.
  EXPECT_EQ(SharedFiles(), std::vector<std::string>{kTownBelowShare});
}

std::string Message(const std::string& sender, int number) {
  return sender + " message " + std::to_string(number);
}

// The messages that ReceiveMessage returned in a batch's answers.
std::vector<std::string> Received(const Outcome& outcome) {
  std::vector<std::string> messages;
  for (const std::string& line : Lines(outcome.out)) {
    json answer = json::parse(line);
    EXPECT_FALSE(answer.contains("error")) << line;
    if (!answer.contains("result")) continue;
    std::string message =
        cli_test::BytesOf(answer["result"].get<std::string>());
    if (!message.empty()) messages.push_back(message);
  }
  return messages;
}

// Senders on both computers write entries into one interface file on the
// share while a receiver on Bob's takes them: each entry is taken once, and
// each sender's in the order sent.
TEST_F(TwoMountedComputers, EntriesOfSendersOnBothMountsAreTakenOnceInOrder) {
  constexpr int kMessages = 60;
  constexpr int kReceiveCalls = 3000;
  const std::string receive = "[\"ReceiveMessage\",\"App\",0]\n";
  {
    std::ofstream locator(bob().drives_root() + "/c/FileLoc", std::ios::app);
    locator << "App interface=S:\\Korvan\\App.POF\r\n";
  }
  std::vector<std::string> senders;
  std::vector<Child> sending;
  for (Computer* computer : {&ann(), &bob()}) {
    for (const char* which : {"A", "B"}) {
      const std::string sender = computer->name() + which;
      std::string writes;
      for (int i = 1; i <= kMessages; ++i) {
        writes += json::array({"WriteEntry", "S:\\Korvan\\App.POF",
                               "SET SOURCE = S1\r\n" + Message(sender, i)})
                      .dump() +
                  "\n";
      }
      senders.push_back(sender);
      sending.push_back(computer->veq().Start({"batch"}, writes));
    }
  }
  std::string receives;
  for (int i = 0; i < kReceiveCalls; ++i) receives += receive;
  Child receiver = bob().veq().Start({"batch"}, receives);
  for (std::size_t s = 0; s < sending.size(); ++s) {
    ExpectNoErrors(sending[s].Wait(), senders[s]);
  }
  Outcome taken = receiver.Wait();
  ExpectNoErrors(taken, "receiver");
  std::vector<std::string> messages = Received(taken);
  // Whatever the receiver had no time for is still in the file.
  std::string drain;
  for (std::size_t i = 0; i <= senders.size() * kMessages; ++i) {
    drain += receive;
  }
  for (const std::string& message :
       Received(bob().veq().Start({"batch"}, drain).Wait())) {
    messages.push_back(message);
  }
  EXPECT_EQ(messages.size(), senders.size() * kMessages);
  for (const std::string& sender : senders) {
    std::vector<std::string> own;
    for (const std::string& message : messages) {
      if (message.rfind(sender + " ", 0) == 0) own.push_back(message);
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= kMessages; ++i) expected.push_back(Message(sender, i));
    EXPECT_EQ(own, expected) << sender;
  }
  EXPECT_EQ(ReadShared("Korvan/App.POF"), "");
  EXPECT_EQ(SharedFiles(), std::vector<std::string>{"Korvan/App.POF"});
}

// A writer on Ann's computer killed while it holds the databank (in the
// middle of a rewrite of a large databank) leaves its lock file behind; a
// writer on Bob's takes it over once its time stood still for the bound,
// and nothing of the databank is lost.
TEST_F(TwoMountedComputers, AWriterKilledOnOneComputerHoldsTheOtherOnlyAWhile) {
  constexpr int kEntries = 60000;
  std::string town;
  for (int i = 0; i < kEntries; ++i) {
    town +=
        "Entry" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  }
  WriteShared(kTownBelowShare, town);
  const std::string lock = "Korvan/DSP.Town.dbk.LCK";
  bool killed_holding = false;
  for (int attempt = 0; attempt < 5 && !killed_holding; ++attempt) {
    // Rewrites, one after the other, each holding the lock file a while.
    std::string rewrites;
    for (int i = 0; i < 50; ++i) {
      rewrites += Call("Set", "S:\\Korvan\\Town.dbk",
                       {"Entry1", std::string(10 + i, 'x')});
    }
    Child writer = ann().veq().Start({"batch"}, rewrites);
    const std::string seen = test_support::AwaitText(
        [&] { return ReadShared(lock); },
        [](const std::string& content) { return !content.empty(); });
    writer.Kill(SIGKILL);
    writer.Wait();
    ASSERT_FALSE(seen.empty()) << "the writer took no lock file";
    killed_holding = !ReadShared(lock).empty();
  }
  ASSERT_TRUE(killed_holding) << "the writer never died holding the lock";
  EXPECT_NE(ReadShared(lock).find("Computer=ANN"), std::string::npos);

  Outcome set = bob().veq().Veq({"set", "S:\\Korvan\\Town.dbk", "Bob", "here"});
  EXPECT_EQ(set.status, 0) << set.err;
  const std::vector<std::string> lines =
      DatabankLines(ReadShared(kTownBelowShare));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEntries + 1));
  EXPECT_EQ(lines.back(), "Bob=here");
  for (int i = 0; i < kEntries; i += 997) {
    EXPECT_EQ(LinesOf(lines, "Entry" + std::to_string(i) + "=").size(), 1u)
        << i;
  }
  // The killed writer's lock file and staging file are gone.
  EXPECT_EQ(SharedFiles(), std::vector<std::string>{kTownBelowShare});
}

TEST_F(TwoMountedComputers, DrivesTellTheLockingOfEachDrive) {
  Outcome outcome = ann().veq().Veq({"drives"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  bool saw_share = false;
  for (const std::string& line : Lines(outcome.out)) {
    if (line.rfind("C:\\", 0) == 0) {
      EXPECT_NE(line.find(" local "), std::string::npos) << line;
      EXPECT_NE(line.find("kernel locks"), std::string::npos) << line;
    }
    if (line.rfind("S:\\", 0) == 0 ||
        line.rfind("\\\\fileserver\\games\\", 0) == 0) {
      saw_share = true;
      // A FUSE mount is a share, in the words docs/shared-disk.md uses.
      EXPECT_NE(line.find(" network  fuse "), std::string::npos) << line;
      EXPECT_NE(line.find("lock files"), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(saw_share) << outcome.out;
}

}  // namespace
}  // namespace shared_test
