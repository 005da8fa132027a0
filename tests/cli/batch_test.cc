// veq batch: JSON lines in and out, by-reference arguments, Latin-1 texts,
// bad lines and module variables.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

using nlohmann::json;
using BatchMode = VeqMachine;

// Set writes in place. The second value, "7", is shorter than the stored "12", so it is padded
// with one blank to the old length. The echoed args show the padded "7 ", because the argument is
// by reference. The Query lines match the path and the key regardless of case, and both answer "7"
// without the pad.
TEST_F(BatchMode, SetPadsTheValueInPlaceAndBothQueriesAnswer) {
  Outcome outcome = Batch({
      R"(["Set","C:\\A.plr","World X","12"])",
      R"(["Set","C:\\A.plr","World X","7"])",
      R"(["Query","C:\\A.plr","World X"])",
      R"(["Query","c:\\a.PLR","world x"])",
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            R"({"result":null,"args":["C:\\A.plr","World X","12"]})"
            "\n"
            R"({"result":null,"args":["C:\\A.plr","World X","7 "]})"
            "\n"
            R"({"result":"7","args":["C:\\A.plr","World X"]})"
            "\n"
            R"({"result":"7","args":["c:\\a.PLR","world x"]})"
            "\n");
  // The file keeps the padded value and a CRLF ending, and the second Set left no second line for
  // the key.
  EXPECT_EQ(ReadFile("C:\\A.plr"), "World X=7 \r\n");
}

// InvalidateCaches rewrites its by-reference argument: " c:\\a.plr " loses its outer blanks and is
// upper-cased to "C:\\A.PLR", and the args echo shows the rewritten text.
TEST_F(BatchMode, InvalidateCachesShowsItsChangedText) {
  Outcome outcome = Batch({R"(["InvalidateCaches"," c:\\a.plr "])"});
  EXPECT_EQ(outcome.out, R"({"result":null,"args":["C:\\A.PLR"]})"
                         "\n");
}

// Operations are found by their PascalCase or their kebab-case name, and each result kind prints
// as its own JSON type: a number, a string or null.
TEST_F(BatchMode, KebabCaseNamesAndResultKinds) {
  Outcome outcome = Batch({
      R"(["number-after-letters","Item12"])",
      R"(["ResolveDatabankPath","Maps\\Town"])",
      R"(["StartDatabankLog",false])",
  });
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 3u) << outcome.out;
  EXPECT_EQ(lines[0], R"({"result":12,"args":["Item12"]})");
  // A relative databank path comes back joined onto C:\\Program.
  EXPECT_EQ(lines[1],
            R"({"result":"C:\\Program\\Maps\\Town","args":["Maps\\Town"]})");
  EXPECT_EQ(lines[2], R"({"result":null,"args":[false]})");
}

// The bytes 0x00 to 0xFF go into one argument and must come back unchanged, both in the result and
// in the echoed argument.
TEST_F(BatchMode, EveryByteCrossesAsItsCodePointBothWays) {
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  // ValueOfLine gives back what follows the "=", so every byte goes in and
  // comes out again.
  Outcome outcome =
      Batch({"[\"ValueOfLine\"," + JsonText("k=" + all_bytes) + "]"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 1u) << outcome.out;
  json answer = json::parse(lines[0]);
  EXPECT_EQ(BytesOf(answer["result"].get<std::string>()), all_bytes);
  EXPECT_EQ(BytesOf(answer["args"][0].get<std::string>()), "k=" + all_bytes);
  // The answer itself is pure ASCII: bytes above 0x7F show as \u00XX.
  for (char c : outcome.out) {
    // Every byte of the whole output must be below 0x80.
    EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
  }
}

// The key is matched without regard to case beyond ASCII too: "CAF\xC9" finds "Caf\xE9". The value
// bytes 0x80, 0xA0 and 0xFF are stored as they are.
TEST_F(BatchMode, HighBytesGoIntoTheDatabankFileUnchanged) {
  Outcome outcome = Batch({
      "[\"Set\",\"C:\\\\L.dbk\"," + JsonText("Caf\xE9") + "," +
          JsonText("\x80\xA0\xFF") + "]",
      "[\"Query\",\"C:\\\\L.dbk\"," + JsonText("CAF\xC9") + "]",
  });
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 2u) << outcome.out;
  EXPECT_EQ(BytesOf(json::parse(lines[1])["result"].get<std::string>()),
            "\x80\xA0\xFF");
  EXPECT_EQ(ReadFile("C:\\L.dbk"), "Caf\xE9=\x80\xA0\xFF\r\n");
}

