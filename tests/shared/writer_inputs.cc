// What the writers of the shared-disk tests write.
#include "writer_inputs.h"

#include <gtest/gtest.h>

namespace shared_test {

std::string Call(const std::string& operation, const std::string& databank,
                 const std::vector<std::string>& texts,
                 const std::string& number) {
  std::string line =
      "[" + cli_test::JsonText(operation) + "," + cli_test::JsonText(databank);
  for (const std::string& text : texts) line += "," + cli_test::JsonText(text);
  if (!number.empty()) line += "," + number;
  return line + "]\n";
}

// A writer by Set and RemoveEntry: new keys (appends), values of the same
// length (in place), longer values (rewrites), removals.
std::string SetterInput(const std::string& tag, const std::string& databank) {
  constexpr int kKeys = 40;
  std::string input;
  auto key = [&](int k) { return tag + " Key " + std::to_string(k); };
  for (int k = 0; k < kKeys; ++k) {
    input += Call("Set", databank, {key(k), "v" + std::to_string(100 + k)});
  }
  for (int k = 0; k < kKeys; ++k) {
    input += Call("Set", databank, {key(k), "w" + std::to_string(100 + k)});
  }
  for (int k = 0; k < kKeys; ++k) {
    input +=
        Call("Set", databank,
             {key(k), "a longer value of " + tag + "." + std::to_string(k)});
  }
  for (int k = 0; k < kKeys; k += 8) {
    input += Call("RemoveEntry", databank, {key(k)});
  }
  return input;
}

// A writer by the record operations: appended serials, removals by value
// and by number, serials set by number, and a list removed whole.
std::string RecordsInput(const std::string& tag, const std::string& databank) {
  std::string input;
  const std::string items = tag + "Item";
  for (int i = 1; i <= 30; ++i) {
    input +=
        Call("AppendSerial", databank, {items, "item " + std::to_string(i)});
  }
  for (int i = 3; i <= 30; i += 4) {
    input +=
        Call("RemoveSerial", databank, {items, "item " + std::to_string(i)});
  }
  input += Call("RemoveSerialNumber", databank, {items}, "5");
  for (int n = 1; n <= 6; ++n) {
    input +=
        Call("SimpleAddSerial", databank,
             {tag + "Slot", "slot " + std::to_string(n)}, std::to_string(n));
  }
  for (int i = 1; i <= 5; ++i) {
    input += Call("AppendSerial", databank, {tag + "Gone", "gone"});
  }
  input += Call("RemoveAllSerials", databank, {tag + "Gone"});
  return input;
}

// The lines of `lines` whose key begins with `tag`, in their order.
std::vector<std::string> LinesOf(const std::vector<std::string>& lines,
                                 const std::string& tag) {
  std::vector<std::string> own;
  for (const std::string& line : lines) {
    if (line.rfind(tag, 0) == 0) own.push_back(line);
  }
  return own;
}

void ExpectNoErrors(const cli_test::Outcome& outcome, const std::string& who) {
  EXPECT_EQ(outcome.status, 0) << who << ": " << outcome.err;
  for (const std::string& line : cli_test::Lines(outcome.out)) {
    EXPECT_EQ(line.find("\"error\""), std::string::npos) << who << ": " << line;
  }
}

}  // namespace shared_test
