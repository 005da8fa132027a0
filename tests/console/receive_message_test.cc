// Tests of receiving messages from a program's interface file or outbox.
#include <gtest/gtest.h>

#include <string>

#include "console_test_machine.h"

namespace console {
namespace {

// The interface file that ReceiveTest's locator names for the program "App"; Deliver writes its
// entries here.
constexpr char kBox[] = "C:\\Box\\App.POF";
// The console log, which StartConsoleLog starts and which is checked here after a receive.
constexpr char kLog[] = "C:\\Program\\Console_use.log";

// Adds an "App interface" key to the base locator, so that ReceiveMessage("App", 0) reads kBox
// from the first call on.
class ReceiveTest : public ConsoleTestMachine {
 protected:
  ReceiveTest() {
    // WriteFile replaces the whole locator, so the two lines the base fixture wrote are repeated
    // here next to the new key.
    WriteFile(databank::kLocator,
              "Temporary path=C:\\Temp\r\nVEQC PO Input=C:\\VEQC\\Input.POF\r\n"
              "App interface=C:\\Box\\App.POF\r\n");
    // The folder must exist, or WriteEntry cannot create kBox.
    MakeFolder("C:\\Box");
  }

  // Puts entries with these bodies into the program's interface file.
  void Deliver(std::initializer_list<const char*> bodies) {
    // Each body becomes its own entry, in the order given, shaped as Entry() shows.
    for (const char* body : bodies) files_.WriteEntry(kBox, body);
  }
};

// With no locator key for the program yet, the first call only records the default path
// C:\Program\<app>.interface.POF and returns empty. It leaves the entry that is already there. The
// second call takes that entry. Having no source line, it comes with its trailing CR LF.
TEST_F(ReceiveTest, TheFirstCallOnlyRecordsTheDefaultPath) {
  const std::string file = "C:\\Program\\Korvan World.interface.POF";
  WriteFile(file, Entry("hello"));
  EXPECT_EQ(console_.ReceiveMessage("Korvan World", 0), "");
  EXPECT_EQ(store_.Query(databank::kLocator, "Korvan World interface"), file);
  EXPECT_EQ(ReadFile(file), Entry("hello"));
  EXPECT_EQ(console_.CurrentSource(), "");
  EXPECT_EQ(console_.ReceiveMessage("Korvan World", 0), "hello\r\n");
  EXPECT_EQ(ReadFile(file), "");
}

// Worked cases: type 0 ignores the outbox name and gives "<app> interface". Type 1 puts a
// non-blank outbox name in front of "outbox" ("Bob Mail outbox"), and a blank one is dropped ("Cy
// outbox"). Any other type gives "<app> " and the file "<app>..POF". The blanks around " Fay "
// stay in the key but not in the file name.
TEST_F(ReceiveTest, TheKindGivesTheLocatorKeyAndTheDefaultFile) {
  struct Case {
    const char* app;
    int type;
    const char* outbox_name;
    const char* key;
    const char* file;
  } cases[] = {
      {"Ann", 0, "Mail", "Ann interface", "C:\\Program\\Ann.interface.POF"},
      {"Ann", 1, "", "Ann outbox", "C:\\Program\\Ann.outbox.POF"},
      {"Bob", 1, "Mail", "Bob Mail outbox", "C:\\Program\\Bob.Mail outbox.POF"},
      {"Cy", 1, " ", "Cy outbox", "C:\\Program\\Cy.outbox.POF"},
      {"Dee", 2, "Mail", "Dee ", "C:\\Program\\Dee..POF"},
      {"Eve", -1, "", "Eve ", "C:\\Program\\Eve..POF"},
      {" Fay ", 0, "", " Fay  interface", "C:\\Program\\Fay.interface.POF"},
  };
  // Each case is a program's first call, so it only records the default path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The outbox name is set before the call because only type 1 uses it.
    console_.SetOutboxName(c.outbox_name);
    EXPECT_EQ(console_.ReceiveMessage(c.app, c.type), "");
    EXPECT_EQ(store_.Query(databank::kLocator, c.key), c.file);
  }
}

// The source line matches in any letter case, with or without blanks around '='. It is cut off
// together with its CR LF, any blank line right after it, and the entry's final CR LF.
TEST_F(ReceiveTest, ASourceLineNamesTheSenderAndIsSplitOff) {
  Deliver({"SET SOURCE = B7\r\nhello", "set source=C8\r\n\r\nDO two\r\nlines"});
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "hello");
  EXPECT_EQ(console_.CurrentSource(), "B7");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "DO two\r\nlines");
  EXPECT_EQ(console_.CurrentSource(), "C8");
  // Both entries have been taken, so the file is left empty but still exists.
  EXPECT_EQ(ReadFile(kBox), "");
}

TEST_F(ReceiveTest, AMessageWithoutSourceLineComesWithItsLineBreaks) {
  Deliver({"SET SOURCE = B7\r\nfirst", "a\r\nb"});
  console_.ReceiveMessage("App", 0);
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "a\r\nb\r\n");
  EXPECT_EQ(console_.CurrentSource(), "0.0.0.0");
}

// Only the first line is checked for a source. Text without one is returned whole, and the local
// ID becomes the source.
TEST_F(ReceiveTest, ASourceLineFurtherDownLeavesTheWholeTextFromTheLocalId) {
  Deliver({"hi\r\nset source = B7"});
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "hi\r\nset source = B7\r\n");
  EXPECT_EQ(console_.CurrentSource(), kLocalId);
}

