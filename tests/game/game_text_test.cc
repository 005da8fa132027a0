// Lower case, number reading and writing, and the rule for names that can
// be file names.
#include "game/game_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/error.h"

namespace game {
namespace {

// LowerCase works byte by byte: ASCII capitals are lowered and other ASCII bytes, such as the
// space, are kept as they are.
TEST(GameTextTest, LowerCaseFollowsWindows1252) {
  EXPECT_EQ(LowerCase("Forest HILL"), "forest hill");
  // High bytes are lowered too, but not every one: the third byte is expected back unchanged.
  EXPECT_EQ(LowerCase("\xC0\xC9\xD7\xDE"), "\xE0\xE9\xD7\xFE");
  EXPECT_EQ(LowerCase("\x8A\x8C\x8E\x9F"), "\x9A\x9C\x9E\xFF");
}

// NumberOf gives a number only when the whole text, apart from spaces around it, is one number; a
// sign alone, a dot alone, an exponent without digits and a value too large for a double ("1e999")
// all give no number.
TEST(GameTextTest, NumberOfAcceptsOnlyAWholeTextNumber) {
  struct Case {
    const char* text;
    std::optional<double> number;
  };
  const Case cases[] = {
      {"5", 5},
      {" 5 ", 5},
      {"-2", -2},
      {"+3", 3},
      {"2.5", 2.5},
      {".5", 0.5},
      {"1e2", 100},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"5 moves", std::nullopt},
      {"five", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"--1", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberOf(c.text), c.number) << "text: \"" << c.text << "\"";
  }
}

// LeadingCount reads only the number at the start of the text and gives 0 when there is none; a
// leading number too large to be a count throws platform::Error.
TEST(GameTextTest, LeadingCountReadsTheLeadingNumber) {
  EXPECT_EQ(LeadingCount("12 apples", "x"), 12);
  EXPECT_EQ(LeadingCount("none", "x"), 0);
  EXPECT_EQ(LeadingCount("", "x"), 0);
  EXPECT_EQ(LeadingCount("-3", "x"), -3);
  EXPECT_THROW(LeadingCount("1e300", "x"), platform::Error);
}

// NumberText writes no exponent and no trailing ".0", so a whole value such as 123456789012 comes
// out in full, and negative zero comes out as "0".
TEST(GameTextTest, NumberTextWritesPlainDecimals) {
  EXPECT_EQ(NumberText(4), "4");
  EXPECT_EQ(NumberText(-1), "-1");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-0.0), "0");
  EXPECT_EQ(NumberText(2.5), "2.5");
  EXPECT_EQ(NumberText(123456789012), "123456789012");
}

// The length limit counts the extension: 251 'x' plus ".lnd" is 255 characters and passes, one
// more fails, while a folder part gets no extension and may itself be 255 characters. Empty or
// dot-only parts, parent steps, names from a root or with a drive, doubled or trailing separators
// and control characters are all refused.
TEST(GameTextTest, ANameThatCannotBeAFileNameNamesNoDatabank) {
  struct Case {
    std::string name;
    bool usable;
  };
  const std::string long_name(251, 'x');  // 255 characters with ".lnd"
  const Case cases[] = {
      {"Hill", true},
      {" Hill ", true},
      {"Snowy peak", true},
      {"a..b", true},
      {"Sub\\Hill", true},  // a land databank in a subfolder
      {"Sub/Hill", true},
      {"Deep\\Sub\\Hill", true},
      {long_name, true},
      {"Sub\\" + long_name, true},
      {long_name + "x", false},          // "File name too long"
      {long_name + "xxxx\\Hill", true},  // a folder's name has no extension
      {long_name + "xxxxx\\Hill", false},
      {std::string(300, 'x'), false},
      {"", false},
      {"  ", false},
      {".", false},
      {"..", false},
      {"...", false},
      {" .. ", false},
      {"..\\Secret", false},
      {"../Secret", false},
      {"Sub\\..\\..\\Secret", false},
      {"Sub\\.\\Hill", false},
      {"\\Hill", false},  // from the drive's root
      {"Hill\\", false},
      {"Sub\\\\Hill", false},
      {"C:Hill", false},
      {"C:\\Korvan\\Hill", false},
      {"Sub\\C:", false},
      {std::string("Hi\tll"), false},
      {std::string("Hi\0ll", 5), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanNameAFile(c.name, ".lnd"), c.usable)
        << "name: \"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace game
