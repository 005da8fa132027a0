// The forms veq's commands take that no hosted operation reaches yet:
// kebab-case names, word parsing, Boolean and record output, JSON numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "veq/json_values.h"
#include "veq/operation_table.h"
#include "veq/single.h"

namespace veq {
namespace {

// A break comes only where a capital follows a small letter or a digit, so a run of capitals stays
// together. "GetLocalID" keeps "ID" whole, "IOReady" has no break at all, and "Item2Go" breaks
// after the digit.
TEST(KebabCase, SplitsBeforeCapitalsThatFollowSmallLettersOrDigits) {
  struct Case {
    const char* name;
    const char* kebab;
  } cases[] = {
      {"GetLocalID", "get-local-id"},
      {"QueryByLineNumber", "query-by-line-number"},
      {"NumberAfterLetters", "number-after-letters"},
      {"Set", "set"},
      {"Item2Go", "item2-go"},
      {"IOReady", "ioready"},
  };
  for (const Case& c : cases) EXPECT_EQ(KebabCase(c.name), c.kebab) << c.name;
}

// Find accepts the exact PascalCase name or its kebab form, but no other casing. A second Add of
// the same name throws std::logic_error. Variables are found only by their exact name.
TEST(OperationTable, FindsByEitherNameAndRefusesDoubles) {
  OperationTable table;
  table.Add({"m", "GetLocalID", {}, "t", nullptr});
  ASSERT_NE(table.Find("GetLocalID"), nullptr);
  EXPECT_EQ(table.Find("get-local-id"), table.Find("GetLocalID"));
  EXPECT_EQ(table.Find("getlocalid"), nullptr);
  EXPECT_THROW(table.Add({"m", "GetLocalID", {}, "", nullptr}),
               std::logic_error);
  table.AddVariable({"m", "NoCaching", Kind::kBoolean, nullptr, nullptr});
  EXPECT_NE(table.FindVariable("NoCaching"), nullptr);
  EXPECT_EQ(table.FindVariable("nocaching"), nullptr);
}

// A number takes an optional sign and decimal digits, with no blanks, hex or exponent, and it must
// fit in 32 bits: -2147483648 is taken but 2147483648 is refused. Booleans must be exactly
// lower-case "true" or "false". Text is taken as it stands, blanks and CR included.
TEST(ParseWord, NumbersAreDecimalWithin32BitsAndBooleansTrueOrFalse) {
  EXPECT_EQ(ParseWord("12", Kind::kNumber), Value(std::int64_t{12}));
  EXPECT_EQ(ParseWord("-3", Kind::kNumber), Value(std::int64_t{-3}));
  EXPECT_EQ(ParseWord("+7", Kind::kNumber), Value(std::int64_t{7}));
  EXPECT_EQ(ParseWord("-2147483648", Kind::kNumber),
            Value(std::int64_t{-2147483648LL}));
  for (const char* bad :
       {"", "+", "-", "+-1", "1.5", "12a", " 1", "0x10", "2147483648", "1e3"}) {
    EXPECT_FALSE(ParseWord(bad, Kind::kNumber)) << bad;
  }
  EXPECT_EQ(ParseWord("true", Kind::kBoolean), Value(true));
  EXPECT_EQ(ParseWord("false", Kind::kBoolean), Value(false));
  for (const char* bad : {"True", "FALSE", "1", "yes", ""}) {
    EXPECT_FALSE(ParseWord(bad, Kind::kBoolean)) << bad;
  }
  EXPECT_EQ(ParseWord(" a\r", Kind::kText), Value(std::string(" a\r")));
}

// No result prints nothing, and text prints with a line feed added. Booleans print as "True" and
// "False". A record prints only its field values, one per line, and not its field names.
TEST(WriteResult, EachKindHasItsPrintedForm) {
  auto printed = [](const Result& result) {
    std::ostringstream out;
    WriteResult(result, out);
    return out.str();
  };
  EXPECT_EQ(printed(std::monostate()), "");
  EXPECT_EQ(printed(std::string("a\r\xE9")), "a\r\xE9\n");
  EXPECT_EQ(printed(std::string()), "\n");
  EXPECT_EQ(printed(std::int64_t{-12}), "-12\n");
  EXPECT_EQ(printed(true), "True\n");
  EXPECT_EQ(printed(false), "False\n");
  EXPECT_EQ(printed(Record{{{"Key", "World X"}, {"Value", "12"}}}),
            "World X\n12\n");
}

// A record becomes a JSON object with its fields in order. The Latin-1 byte 0xE9 becomes the UTF-8
// pair C3 A9.
TEST(Json, RecordsAreObjectsOfTheirFieldsInOrder) {
  Result record = Record{{{"Source", "\xE9"}, {"Text", "hi"}}};
  EXPECT_EQ(ToJson(record).dump(), "{\"Source\":\"\xC3\xA9\",\"Text\":\"hi\"}");
  EXPECT_EQ(ToJson(Result(true)).dump(), "true");
  EXPECT_EQ(ToJson(Result(std::int64_t{5})).dump(), "5");
  EXPECT_EQ(ToJson(Result()).dump(), "null");
}

// A JSON number must be whole and must fit in signed 32 bits. An unsigned 2147483647 is accepted,
// and one past either end is refused. A float, a string, a boolean or null throws BatchLineError.
TEST(Json, NumbersMustBeWholeAndWithin32Bits) {
  using nlohmann::json;
  EXPECT_EQ(FromJson(json(5), Kind::kNumber, "n"), Value(std::int64_t{5}));
  EXPECT_EQ(FromJson(json(-2147483648LL), Kind::kNumber, "n"),
            Value(std::int64_t{-2147483648LL}));
  EXPECT_EQ(FromJson(json(2147483647u), Kind::kNumber, "n"),
            Value(std::int64_t{2147483647}));
  for (const json& bad : {json(2147483648LL), json(-2147483649LL), json(1.5),
                          json("5"), json(true), json(nullptr)}) {
    EXPECT_THROW(FromJson(bad, Kind::kNumber, "n"), BatchLineError) << bad;
  }
}

// Each byte b maps to code point b, so all 256 bytes make the round trip. UTF-8 that decodes above
// 0xFF, or that is cut off after its lead byte, throws BatchLineError.
TEST(Json, TextsAreLatin1CodePoints) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
  EXPECT_EQ(Latin1ToUtf8("\xFF"), "\xC3\xBF");
  EXPECT_THROW(Utf8ToLatin1("\xC4\x80"), BatchLineError);      // U+0100
  EXPECT_THROW(Utf8ToLatin1("\xE2\x82\xAC"), BatchLineError);  // U+20AC
  EXPECT_THROW(Utf8ToLatin1("\xC3"), BatchLineError);
}

}  // namespace
}  // namespace veq
