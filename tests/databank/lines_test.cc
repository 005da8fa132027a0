// How lines split into key and value, how bytes split into lines, and the
// number after the letters of a text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "databank/parsed_file.h"
#include "databank/store.h"

namespace databank_test {
namespace {

using databank::Store;

struct LineCase {
  std::string line;
  std::string key;
  std::string value;
};

TEST(LinesTest, KeyAndValueAreTrimmedOfBlanksOnly) {
  const LineCase cases[] = {
      {"World X = 12", "World X", "12"},
      {"World X=12", "World X", "12"},
      {"a=b=c", "a", "b=c"},
      {"  Food=   ", "Food", ""},
      {"\tKey =\tv ", "\tKey", "\tv"},
      {"K\xE9y=\xFF\x80", "K\xE9y", "\xFF\x80"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Store::KeyOfLine(c.line), c.key) << c.line;
    EXPECT_EQ(Store::ValueOfLine(c.line), c.value) << c.line;
  }
  EXPECT_EQ(Store::ValueOfLine("  no equals here "), "no equals here");
}

TEST(LinesTest, NumberAfterLetters) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"", 0},         {"Slot7", 7},    {"Item12", 12},
      {"Item 12", 12}, {"Pos-3", -3},   {"Letters", 0},
      {"x2.5", 2},     {"x3.5", 4},     {"a1e3", 1000},
      {"Pos 1 2", 12}, {"\xE9\x35", 5}, {"Reg&H1F", 31},
      {"Reg&O17", 15}, {"Reg&Z", 0},    {"Item-", 0},
      {"[7", 7},  // "[" lies above "A" and counts as a letter
  };
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(Store::NumberAfterLetters(text), number) << text;
  }
  EXPECT_THROW(Store::NumberAfterLetters("Big99999999999"),
               std::overflow_error);
  EXPECT_THROW(Store::NumberAfterLetters("Hex&HFFFFFFFF"), std::overflow_error);
}

struct SplitCase {
  std::string bytes;
  std::vector<std::pair<std::int64_t, std::string>> lines;  // begin, text
};

TEST(LinesTest, LinesKeepTheirRealBytePositions) {
  const SplitCase cases[] = {
      {"", {}},
      {"A=1\r\nB=2\r\n", {{1, "A=1"}, {6, "B=2"}}},
      {"A=1\nB=2\n", {{1, "A=1"}, {5, "B=2"}}},
      {"A=1\nB=2\r\nC=3", {{1, "A=1"}, {5, "B=2"}, {10, "C=3"}}},
      {"A=1\r", {{1, "A=1"}}},
      {"A\rB=1\r\n", {{1, "A\rB=1"}}},
      {"\r\n\n\r\n", {{1, ""}, {3, ""}, {4, ""}}},
      {std::string("N\0L=\0\r\nx", 8),
       {{1, std::string("N\0L=\0", 5)}, {8, "x"}}},
  };
  for (const SplitCase& c : cases) {
    auto lines = databank::SplitDatabankLines(c.bytes);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].begin, c.lines[i].first) << c.bytes;
      EXPECT_EQ(lines[i].text, c.lines[i].second) << c.bytes;
    }
  }
}

TEST(LinesTest, ParsedCopyFindsTheFirstLineOfAKeyCaseBlind) {
  auto file = databank::ParseDatabank(
      "plain\r\n world x = 1\r\nWORLD X=2\r\n=nokey\r\n", {});
  const databank::ParsedLine* line = file->FindKey("WORLD X");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text, " world x = 1");
  EXPECT_EQ(line->begin, 8);
  EXPECT_EQ(line->equals, 10u);
  EXPECT_EQ(file->FindKey("PLAIN"), nullptr);
  ASSERT_NE(file->FindKey(""), nullptr);
  EXPECT_EQ(file->FindKey("")->text, "=nokey");
}

}  // namespace
}  // namespace databank_test
