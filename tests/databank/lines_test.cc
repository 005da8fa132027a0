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

// A raw line together with the key and the value expected from it.
struct LineCase {
  std::string line;
  std::string key;
  std::string value;
};

TEST(LinesTest, KeyAndValueAreTrimmedOfBlanksOnly) {
  // Only spaces are trimmed; a tab stays, so "\tKey =\tv " gives "\tKey" and "\tv". The first "="
  // splits the line, so "a=b=c" has the value "b=c". Bytes above 0x7F pass through unchanged.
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
  // Without an "=", the value is the whole line trimmed of blanks.
  EXPECT_EQ(Store::ValueOfLine("  no equals here "), "no equals here");
}

TEST(LinesTest, NumberAfterLetters) {
  // Leading letters are skipped and blanks among the digits are ignored, so "Pos 1 2" gives 12.
  // Halves round to even: "x2.5" gives 2 and "x3.5" gives 4. An exponent applies, so "a1e3" gives
  // 1000. &H reads hex and &O octal, and a byte above 0x7F counts among the letters. No digits
  // gives 0.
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
  // Results beyond the 32-bit range throw. This holds for hex too: &HFFFFFFFF is not folded into a
  // negative number.
  EXPECT_THROW(Store::NumberAfterLetters("Big99999999999"),
               std::overflow_error);
  EXPECT_THROW(Store::NumberAfterLetters("Hex&HFFFFFFFF"), std::overflow_error);
}

// The input bytes, and each expected line as its one-based byte offset and its text.
struct SplitCase {
  std::string bytes;
  std::vector<std::pair<std::int64_t, std::string>> lines;  // begin, text
};

// Splits `bytes` fed in chunks of `chunk` bytes (0: in one piece); the
// lines' texts go to `texts`.
std::vector<databank::ScannedLine> Split(const std::string& bytes,
                                         std::size_t chunk,
                                         std::vector<std::string>& texts) {
  std::vector<databank::ScannedLine> lines;
  // The visitor returns true so the scan goes on. Each text is copied out before the stored line's
  // view is cleared.
  databank::LineSplitter splitter([&](const databank::ScannedLine& line) {
    texts.emplace_back(line.text);
    lines.push_back(line);
    lines.back().text = {};  // valid only during the visit: see `texts`
    return true;
  });
  // A chunk one byte longer than the input makes the loop feed once. Empty input feeds nothing,
  // and only Finish runs.
  if (chunk == 0) chunk = bytes.size() + 1;
  for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
    splitter.Feed(std::string_view(bytes).substr(pos, chunk));
  }
  // Finish delivers a last line that has no terminator, such as "C=3".
  splitter.Finish();
  return lines;
}

TEST(LinesTest, LinesKeepTheirRealBytePositionsWhereverTheChunksEnd) {
  // Offsets count from 1. A bare LF ends a line as CR LF does. A CR inside a line stays in its
  // text, so "A\r\rB\r\r\n" yields "A\r\rB\r": only the CR right before the LF is dropped. A CR at
  // the very end of the input closes the line. NUL bytes are kept.
  const SplitCase cases[] = {
      {"", {}},
      {"A=1\r\nB=2\r\n", {{1, "A=1"}, {6, "B=2"}}},
      {"A=1\nB=2\n", {{1, "A=1"}, {5, "B=2"}}},
      {"A=1\nB=2\r\nC=3", {{1, "A=1"}, {5, "B=2"}, {10, "C=3"}}},
      {"A=1\r", {{1, "A=1"}}},
      {"A\rB=1\r\n", {{1, "A\rB=1"}}},
      {"A\r\rB\r\r\n", {{1, "A\r\rB\r"}}},
      {"\r\n\n\r\n", {{1, ""}, {3, ""}, {4, ""}}},
      {"a\r\n\r", {{1, "a"}, {4, ""}}},
      {std::string("N\0L=\0\r\nx", 8),
       {{1, std::string("N\0L=\0", 5)}, {8, "x"}}},
  };
  for (const SplitCase& c : cases) {
    // Every chunk size from one byte to the whole input is tried, so a chunk boundary falls at
    // every position, including between a CR and its LF.
    for (std::size_t chunk = 0; chunk <= c.bytes.size(); ++chunk) {
      std::vector<std::string> texts;
      std::vector<databank::ScannedLine> lines = Split(c.bytes, chunk, texts);
      ASSERT_EQ(lines.size(), c.lines.size()) << c.bytes << " by " << chunk;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].begin, c.lines[i].first)
            << c.bytes << " by " << chunk;
        EXPECT_EQ(lines[i].number, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(texts[i], c.lines[i].second) << c.bytes << " by " << chunk;
        // The length counts the line's text without its terminator.
        EXPECT_EQ(lines[i].length,
                  static_cast<std::int64_t>(c.lines[i].second.size()));
      }
    }
  }
}