// Such a first line once made the split fail after the entry was deleted,
// and the message was lost.
TEST_F(ReceiveTest, AFirstLineWithoutEqualsStillGivesTheMessage) {
  // With no '=' in a first line that starts "SET SOURCE", that whole line becomes the source and
  // the rest the message.
  Deliver({"SET SOURCE\r\nkey=value", "SET SOURCE B7\r\nx = 1\r\ny"});
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "key=value");
  EXPECT_EQ(console_.CurrentSource(), "SET SOURCE");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "x = 1\r\ny");
  EXPECT_EQ(console_.CurrentSource(), "SET SOURCE B7");
}

// After a source line, a message of "!" (blanks trimmed) is answered with a "User:!!" entry in the
// console's input file, and ReceiveMessage returns empty.
TEST_F(ReceiveTest, APresenceQueryIsAnsweredAndNotReturned) {
  Deliver({"SET SOURCE = B7\r\n ! ", "SET SOURCE = 0.0.0.0\r\n!", "!"});
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
  EXPECT_EQ(console_.CurrentSource(), "B7");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
  // Without a source line the line break stays, so it is no query.
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "!\r\n");
  // Only two answers are sent: SENDTO [B7] to the named sender, and DO for 0.0.0.0.
  EXPECT_EQ(Sent(), Entry("SET SOURCE = 10.1.2.3\r\nSENDTO [B7] User:!!") +
                        Entry("SET SOURCE = 10.1.2.3\r\nDO User:!!"));
}

// Both an emptied file and a deleted one give an empty message. Neither changes the last source,
// and neither call recreates the file.
TEST_F(ReceiveTest, AMissingOrEmptyFileGivesNothingAndKeepsTheSource) {
  Deliver({"SET SOURCE = B7\r\nhello"});
  console_.ReceiveMessage("App", 0);
  EXPECT_EQ(ReadFile(kBox), "");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
  platform_.Delete(kBox);
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
  EXPECT_EQ(console_.CurrentSource(), "B7");
  EXPECT_FALSE(FileExists(kBox));
}

// Entries are taken first in, first out, and an empty file then gives an empty message.
TEST_F(ReceiveTest, EntriesComeOneByOneInTheOrderWritten) {
  for (int i = 1; i <= 5; ++i) {
    files_.WriteEntry(kBox, "SET SOURCE = B7\r\nmessage " + std::to_string(i));
  }
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(console_.ReceiveMessage("App", 0),
              "message " + std::to_string(i));
  }
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
}

// Type -1 looks up the key "App " (see the kind table), which this "App=" line answers.
TEST_F(ReceiveTest, ReceivingLogsFourLines) {
  WriteFile(databank::kLocator,
            "Temporary path=C:\\Temp\r\nApp=C:\\Box\\App.POF\r\n");
  Deliver({"SET SOURCE = B7\r\nhello"});
  console_.StartConsoleLog(false);
  EXPECT_EQ(console_.ReceiveMessage("App", -1), "hello");
  const std::string stamp = "12-11-2026 14:03:27| ";
  EXPECT_EQ(ReadFile(kLog),
            stamp + "Recieved [hello]\r\n" + stamp + " Source = B7\r\n" +
                stamp + " AppName = App\r\n" + stamp + " AppType = -1\r\n");
}

// When reading the file fails, ReceiveMessage returns empty and sets the source to 0.0.0.0. The
// entry stays untouched for a later call.
TEST_F(ReceiveTest, AnEntryThatCannotBeReadGivesNothingAndStays) {
  Deliver({"SET SOURCE = B7\r\nhello"});
  const std::string before = ReadFile(kBox);
  platform_.fails = [](const std::string& operation, const std::string& path) {
    return operation == "ReadAll" && path == kBox;
  };
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
  EXPECT_EQ(console_.CurrentSource(), "0.0.0.0");
  EXPECT_EQ(ReadFile(kBox), before);
}

// When removing the taken entry fails, the message is still returned but the entry stays, so each
// call returns it again. After the failure clears, it is returned once more and then removed.
TEST_F(ReceiveTest, AnEntryThatCannotBeDeletedComesAgain) {
  Deliver({"SET SOURCE = B7\r\nhello"});
  platform_.fails = [](const std::string& operation, const std::string& path) {
    return operation == "Replace" && path == kBox;
  };
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "hello");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "hello");
  platform_.fails = nullptr;
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "hello");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
}

// With the locator unreadable, no default path for "Other" is recorded either. Once the locator
// reads again, "App" finds its entry as before.
TEST_F(ReceiveTest, AnUnreadableLocatorGivesNothing) {
  Deliver({"SET SOURCE = B7\r\nhello"});
  platform_.fails = [](const std::string&, const std::string& path) {
    return path == databank::kLocator;
  };
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
  EXPECT_EQ(console_.ReceiveMessage("Other", 0), "");
  platform_.fails = nullptr;
  EXPECT_EQ(store_.Query(databank::kLocator, "Other interface"), "");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "hello");
}

// The answer to "!" and each log line are dropped when their files cannot be opened. The receive
// still returns its message and sets the source, and neither file is created.
TEST_F(ReceiveTest, AFailedAnswerOrLogLineIsSkipped) {
  Deliver({"SET SOURCE = B7\r\n!", "SET SOURCE = B7\r\nhello"});
  console_.StartConsoleLog(false);
  platform_.fails = [](const std::string& operation, const std::string& path) {
    return operation == "OpenToWrite" && (path == kInput || path == kLog);
  };
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "");
  EXPECT_EQ(console_.ReceiveMessage("App", 0), "hello");
  EXPECT_EQ(console_.CurrentSource(), "B7");
  EXPECT_FALSE(FileExists(kInput));
  EXPECT_FALSE(FileExists(kLog));
}

}  // namespace
}  // namespace console
