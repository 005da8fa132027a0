// Lower case, number reading and writing, and the plain-name rule.
#include "game/game_text.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/error.h"

namespace game {
namespace {

TEST(GameTextTest, LowerCaseFollowsWindows1252) {
  EXPECT_EQ(LowerCase("Forest HILL"), "forest hill");
  EXPECT_EQ(LowerCase("\xC0\xC9\xD7\xDE"), "\xE0\xE9\xD7\xFE");
  EXPECT_EQ(LowerCase("\x8A\x8C\x8E\x9F"), "\x9A\x9C\x9E\xFF");
}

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

TEST(GameTextTest, LeadingCountReadsTheLeadingNumber) {
  EXPECT_EQ(LeadingCount("12 apples", "x"), 12);
  EXPECT_EQ(LeadingCount("none", "x"), 0);
  EXPECT_EQ(LeadingCount("", "x"), 0);
  EXPECT_EQ(LeadingCount("-3", "x"), -3);
  EXPECT_THROW(LeadingCount("1e300", "x"), platform::Error);
}

TEST(GameTextTest, NumberTextWritesPlainDecimals) {
  EXPECT_EQ(NumberText(4), "4");
  EXPECT_EQ(NumberText(-1), "-1");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-0.0), "0");
  EXPECT_EQ(NumberText(2.5), "2.5");
  EXPECT_EQ(NumberText(123456789012), "123456789012");
}

TEST(GameTextTest, OnlyPlainNamesNameADatabank) {
  struct Case {
    const char* name;
    bool plain;
  };
  const Case cases[] = {
      {"Hill", true},
      {" Hill ", true},
      {"Snowy peak", true},
      {"a..b", true},
      {"", false},
      {"  ", false},
      {"..", false},
      {" .. ", false},
      {"..\\Secret", false},
      {"Art\\Hill", false},
      {"Art/Hill", false},
      {"C:Hill", false},
      {"C:\\Korvan\\Hill", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainName(c.name), c.plain) << "name: \"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace game
