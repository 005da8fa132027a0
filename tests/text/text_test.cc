// The shared text helpers: trimming, upper case, leading numbers, rounding.
#include "text/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// Trim removes only spaces: the tabs in "\tx\t" survive, an all-space string becomes empty, and
// TrimUpper trims before upper-casing.
TEST(TrimTest, RemovesSpacesOnlyFromBothEnds) {
  EXPECT_EQ(text::Trim("  World X  "), "World X");
  EXPECT_EQ(text::Trim("\tx\t"), "\tx\t");
  EXPECT_EQ(text::Trim("    "), "");
  EXPECT_EQ(text::Trim(""), "");
  EXPECT_EQ(text::TrimUpper(" world x "), "WORLD X");
}

// Each pair holds an input and its expected upper case, so letters change while other bytes in the
// same string stay as they are.
TEST(UpperCaseTest, CoversAsciiAndWindows1252Letters) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc xyz 09 {}", "ABC XYZ 09 {}"},
      {"\xE0\xE9\xF6\xFE", "\xC0\xC9\xD6\xDE"},  // a grave .. thorn
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},  // s caron, oe, z caron, y
      {"\xF7\xDF\xB5\xAA", "\xF7\xDF\xB5\xAA"},  // division, sharp s, micro
      {"\xC0\x8A\x9F", "\xC0\x8A\x9F"},          // already upper
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(text::UpperCase(in), out) << in;
}

TEST(PrefixTest, StartsEndsContains) {
  EXPECT_TRUE(text::StartsWith("Korvan World", "Korvan"));
  EXPECT_FALSE(text::StartsWith("Kor", "Korvan"));
  EXPECT_TRUE(text::EndsWith("GAME.EXE", ".EXE"));
  EXPECT_FALSE(text::EndsWith("EXE", ".EXE"));
  EXPECT_TRUE(text::Contains("a=b", "="));
  EXPECT_FALSE(text::Contains("ab", "="));
}

// Blanks anywhere are skipped ("  1 2 3" gives 123). Reading stops at the first character that
// cannot continue the number ("3-4" gives 3). An incomplete exponent is dropped ("1e+" gives 1),
// and D marks an exponent too. &H and &O read hexadecimal and octal digits. No digits at all gives
// 0.
TEST(LeadingNumberTest, ReadsTheNumberAtTheStart) {
  const std::pair<const char*, double> cases[] = {
      {"12", 12},     {"12abc", 12},   {"  1 2 3", 123}, {"\t\n7", 7},
      {"-3", -3},     {"- 3", -3},     {"+4", 4},        {"3.5", 3.5},
      {"1 . 5", 1.5}, {".5", 0.5},     {"5.", 5},        {"1,5", 1},
      {"1e3", 1000},  {"1.5E+2", 150}, {"2D2", 200},     {"1e-2", 0.01},
      {"1 e 2", 100}, {"1e", 1},       {"1ex", 1},       {"1e+", 1},
      {"3-4", 3},     {"", 0},         {"abc", 0},       {"-", 0},
      {".", 0},       {"- .", 0},      {"&H1F", 31},     {"&hff", 255},
      {"&O17", 15},   {"&o8", 0},      {"&H 1 F", 31},   {"&H1G", 1},
      {"&H", 0},      {"&X1", 0},      {"&", 0},         {"x12", 0},
  };
  for (const auto& [in, out] : cases) {
    // The input is quoted in the failure message so that leading blanks and the empty string stay
    // visible.
    EXPECT_DOUBLE_EQ(text::LeadingNumber(in), out) << '"' << in << '"';
  }
}

// Eighteen F digits make 72 bits, more than a 64-bit integer holds, so the result must build up in
// floating point.
TEST(LeadingNumberTest, LongRadixNumbersDoNotWrap) {
  EXPECT_DOUBLE_EQ(text::LeadingNumber("&HFFFFFFFFFFFFFFFFFF"),
                   4722366482869645213696.0);  // 2^72
}

// A half goes to the even neighbour: 2.5 gives 2 and -3.5 gives -4. Values at the very edges of
// int32 still round into range.
TEST(RoundToInt32Test, RoundsHalfToEven) {
  const std::pair<double, std::int32_t> cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-2.5, -2},
      {-3.5, -4},
      {2.4, 2},
      {2.6, 3},
      {-0.4, 0},
      {12, 12},
      {2147483647.4, 2147483647},
      {-2147483648.5, -2147483648},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(text::RoundToInt32(in), out) << in;
}

// 2147483647.5 rounds to the even 2147483648, one past the int32 maximum, so it throws like
// infinity and NaN do.
TEST(RoundToInt32Test, OverflowsOutsideTheRange) {
  for (double value : {2147483647.5, 2147483648.0, -2147483649.0, 1e300,
                       std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(text::RoundToInt32(value), std::overflow_error) << value;
  }
}

TEST(DecimalTest, WritesWholeNumbers) {
  EXPECT_EQ(text::Decimal(12), "12");
  EXPECT_EQ(text::Decimal(-3), "-3");
  EXPECT_EQ(text::Decimal(0), "0");
}

}  // namespace