// Each bad line must give an error object with one field, "error", holding a non-empty string. The
// bad lines cover text that is not JSON, a line that is not an array, an empty array, an unknown
// name, wrong argument counts and wrong argument types. They also cover a code point above 0xFF, a
// raw non-UTF-8 byte, an unknown variable, a Let on RunPath and a Let with a wrong type or no
// value.
TEST_F(BatchMode, BadLinesGetAnErrorAndTheBatchGoesOn) {
  const std::vector<std::string> bad = {
      "not json",
      "{\"Query\":1}",
      "[]",
      "[1,2]",
      "\"Query\"",
      R"(["NoSuchOperation"])",
      R"(["Query","C:\\A.plr"])",
      R"(["Query","C:\\A.plr","Food","extra"])",
      R"(["NumberAfterLetters",5])",
      R"(["StartDatabankLog","true"])",
      R"(["StartDatabankLog",1])",
      R"(["ValueOfLine","\u0100"])",
      "[\"ValueOfLine\",\"\xE9\"]",  // a raw byte that is not UTF-8
      R"(["Get","NoSuchVariable"])",
      R"(["Get"])",
      R"(["Let","RunPath","C:\\X"])",
      R"(["Let","NoCaching",1])",
      R"(["Let","NoCaching"])",
  };
  // Two blank lines and one good line follow the bad ones.
  std::vector<std::string> input = bad;
  input.push_back("");
  input.push_back("   ");
  input.push_back(R"(["KeyOfLine","a = b"])");
  Outcome outcome = Batch(input);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.out);
  // Blank and whitespace-only lines give no output at all. So 18 bad lines plus 2 blank lines plus
  // 1 good line give 19 output lines, not 21.
  ASSERT_EQ(lines.size(), bad.size() + 1) << outcome.out;
  for (std::size_t i = 0; i < bad.size(); ++i) {
    json answer = json::parse(lines[i]);
    EXPECT_TRUE(answer.is_object() && answer.size() == 1 &&
                answer.contains("error") && answer["error"].is_string() &&
                !answer["error"].get<std::string>().empty())
        << bad[i] << " -> " << lines[i];
  }
  // The last line still runs after all the errors, and KeyOfLine trims "a = b" to the key "a".
  EXPECT_EQ(lines.back(), R"({"result":"a","args":["a = b"]})");
}

// A Set into a folder that does not exist fails with an error that names the path. The status
// stays 0, and the next line still writes its file.
TEST_F(BatchMode, AnOperationsErrorNamesThePathAndTheBatchGoesOn) {
  Outcome outcome = Batch({
      R"(["Set","C:\\No Such Folder\\A.plr","Food","12"])",
      R"(["Set","C:\\A.plr","Food","12"])",
  });
  EXPECT_EQ(outcome.status, 0);
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 2u) << outcome.out;
  json error = json::parse(lines[0]);
  ASSERT_TRUE(error.contains("error")) << lines[0];
  EXPECT_NE(error["error"].get<std::string>().find("C:\\No Such Folder"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(ReadFile("C:\\A.plr"), "Food=12\r\n");
}

// NoCaching and DatabankLogOn start false, and Let changes the variable for later Get lines.
// DatabankTempDir and RunPath read "" until the first Query, and after it they read C:\\Temp and
// C:\\Program. A Query of a databank that is not there answers "".
TEST_F(BatchMode, LetAndGetReadAndSetModuleVariables) {
  Outcome outcome = Batch({
      R"(["Get","NoCaching"])",
      R"(["Let","NoCaching",true])",
      R"(["Get","NoCaching"])",
      R"(["Let","NoWriteCaching",true])",
      R"(["Get","NoWriteCaching"])",
      R"(["Get","DatabankTempDir"])",
      R"(["Get","RunPath"])",
      R"(["Query","C:\\A.plr","Food"])",
      R"(["Get","DatabankTempDir"])",
      R"(["Get","RunPath"])",
      R"(["Get","DatabankLogOn"])",
      R"(["StartDatabankLog",true])",
      R"(["Get","DatabankLogOn"])",
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> expected = {
      R"({"result":false,"args":["NoCaching"]})",
      R"({"result":null,"args":["NoCaching",true]})",
      R"({"result":true,"args":["NoCaching"]})",
      R"({"result":null,"args":["NoWriteCaching",true]})",
      R"({"result":true,"args":["NoWriteCaching"]})",
      R"({"result":"","args":["DatabankTempDir"]})",
      R"({"result":"","args":["RunPath"]})",
      R"({"result":"","args":["C:\\A.plr","Food"]})",
      // TEMP and VEQ_PROGRAM_DIR are host paths inside the drives folder.
      R"({"result":"C:\\Temp","args":["DatabankTempDir"]})",
      R"({"result":"C:\\Program","args":["RunPath"]})",
      R"({"result":false,"args":["DatabankLogOn"]})",
      R"({"result":null,"args":[true]})",
      R"({"result":true,"args":["DatabankLogOn"]})",
  };
  EXPECT_EQ(Lines(outcome.out), expected);
}

// All lines run in one process, so the log switched on by the first line is still on for the third
// line. The log file is written under C:\\Program.
TEST_F(BatchMode, StateCarriesFromLineToLine) {
  Outcome outcome = Batch({
      R"(["StartDatabankLog",false])",
      R"(["WriteDatabankLog","first line"])",
      R"(["Query","C:\\A.plr","Food"])",
  });
  EXPECT_EQ(Lines(outcome.out).size(), 3u) << outcome.out;
  std::string log = ReadFile("C:\\Program\\Database_IO.log");
  EXPECT_NE(log.find("| first line\r\n"), std::string::npos) << log;
  // The Query ran with the log switched on by the first line.
  EXPECT_NE(log.find(" Query [Food] ==>> DATABANK NOT FOUND!!\r\n"),
            std::string::npos)
      << log;
}

// Input that ends without a line feed still runs its last line, and the answer still ends with
// "\n".
TEST_F(BatchMode, EndOfInputWithoutFinalLineFeedStillRunsTheLastLine) {
  Outcome outcome = Veq({"batch"}, R"(["KeyOfLine","a=b"])");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "{\"result\":\"a\",\"args\":[\"a=b\"]}\n");
}

// Empty input gives no output and status 0.
TEST_F(BatchMode, EmptyInputEndsAtOnce) {
  Outcome outcome = Veq({"batch"}, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
}

}  // namespace
}  // namespace cli_test
