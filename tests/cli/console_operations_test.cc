// veq's interface file and console operations: by-reference arguments,
// records and the IO module's variables, as a batch shows them.
#include <string>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

using ConsoleOperations = VeqMachine;

// FileLoc points "VEQC PO Input" at C:\\Input.POF, where SendMessage and SendControlCommand append
// their lines. AddSourceLine puts an upper-cased SET SOURCE header before the text.
// SplitSourceLine answers with a record of Source and Text. TrimLineBreaks strips line breaks and
// blanks from both ends.
TEST_F(ConsoleOperations, ByReferenceAddressesAndRecordsShowInBatch) {
  WriteFile("C:\\FileLoc", "VEQC PO Input=C:\\Input.POF\r\n");
  Outcome outcome = Batch({
      R"(["AddSourceLine","B7","DO x"])",
      R"(["SplitSourceLine","set source = B7\r\nhello\r\n"])",
      R"(["TrimLineBreaks","\r\n hi \r\n"])",
      R"(["SendMessage","A1","B","hello"])",
      R"(["SendControlCommand","Korvan World","A1",8,""])",
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 5u) << outcome.out;
  EXPECT_EQ(lines[0],
            R"({"result":"SET SOURCE = B7\r\nDO x","args":["B7","DO x"]})");
  EXPECT_EQ(lines[1], R"({"result":{"Source":"B7","Text":"hello"},)"
                      R"("args":["set source = B7\r\nhello\r\n"]})");
  EXPECT_EQ(lines[2], R"({"result":"hi","args":["\r\n hi \r\n"]})");
  EXPECT_EQ(lines[3], R"({"result":null,"args":["A1","B","hello"]})");
  EXPECT_EQ(lines[4], R"({"result":null,"args":["Korvan World","A1",8,""]})");
  // Each message goes into the input file under a SET SOURCE line for the sender A1.
  const std::string input = ReadFile("C:\\Input.POF");
  EXPECT_NE(input.find("SET SOURCE = A1\r\nSENDTO [B] hello\r\n"),
            std::string::npos)
      << input;
  EXPECT_NE(input.find("SET SOURCE = A1\r\nDO Shell: Return, Korvan World: "
                       "Echo reply\r\n"),
            std::string::npos)
      << input;
}

// Run as a single command, the record result prints its two field values on two lines.
TEST_F(ConsoleOperations, SplitSourceLinePrintsItsTwoFields) {
  Outcome outcome = Veq({"split-source-line", "SET SOURCE = B7\r\nDO hello"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "B7\nDO hello\n");
}

TEST_F(ConsoleOperations, TheIoVariablesFollowTheOperations) {
  WriteFile("C:\\Box\\Ann.POF", "--- Entry\r\nSET SOURCE = B7\r\nhello\r\n");
  WriteFile("C:\\FileLoc", "Ann Mail outbox=C:\\Box\\Ann.POF\r\n");
  Outcome outcome = Batch({
      R"(["Get","ConsoleLogOn"])",
      R"(["Get","OutboxName"])",
      R"(["Get","CurrentSource"])",
      R"(["Let","OutboxName","Mail"])",
      R"(["StartConsoleLog",false])",
      R"(["ReceiveMessage","Ann",1])",
      R"(["Get","CurrentSource"])",
      R"(["Get","ConsoleLogOn"])",
      R"(["Get","OutboxName"])",
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 9u) << outcome.out;
  EXPECT_EQ(lines[0], R"({"result":false,"args":["ConsoleLogOn"]})");
  EXPECT_EQ(lines[1], R"({"result":"","args":["OutboxName"]})");
  EXPECT_EQ(lines[2], R"({"result":"","args":["CurrentSource"]})");
  EXPECT_EQ(lines[5], R"({"result":"hello","args":["Ann",1]})");
  EXPECT_EQ(lines[6], R"({"result":"B7","args":["CurrentSource"]})");
  EXPECT_EQ(lines[7], R"({"result":true,"args":["ConsoleLogOn"]})");
  EXPECT_EQ(lines[8], R"({"result":"Mail","args":["OutboxName"]})");
  EXPECT_EQ(ReadFile("C:\\Box\\Ann.POF"), "");
  EXPECT_NE(ReadFile("C:\\Program\\Console_use.log").find("| Recieved [hello]"),
            std::string::npos);
}

}  // namespace
}  // namespace cli_test
