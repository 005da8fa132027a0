// Interface files between veq processes: one program writes entries while
// another takes them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

using nlohmann::json;
class InterfaceFileProcesses : public VeqMachine {
 protected:
  // A sender writes entries while a receiver takes them: each is taken
  // once, in the order sent, and nothing is left behind.
  void ExpectEveryEntryTakenOnceInOrder();
};

constexpr int kMessages = 400;
constexpr int kReceiveCalls = 20000;
constexpr char kReceiveLine[] = "[\"ReceiveMessage\",\"App\",0]\n";

std::string Message(int number) { return "message " + std::to_string(number); }

// The names in a host folder.
std::vector<std::string> Names(const std::string& host_folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(host_folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The messages that ReceiveMessage returned in a batch's answers.
std::vector<std::string> Received(const Outcome& outcome) {
  std::vector<std::string> messages;
  for (const std::string& line : Lines(outcome.out)) {
    json answer = json::parse(line);
    EXPECT_FALSE(answer.contains("error")) << line;
    if (!answer.contains("result")) continue;
    std::string message = BytesOf(answer["result"].get<std::string>());
    if (!message.empty()) messages.push_back(message);
  }
  return messages;
}

TEST_F(InterfaceFileProcesses, EntryWrittenInOneShellIsReadInAnother) {
  ASSERT_EQ(Veq({"WriteEntry", "C:\\Inbox.POF", "hello"}).status, 0);
  Outcome read = Veq({"ReadTopEntry", "C:\\Inbox.POF"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "hello\r\n\n");
  ASSERT_EQ(Veq({"DeleteTopEntry", "C:\\Inbox.POF"}).status, 0);
  EXPECT_TRUE(FileExists("C:\\Inbox.POF"));
  EXPECT_EQ(ReadFile("C:\\Inbox.POF"), "");
}

void InterfaceFileProcesses::ExpectEveryEntryTakenOnceInOrder() {
  MakeFolder("C:\\Box");
  WriteFile("C:\\FileLoc", "App interface=C:\\Box\\App.POF\r\n");
  std::string writes;
  for (int i = 1; i <= kMessages; ++i) {
    writes += json::array({"WriteEntry", "C:\\Box\\App.POF",
                           "SET SOURCE = S1\r\n" + Message(i)})
                  .dump() +
              "\n";
  }
  std::string receives;
  for (int i = 0; i < kReceiveCalls; ++i) receives += kReceiveLine;
  Child receiver = Start({"batch"}, receives);
  Child sender = Start({"batch"}, writes);
  Outcome sent = sender.Wait();
  Outcome taken = receiver.Wait();
  ASSERT_EQ(sent.status, 0) << sent.err;
  ASSERT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(Lines(sent.out).size(), static_cast<std::size_t>(kMessages));
  for (const std::string& line : Lines(sent.out)) {
    EXPECT_TRUE(json::parse(line)["result"].is_null()) << line;
  }

  std::vector<std::string> messages = Received(taken);
  EXPECT_FALSE(messages.empty()) << "the receiver ran before any entry came";
  // Whatever the receiver had no time for is still in the file.
  std::string drain;
  for (int i = 0; i <= kMessages; ++i) drain += kReceiveLine;
  Outcome rest = Start({"batch"}, drain).Wait();
  for (const std::string& message : Received(rest)) messages.push_back(message);

  std::vector<std::string> expected;
  for (int i = 1; i <= kMessages; ++i) expected.push_back(Message(i));
  EXPECT_EQ(messages.size(), expected.size());
  for (std::size_t i = 0; i < messages.size() && i < expected.size(); ++i) {
    if (messages[i] == expected[i]) continue;
    std::string around;
    for (std::size_t j = i; j < messages.size() && j < i + 8; ++j) {
      around += " [" + messages[j] + "]";
    }
    ADD_FAILURE() << "message " << i + 1 << " is out of place:" << around;
    break;
  }
  EXPECT_EQ(ReadFile("C:\\Box\\App.POF"), "");
  // No swap file or staged rest is left behind.
  EXPECT_EQ(Names(HostFile("C:\\Box")), std::vector<std::string>{"App.POF"});
  EXPECT_EQ(Names(HostFile("C:\\Temp")), std::vector<std::string>{});
}

TEST_F(InterfaceFileProcesses, AReceiverTakesEveryEntryOnceAndInOrder) {
  ExpectEveryEntryTakenOnceInOrder();
}

// The swap folder on another file system than the interface file, as a
// computer's own temporary folder is beside a shared disk: the move to it is
// a copy and a removal, which a writer must not slip between.
TEST_F(InterfaceFileProcesses,
       AReceiverWhoseSwapFolderIsOnAnotherDiskLosesNone) {
  namespace fs = std::filesystem;
  const fs::path other = "/dev/shm/korvan-swap-" + std::to_string(::getpid());
  struct stat here, there;
  if (::stat(HostFile("C:\\").c_str(), &here) != 0 ||
      ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on another file system";
  }
  fs::create_directories(other);
  struct Cleanup {
    fs::path folder;
    ~Cleanup() { fs::remove_all(folder); }
  } cleanup{other};
  fs::remove_all(HostFile("C:\\Temp"));
  fs::create_directory_symlink(other, HostFile("C:\\Temp"));
  ExpectEveryEntryTakenOnceInOrder();
}

}  // namespace
}  // namespace cli_test
