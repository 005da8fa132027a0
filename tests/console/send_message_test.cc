// Tests of message entries for the console program and of control commands.
#include <gtest/gtest.h>

#include <string>

#include "console_test_machine.h"

namespace console {
namespace {

using SendTest = ConsoleTestMachine;

TEST_F(SendTest, TheMessageLineNamesTheDestinationOrNone) {
  struct Case {
    const char* source;
    const char* to;
    const char* text;
    const char* body;
    const char* source_after;
  } cases[] = {
      {"", "0.0.0.0", "hello", "SET SOURCE = 10.1.2.3\r\nDO hello", kLocalId},
      {"0.0.0.0", "", "hello", "SET SOURCE = 10.1.2.3\r\nDO hello", kLocalId},
      {"  ", "B", "hello", "SET SOURCE = 10.1.2.3\r\nSENDTO [B] hello",
       kLocalId},
      {"A1", "B", "hello", "SET SOURCE = A1\r\nSENDTO [B] hello", "A1"},
      // The destination is used exactly as given.
      {"A1", " ", "hi", "SET SOURCE = A1\r\nSENDTO [ ] hi", "A1"},
      {"A1", " 0.0.0.0", "hi", "SET SOURCE = A1\r\nSENDTO [ 0.0.0.0] hi", "A1"},
      {"A1", "0.0.0.0", "", "SET SOURCE = A1\r\nDO ", "A1"},
      {"A1", "B", "", "SET SOURCE = A1\r\nSENDTO [B] ", "A1"},
      {"A1", "B", "two\r\nlines", "SET SOURCE = A1\r\nSENDTO [B] two\r\nlines",
       "A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + "|" + c.to + "|" + c.text);
    // Empties the input file so that Sent() shows only this case's entry.
    WriteFile(kInput, "");
    std::string source = c.source;
    console_.SendMessage(source, c.to, c.text);
    EXPECT_EQ(Sent(), Entry(c.body));
    EXPECT_EQ(source, c.source_after);
  }
}

// Without the input key nothing is written, yet the caller's source is still filled in. The log
// still records the send, with an empty target "[]".
TEST_F(SendTest, WithoutAnInputFileInTheLocatorNothingIsSent) {
  WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
  console_.StartConsoleLog(false);
  std::string source;
  console_.SendMessage(source, "B", "hello");
  EXPECT_FALSE(FileExists(kInput));
  EXPECT_EQ(source, kLocalId);
  EXPECT_EQ(ReadFile("C:\\Program\\Console_use.log"),
            "12-11-2026 14:03:27| Sent [SET SOURCE = 10.1.2.3\r\n"
            "SENDTO [B] hello] to []\r\n"
            "12-11-2026 14:03:27|  SourceComputer = 10.1.2.3\r\n"
            "12-11-2026 14:03:27|  ToComputer = B\r\n"
            "12-11-2026 14:03:27|  Text = hello\r\n");
}

TEST_F(SendTest, SendMessageLogsFourLinesWithALeadingBlankOnThreeOfThem) {
  std::string quiet = "A1";
  console_.SendMessage(quiet, "B", "not logged");
  console_.StartConsoleLog(false);
  std::string source = "0.0.0.0";
  console_.SendMessage(source, "0.0.0.0", "hello");
  EXPECT_EQ(ReadFile("C:\\Program\\Console_use.log"),
            "12-11-2026 14:03:27| Sent [SET SOURCE = 10.1.2.3\r\nDO hello] "
            "to [C:\\VEQC\\Input.POF]\r\n"
            "12-11-2026 14:03:27|  SourceComputer = 10.1.2.3\r\n"
            "12-11-2026 14:03:27|  ToComputer = 0.0.0.0\r\n"
            "12-11-2026 14:03:27|  Text = hello\r\n");
}

// A failed write to the input file reaches the caller as platform::Error. Not even the log file is
// created, so the send is logged only after the write.
TEST_F(SendTest, AnInputFileThatCannotBeWrittenRaisesAndLogsNothing) {
  console_.StartConsoleLog(false);
  platform_.fails = [](const std::string& operation, const std::string& path) {
    return operation == "OpenToWrite" && path == kInput;
  };
  std::string source;
  EXPECT_THROW(console_.SendMessage(source, "B", "hello"), platform::Error);
  EXPECT_FALSE(FileExists("C:\\Program\\Console_use.log"));
}

TEST_F(SendTest, SendReplyAnswersTheLastSourceOrNone) {
  // SendTest's base locator has no App interface key, so this one adds it for ReceiveMessage.
  WriteFile(databank::kLocator,
            "Temporary path=C:\\Temp\r\n"
            "VEQC PO Input=C:\\VEQC\\Input.POF\r\n"
            "App interface=C:\\Box\\App.POF\r\n");
  // With no message received yet, the reply goes out as DO, with the local ID as source.
  console_.SendReply("first");
  WriteFile("C:\\Box\\App.POF",
            std::string(kHeader) + "SET SOURCE = B7\r\nSENDTO [x] hi\r\n");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "SENDTO [x] hi");
  // After a receive from B7, the reply goes to B7 with SENDTO, still from the local ID.
  console_.SendReply("second");
  EXPECT_EQ(Sent(), Entry("SET SOURCE = 10.1.2.3\r\nDO first") +
                        Entry("SET SOURCE = 10.1.2.3\r\nSENDTO [B7] second"));
}

// Commands 1, 5, 6, 7 and 9 append the parameter after a comma. Command 8 uses the program name
// instead. Commands 2 to 4 ignore the parameter. Any other number still sends an entry, with "DO "
// and no text.
TEST_F(SendTest, EveryControlCommandHasItsShellText) {
  struct Case {
    int command;
    const char* output;
  } cases[] = {
      {1, "Shell: IP,p q"},
      {2, "Shell: Please synchronize"},
      {3, "Shell: Send ID"},
      {4, "Shell: Send ID List"},
      {5, "Shell: ID,p q"},
      {6, "Shell: Remove,p q"},
      {7, "Shell: Status,p q"},
      {8, "Shell: Return, Korvan World: Echo reply"},
      {9, "Shell: VEQ Plug,p q"},
      {0, ""},
      {10, ""},
      {-1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    WriteFile(kInput, "");
    std::string source = "0.0.0.0";
    console_.SendControlCommand("Korvan World", source, c.command, "p q");
    EXPECT_EQ(Sent(),
              Entry(std::string("SET SOURCE = 10.1.2.3\r\nDO ") + c.output));
    EXPECT_EQ(source, kLocalId);
  }
}

// The log first holds the four lines of the send itself, then five lines for the command with no
// blank after the separator.
TEST_F(SendTest, AControlCommandLogsItsFiveLinesWithoutLeadingBlanks) {
  console_.StartConsoleLog(false);
  std::string source = "A1";
  console_.SendControlCommand("Korvan World", source, 7, "busy");
  const std::string stamp = "12-11-2026 14:03:27| ";
  EXPECT_EQ(ReadFile("C:\\Program\\Console_use.log"),
            stamp + "Sent [SET SOURCE = A1\r\nDO Shell: Status,busy] to " +
                "[C:\\VEQC\\Input.POF]\r\n" + stamp +
                " SourceComputer = A1\r\n" + stamp +
                " ToComputer = 0.0.0.0\r\n" + stamp +
                " Text = Shell: Status,busy\r\n" + stamp +
                "Converted control command; output = [Shell: Status,busy]\r\n" +
                stamp + "AppName = Korvan World\r\n" + stamp +
                "SourceComputer = A1\r\n" + stamp + "Command = 7\r\n" + stamp +
                "Parameter = busy\r\n");
}

// With true and an existing log, the log is renamed to ".log.x". With false, it is deleted and the
// ".x" file is left as it was. With neither file present there is no error, and the log is still
// turned on.
TEST_F(SendTest, StartConsoleLogPassesOverWhatItCannotDoAndTurnsTheLogOn) {
  EXPECT_FALSE(console_.ConsoleLogOn());
  console_.StartConsoleLog(true);  // neither file exists
  EXPECT_TRUE(console_.ConsoleLogOn());
  WriteFile("C:\\Program\\Console_use.log", "old\r\n");
  console_.StartConsoleLog(true);
  EXPECT_EQ(ReadFile("C:\\Program\\Console_use.log.x"), "old\r\n");
  EXPECT_FALSE(FileExists("C:\\Program\\Console_use.log"));
  WriteFile("C:\\Program\\Console_use.log", "newer\r\n");
  console_.StartConsoleLog(false);
  EXPECT_FALSE(FileExists("C:\\Program\\Console_use.log"));
  EXPECT_EQ(ReadFile("C:\\Program\\Console_use.log.x"), "old\r\n");
}

}  // namespace
}  // namespace console