TEST(LinesTest, FlagsDescribeTheWholeLineWhereverTheChunksEnd) {
  // equals is the one-based position of the first "=" (0 when there is none). blank means the line
  // holds only spaces. value_blank means what follows "=" is empty or blank; it is also true for a
  // line without "=".
  struct FlagCase {
    std::string line;
    std::int64_t equals;
    bool blank;
    bool value_blank;
    bool kept_by_rewrite;
  };
  // The cases show what a rewrite keeps: a line with a non-blank key and a non-blank value, or a
  // non-blank line without "=". It drops blank lines, blank values and a blank key (" =x"). A tab
  // is not a blank, so "\t=" differs from "  " only in its blank flag.
  const FlagCase cases[] = {
      {"Food=5", 5, false, false, true},    {"Food=  ", 5, false, true, false},
      {"  ", 0, true, true, false},         {"", 0, true, true, false},
      {" =x", 2, false, false, false},      {"a=b=", 2, false, false, true},
      {"plain text", 0, false, true, true}, {"\t=", 2, false, true, false},
  };
  for (const FlagCase& c : cases) {
    const std::string bytes = c.line + "\r\n";
    for (std::size_t chunk = 0; chunk <= bytes.size(); ++chunk) {
      std::vector<std::string> texts;
      std::vector<databank::ScannedLine> lines = Split(bytes, chunk, texts);
      ASSERT_EQ(lines.size(), 1u) << c.line;
      EXPECT_EQ(lines[0].equals, c.equals) << c.line << " by " << chunk;
      EXPECT_EQ(lines[0].blank, c.blank) << c.line << " by " << chunk;
      EXPECT_EQ(lines[0].value_blank, c.value_blank)
          << c.line << " by " << chunk;
      EXPECT_EQ(databank::KeptByRewrite(lines[0]), c.kept_by_rewrite)
          << c.line << " by " << chunk;
    }
  }
}

TEST(LinesTest, ALineLongerThanAScanKeepsItsFlagsAndItsStart) {
  // The value runs kMaxLineText spaces past "Big=" and ends in "x". The stored text is cut, but
  // the flags still see that trailing "x".
  std::string line = "Big=" + std::string(databank::kMaxLineText, ' ') + "x";
  std::vector<std::string> texts;
  std::vector<databank::ScannedLine> lines =
      Split(line + "\r\nNext=1\r\n", 1 << 20, texts);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].truncated);
  EXPECT_EQ(lines[0].length, static_cast<std::int64_t>(line.size()));
  EXPECT_EQ(texts[0].size(), static_cast<std::size_t>(databank::kMaxLineText));
  EXPECT_EQ(lines[0].equals, 4);
  EXPECT_EQ(texts[0].substr(0, 3), "Big");
  EXPECT_FALSE(lines[0].value_blank);
  // The first line fills offsets 1 to L, and its CR and LF take L+1 and L+2, so the next line
  // begins at L+3.
  EXPECT_EQ(lines[1].begin, static_cast<std::int64_t>(line.size()) + 3);
  EXPECT_EQ(texts[1], "Next=1");
}

TEST(LinesTest, ParsedCopyFindsTheFirstLineOfAKeyCaseBlind) {
  auto file = databank::ParsedFile::FromBytes(
      "plain\r\n world x = 1\r\nWORLD X=2\r\n=nokey\r\n\r\n", {});
  // Keys match case-blind and trimmed. The first line holding the key wins over the later "WORLD
  // X=2".
  const databank::CopiedLine* line = file->FindKey("WORLD X");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(file->Text(*line), " world x = 1");
  // Asked again, right after the line before the second one was found.
  EXPECT_EQ(file->FindKey("world x"), line);
  // "plain\r\n" takes 7 bytes, so the second line begins at 8. Its "=" is the tenth byte of "
  // world x = 1", which puts equals at 10.
  EXPECT_EQ(line->begin, 8);
  EXPECT_EQ(line->number, 2);
  EXPECT_EQ(line->equals, 10u);
  EXPECT_EQ(file->FindKey("PLAIN"), nullptr);
  // A line starting with "=" has an empty key, and the key "" finds it.
  ASSERT_NE(file->FindKey(""), nullptr);
  EXPECT_EQ(file->Text(*file->FindKey("")), "=nokey");
  // All five lines are counted, including "plain" and the empty last line that makes
  // last_line_empty true.
  EXPECT_EQ(file->line_count(), 5);
  EXPECT_TRUE(file->last_line_empty());
  // Only entry lines are kept.
  EXPECT_EQ(file->entries().size(), 3u);
}

TEST(LinesTest, ParsedCopyIndexFindsEveryKeyOfALargeFile) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    // Line i+1 holds the key "<i>Land", so every key is unique until the duplicate below.
    bytes += std::to_string(i) + "Land=" + std::to_string(i % 7) + "\r\n";
  }
  bytes += "0land=duplicate\r\n";
  auto file = databank::ParsedFile::FromBytes(bytes, {});
  for (int i = 0; i < 5000; ++i) {
    const databank::CopiedLine* line =
        file->FindKey(std::to_string(i) + "LAND");
    ASSERT_NE(line, nullptr) << i;
    EXPECT_EQ(line->number, i + 1);
  }
  EXPECT_EQ(file->FindKey("5000LAND"), nullptr);
  // Asked in the order of the file, the line that follows the last one
  // found is taken first, unless an earlier line holds its key.
  ASSERT_NE(file->FindKey("4999LAND"), nullptr);
  const databank::CopiedLine* first = file->FindKey("0LAND");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->number, 1);
  const databank::CopiedLine* next = file->FindKey("1LAND");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->number, 2);
}

}  // namespace
}  // namespace databank_test
