// The databank record operations through veq: serial lists kept across
// separate processes, record results and by-reference arguments.
#include <string>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

using RecordOperations = VeqMachine;

constexpr char kBag[] = "C:\\Bag";

// The five appends number Rope to Flint as Item1 to Item5, so the next free serial is 6. After
// "lamp" is removed, the expected order Rope, Flint, Map, Bread shows that the last entry, Flint,
// moves into the gap as Item2, rather than the later entries shifting down, and that 5 is free
// again.
TEST_F(RecordOperations, RemovingSerialTwoOfFiveLeavesADenseListOfFour) {
  for (const char* value : {"Rope", "Lamp", "Map", "Bread", "Flint"}) {
    Outcome append = Veq({"append-serial", kBag, "Item", value});
    ASSERT_EQ(append.status, 0) << append.err;
  }
  EXPECT_EQ(Veq({"next-free-serial", kBag, "Item"}).out, "6\n");

  // The value is given as "lamp" in lower case and still matches "Lamp"; remove-serial prints
  // nothing on success.
  Outcome remove = Veq({"remove-serial", kBag, "Item", "lamp"});
  ASSERT_EQ(remove.status, 0) << remove.err;
  EXPECT_EQ(remove.out, "");

  EXPECT_EQ(Veq({"next-free-serial", kBag, "Item"}).out, "5\n");
  const char* expected[] = {"Rope", "Flint", "Map", "Bread"};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(Veq({"query", kBag, "Item" + std::to_string(n)}).out,
              std::string(expected[n - 1]) + "\n");
  }
  EXPECT_EQ(Veq({"query", kBag, "Item5"}).out, "\n");
  // The lookup matches regardless of case, and it reports Flint's new serial, 2, not its old 5.
  EXPECT_EQ(Veq({"find-serial-number", kBag, "Item", "flint"}).out, "2\n");
}

TEST_F(RecordOperations, QueryByLineNumberPrintsKeyAndValue) {
  WriteFile(kBag, "a=1\r\nno entry\r\n World X = 12 \r\n");
  EXPECT_EQ(Veq({"query-by-line-number", kBag, "3"}).out, "World X\n12\n");
  EXPECT_EQ(Veq({"query-by-line-number", kBag, "2"}).out, "\n\n");
  EXPECT_EQ(Veq({"number-of-lines", kBag}).out, "3\n");
}

TEST_F(RecordOperations, BatchShowsRecordsAndTheChangedDirectory) {
  // Because C:\Banks\1 exists, FreeDatabankName answers C:\Banks\2, and the echoed argument shows
  // the folder with a trailing backslash added.
  WriteFile("C:\\Banks\\1", "");
  Outcome outcome = Batch({
      R"(["AppendSerial","C:\\Bag","Item","Rope"])",
      R"(["QueryByLineNumber","C:\\Bag",1])",
      R"(["FreeDatabankName","C:\\Banks"])",
      R"(["RemoveAllSerials","C:\\Bag","item"])",
      R"(["NumberOfLines","C:\\Bag"])",
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 5u) << outcome.out;
  EXPECT_EQ(lines[0], R"({"result":null,"args":["C:\\Bag","Item","Rope"]})");
  // A record result comes back as a JSON object with Key and Value members, not as text.
  EXPECT_EQ(
      lines[1],
      R"({"result":{"Key":"Item1","Value":"Rope"},"args":["C:\\Bag",1]})");
  EXPECT_EQ(lines[2], R"({"result":"C:\\Banks\\2","args":["C:\\Banks\\"]})");
  // RemoveAllSerials is given "item" in lower case and still removes Item1, which leaves the file
  // empty, so NumberOfLines answers 0.
  EXPECT_EQ(lines[3], R"({"result":null,"args":["C:\\Bag","item"]})");
  EXPECT_EQ(lines[4], R"({"result":0,"args":["C:\\Bag"]})");
  EXPECT_EQ(ReadFile(kBag), "");
}

TEST_F(RecordOperations, CreateAndDeleteADatabank) {
  ASSERT_EQ(Veq({"create-databank", kBag}).status, 0);
  // The created databank holds the key INTERNAL FLAG with the value EXISTS!, and delete-databank
  // removes the file itself.
  EXPECT_EQ(Veq({"query", kBag, "INTERNAL FLAG"}).out, "EXISTS!\n");
  ASSERT_EQ(Veq({"delete-databank", kBag}).status, 0);
  EXPECT_FALSE(FileExists(kBag));
}

}  // namespace
}  // namespace cli_test
