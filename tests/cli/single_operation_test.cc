// veq <operation> [argument ...]: output forms, names and exit statuses.
#include <string>
#include <vector>

#include "veq/module_operations.h"
#include "veq_machine.h"

namespace cli_test {
namespace {

using SingleOperation = VeqMachine;

// Set prints nothing on either stream. The query's lower-case "food" finds "Food", and the value
// is printed with LF, although the stored line ends in CRLF.
TEST_F(SingleOperation, SetPrintsNothingAndQueryPrintsTheValueAndLF) {
  MakeFolder("C:\\Korvan\\Players");
  Outcome set = Veq({"set", "C:\\Korvan\\Players\\Ann.plr", "Food", "12"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(set.err, "");

  Outcome query = Veq({"query", "C:\\Korvan\\Players\\Ann.plr", "food"});
  EXPECT_EQ(query.status, 0) << query.err;
  EXPECT_EQ(query.out, "12\n");
  EXPECT_EQ(ReadFile("C:\\Korvan\\Players\\Ann.plr"), "Food=12\r\n");
}

TEST_F(SingleOperation, ByReferenceChangesAreNotPrinted) {
  WriteFile("C:\\A.plr", "World X=12\r\n");
  Outcome set = Veq({"Set", "C:\\A.plr", "World X", "7"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "");
  // Set's value is by reference, so the changed value is not printed. The line keeps the width of
  // the old value 12: the file holds "7 ".
  EXPECT_EQ(ReadFile("C:\\A.plr"), "World X=7 \r\n");
}

TEST_F(SingleOperation, AnAbsentKeyPrintsAnEmptyLine) {
  // A databank that does not exist answers like an absent key does, with an empty line and status
  // 0.
  Outcome query = Veq({"Query", "C:\\Nothing.plr", "Food"});
  EXPECT_EQ(query.status, 0) << query.err;
  EXPECT_EQ(query.out, "\n");
}

// For example, "Item12" gives 12 and "Pos-3" gives -3; text with no digits, and empty text, both
// give 0.
TEST_F(SingleOperation, NumberResultsPrintInDecimal) {
  struct Case {
    std::string text, printed;
  } cases[] = {
      {"Item12", "12\n"}, {"Pos-3", "-3\n"}, {"Letters", "0\n"}, {"", "0\n"}};
  for (const Case& c : cases) {
    Outcome outcome = Veq({"number-after-letters", c.text});
    EXPECT_EQ(outcome.status, 0) << c.text << ": " << outcome.err;
    EXPECT_EQ(outcome.out, c.printed) << c.text;
  }
}

// Only the exact name or its kebab-case form is taken, and any other casing or underscores is a
// usage error. The relative name Maps\Town resolves under C:\Program.
TEST_F(SingleOperation, NamesAreTakenAsWrittenOrInKebabCase) {
  for (const char* name : {"ResolveDatabankPath", "resolve-databank-path"}) {
    Outcome outcome = Veq({name, "Maps\\Town"});
    EXPECT_EQ(outcome.status, 0) << name << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "C:\\Program\\Maps\\Town\n") << name;
  }
  for (const char* name :
       {"resolvedatabankpath", "RESOLVEDATABANKPATH", "Resolve-Databank-Path",
        "resolve_databank_path", "resolveDatabankPath"}) {
    Outcome outcome = Veq({name, "Maps\\Town"});
    EXPECT_EQ(outcome.status, 2) << name;
    EXPECT_EQ(outcome.out, "") << name;
  }
}

TEST_F(SingleOperation, TextsPassAsTheirBytes) {
  // Bytes 0x80 to 0xFF and CR go in as arguments and out unchanged.
  Outcome value = Veq({"value-of-line", "k= \xE9t\xE9\r\x80\xFF "});
  EXPECT_EQ(value.status, 0) << value.err;
  // The spaces around the value are trimmed, but the CR inside it and the high bytes come out
  // unchanged.
  EXPECT_EQ(value.out, "\xE9t\xE9\r\x80\xFF\n");

  // The literal is split after \xDF because "\xDFe" would be read as a single hex escape.
  ASSERT_EQ(Veq({"set", "C:\\Caf\xE9.dbk",
                 "Stra\xDF"
                 "e",
                 "\xA0\xBF"})
                .status,
            0);
  EXPECT_EQ(ReadFile("C:\\Caf\xE9.dbk"),
            "Stra\xDF"
            "e=\xA0\xBF\r\n");
  // The lower-case key finds the stored "Stra\xDFe".
  EXPECT_EQ(Veq({"query", "C:\\Caf\xE9.dbk",
                 "stra\xDF"
                 "e"})
                .out,
            "\xA0\xBF\n");
}

TEST_F(SingleOperation, AnErrorExitsWithOneAndNamesThePath) {
  // The folder of the databank does not exist, so the append cannot be done.
  Outcome set = Veq({"set", "C:\\No Such Folder\\A.plr", "Food", "12"});
  // A failed operation exits with 1, prints nothing to stdout, and writes exactly one LF-ended
  // line to stderr that starts with "veq: error: " and names the missing folder.
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(set.err.rfind("veq: error: ", 0), 0u) << set.err;
  EXPECT_NE(set.err.find("C:\\No Such Folder"), std::string::npos) << set.err;
  EXPECT_EQ(Lines(set.err).size(), 1u) << set.err;
  EXPECT_EQ(set.err.back(), '\n');
}

TEST_F(SingleOperation, AnOverflowIsAnErrorNotAUsageError) {
  // The digits are too large for the number result, and the run fails at run time with status 1
  // rather than being rejected as usage with 2.
  Outcome outcome = Veq({"NumberAfterLetters", "Item99999999999"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err.rfind("veq: error: ", 0), 0u) << outcome.err;
}

TEST_F(SingleOperation, UsageErrorsExitWithTwoAndAUsageLine) {
  // Each call breaks the command line in its own way: no operation, an unknown name, a wrong
  // argument count, a boolean other than exactly true or false, or batch with an argument.
  const std::vector<std::vector<std::string>> calls = {
      {},
      {"NoSuchOperation"},
      {"Let", "NoCaching", "true"},
      {"query", "C:\\A.plr"},
      {"query", "C:\\A.plr", "Food", "extra"},
      {"InitDatabankAccess", "x"},
      {"start-databank-log", "yes"},
      {"start-databank-log", "True"},
      {"start-databank-log", ""},
      {"batch", "extra"},
  };
  for (const auto& call : calls) {
    std::string shown;
    for (const auto& word : call) shown += "[" + word + "]";
    Outcome outcome = Veq(call);
    EXPECT_EQ(outcome.status, 2) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
    EXPECT_NE(outcome.err.find("usage: veq"), std::string::npos)
        << shown << ": " << outcome.err;
  }
  // Nothing ran: the store never initialised, so no locator was written.
  EXPECT_FALSE(FileExists("C:\\FileLoc"));
}

TEST_F(SingleOperation, AUsageLineShowsTheOperationsArguments) {
  // A known operation called with too few arguments gets a usage line that shows its own parameter
  // names.
  Outcome outcome = Veq({"set", "C:\\A.plr"});
  EXPECT_NE(outcome.err.find("usage: veq set <databank> <key> <value>"),
            std::string::npos)
      << outcome.err;
}

// Only the lower-case words are accepted; "True" and "yes" are usage errors, as the calls above
// show.
TEST_F(SingleOperation, BooleansAreTrueOrFalse) {
  for (const char* keep : {"true", "false"}) {
    Outcome outcome = Veq({"StartDatabankLog", keep});
    EXPECT_EQ(outcome.status, 0) << keep << ": " << outcome.err;
  }
}

TEST_F(SingleOperation, EachRunStartsWithEmptyModuleState) {
  // The log switch of one run does not carry into the next: the second
  // Query writes no log line.
  ASSERT_EQ(Veq({"StartDatabankLog", "false"}).status, 0);
  ASSERT_EQ(Veq({"Query", "C:\\A.plr", "Food"}).status, 0);
  // If the first run's log switch had carried over, this Query would have written Database_IO.log
  // in C:\Program.
  EXPECT_FALSE(FileExists("C:\\Program\\Database_IO.log"));
}

TEST_F(SingleOperation, HelpListsEveryOperationWithItsArguments) {
  Outcome help = Veq({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // The help text is checked against the operation table itself, so every operation, including any
  // added later, must appear both in its signature form, as the name followed by "(", and in its
  // kebab-case form.
  const veq::OperationTable table = veq::AllOperations();
  for (const veq::Operation& operation : table.operations()) {
    EXPECT_NE(help.out.find(operation.name + "("), std::string::npos)
        << operation.name;
    EXPECT_NE(help.out.find(veq::KebabCase(operation.name)), std::string::npos)
        << operation.name;
  }
  EXPECT_NE(help.out.find("Set(databank, key, &value)"), std::string::npos);
  EXPECT_NE(help.out.find("StartDatabankLog(keepPrevious b)"),
            std::string::npos);
  EXPECT_NE(help.out.find("Query(databank, key) -> t"), std::string::npos);
  EXPECT_NE(help.out.find("NoWriteCaching"), std::string::npos);
}

TEST_F(SingleOperation, VersionPrintsTheProjectVersion) {
  Outcome version = Veq({"--version"});
  EXPECT_EQ(version.status, 0);
  // The expected text is built from the same VEQ_PROJECT_VERSION macro this test is compiled with.
  EXPECT_EQ(version.out, std::string("veq ") + VEQ_PROJECT_VERSION + "\n");
}

}  // namespace
}  // namespace cli_test
