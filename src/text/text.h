// Text helpers shared by all modules. Texts are byte strings in the
// Windows-1252 code page.
#ifndef KORVAN_TEXT_TEXT_H_
#define KORVAN_TEXT_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Removes spaces (only spaces: tabs stay) from both ends.
std::string Trim(std::string_view s);
// The same without a copy: the part of `s` between its blanks.
std::string_view TrimView(std::string_view s);
// Upper case in Windows-1252: a-z, the accented small letters 0xE0-0xFE
// (but 0xF7), and the four small letters at 0x9A, 0x9C, 0x9E and 0xFF.
std::string UpperCase(std::string_view s);
// The same for one byte.
constexpr unsigned char UpperCaseByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A:  // s caron
    case 0x9C:  // oe
    case 0x9E:  // z caron
      return c - 0x10;
    case 0xFF:  // y diaeresis
      return 0x9F;
    default:
      return c;
  }
}
// Trim, then UpperCase: the form in which keys are compared.
std::string TrimUpper(std::string_view s);
bool EndsWith(std::string_view s, std::string_view suffix);
bool StartsWith(std::string_view s, std::string_view prefix);
bool Contains(std::string_view s, std::string_view part);

// The leading-number reading the platform uses for numbers kept as texts:
// blanks, tabs and line feeds are passed over wherever they stand; then an
// optional sign, digits, an optional decimal point with digits and an
// optional exponent (E or D); reading stops at the first character that
// cannot continue the number. "&H" and "&O" prefixes read hexadecimal and
// octal whole numbers. A text without a leading number reads as 0.
double LeadingNumber(std::string_view s);

// Rounds to the nearest whole number, a half to the even neighbour. Throws
// std::overflow_error outside the signed 32-bit range.
std::int32_t RoundToInt32(double value);

// The decimal text of a whole number ("12", "-3").
std::string Decimal(std::int64_t value);

}  // namespace text

#endif  // KORVAN_TEXT_TEXT_H_
