// How names' characters travel between texts and host file names, and how
// they match without regard to case: character by character, never byte by
// byte.
#include "text/names.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace {

// The UTF-8 form of one Windows-1252 byte.
std::string Utf8Of(unsigned char byte) {
  std::string out;
  text::AppendUtf8(text::Windows1252Character(byte), out);
  return out;
}

TEST(NamesTest, EveryWindows1252LetterMatchesItsUpperCaseInBothEncodings) {
  int pairs = 0;
  for (int small = 0x61; small <= 0xFF; ++small) {
    const auto lower = static_cast<unsigned char>(small);
    const unsigned char upper = text::UpperCaseByte(lower);
    if (upper == lower) continue;
    ++pairs;
    const std::string in_1252 = std::string("x") + char(lower) + ".plr";
    const std::string up_1252 = std::string("X") + char(upper) + ".PLR";
    const std::string in_utf8 = "x" + Utf8Of(lower) + ".plr";
    const std::string up_utf8 = "X" + Utf8Of(upper) + ".PLR";
    for (const std::string& a : {in_1252, in_utf8}) {
      for (const std::string& b : {up_1252, up_utf8}) {
        EXPECT_TRUE(text::NamesMatch(a, b)) << std::hex << small;
      }
    }
  }
  // a-z, 0xE0-0xFE but 0xF7, and s caron, oe, z caron, y diaeresis.
  EXPECT_EQ(pairs, 26 + 30 + 4);
}

TEST(NamesTest, MatchesPerCharacterAndNeverPerByte) {
  struct Case {
    const char* a;
    const char* b;
    bool match;
  };
  const Case cases[] = {
      {"\xC3\xB6", "\xC3\x96", true},              // ö Ö
      {"\xD1\x8F", "\xD0\xAF", true},              // я Я
      {"\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF",         // š œ ž ÿ
       "\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", true},  // Š Œ Ž Ÿ
      {"\x9A\x9C\x9E\xFF", "\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", true},
      {"\xF6", "\xC3\x96", true},               // ö in 1252, Ö
      {"\xD0\x9A", "\xD0\x8A", false},          // К Њ
      {"\xE4\xB8\x8A", "\xE4\xB8\x9A", false},  // 上 业
      {"\xD0\x8C", "\xD0\x9C", false},          // Ќ М
      {"\xC3\x9F", "SS", false},                // ß is its own
      {"ann.plr", "ANN.PLR", true},
      {"ann.plr", "ann.pl", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::NamesMatch(c.a, c.b), c.match) << c.a << " " << c.b;
    EXPECT_EQ(text::NamesMatch(c.b, c.a), c.match) << c.b << " " << c.a;
  }
}

TEST(NamesTest, HostNamesAreUtf8AndComeBackAsTextsThatNameThemAgain) {
  struct Case {
    const char* text;       // as a Windows program or a terminal gives it
    const char* host;       // the host's name
    const char* text_back;  // what the platform's texts get back
  };
  const Case cases[] = {
      {"Ann.plr", "Ann.plr", "Ann.plr"},
      {"Bj\xF6rn.plr", "Bj\xC3\xB6rn.plr", "Bj\xF6rn.plr"},
      {"Bj\xC3\xB6rn.plr", "Bj\xC3\xB6rn.plr", "Bj\xF6rn.plr"},
      {"\xC6r\xF8.lnd", "\xC3\x86r\xC3\xB8.lnd", "\xC6r\xF8.lnd"},
      {"\x80\x8A\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\xB8", "\x80\x8A\x9F"},
      // Characters without a Windows-1252 byte keep the host's bytes.
      {"\xD0\xAF.db", "\xD0\xAF.db", "\xD0\xAF.db"},
      // The bytes of "Ã¶" in Windows-1252 would read as "ö" in UTF-8.
      {"\xC3\x83\xC2\xB6", "\xC3\x83\xC2\xB6", "\xC3\x83\xC2\xB6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::HostName(c.text), c.host) << c.text;
    EXPECT_EQ(text::TextName(c.host), c.text_back) << c.host;
    EXPECT_EQ(text::HostName(text::TextName(c.host)), c.host) << c.host;
  }
  // A host name that is not UTF-8 (written by another program in its own
  // code page) is read as Windows-1252 and given to the texts as it is.
  EXPECT_EQ(text::TextName("Sp\xE9l"), "Sp\xE9l");
  EXPECT_EQ(text::NameCharacters("Sp\xE9l"), U"Sp\u00E9l");
}

TEST(NamesTest, TellsWellFormedUtf8) {
  EXPECT_TRUE(text::IsUtf8("plain \xC3\xB6 \xE4\xB8\x8A \xF0\x9F\x98\x80"));
  for (const char* bad : {"\xF6", "\xC0\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xE4\xB8", "\x80"}) {
    EXPECT_FALSE(text::IsUtf8(bad)) << bad;
  }
}

TEST(NamesTest, UpperCaseOfCharactersOutsideAsciiAndWindows1252) {
  EXPECT_EQ(text::UpperCaseCharacter(U'\u044F'), U'\u042F');  // я
  EXPECT_EQ(text::UpperCaseCharacter(U'\u03C9'), U'\u03A9');  // ω
  EXPECT_EQ(text::UpperCaseCharacter(U'\u0105'), U'\u0104');  // ą, stride 2
  EXPECT_EQ(text::UpperCaseCharacter(U'\u0104'), U'\u0104');
  EXPECT_EQ(text::UpperCaseCharacter(U'\u00DF'), U'\u00DF');  // ß
  EXPECT_EQ(text::UpperCaseCharacter(U'\u4E0A'), U'\u4E0A');  // 上
  EXPECT_EQ(text::UpperCaseCharacter(U'\U0001F600'), U'\U0001F600');
}

}  // namespace
