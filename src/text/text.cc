/*
 * Trims, upper-cases and compares Windows-1252 byte texts, reads the leading number of a text and
 * rounds to 32 bits. LeadingNumber hands its text to an anonymous NumberReader, which walks a
 * single position forward. Read gathers the sign, digits, point and exponent into a string that
 * strtod converts, while ReadRadix builds &H and &O values itself. A skipped blank, tab or line
 * feed is dropped rather than copied, so strtod only ever sees a compact number such as "-1.5e3".
 */
#include "text/text.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace text {

std::string_view TrimView(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && s[begin] == ' ') ++begin;
  while (end > begin && s[end - 1] == ' ') --end;
  return s.substr(begin, end - begin);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

namespace {

bool IsPassedOver(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Collects the characters of the number, leaving out the blanks inside it.
class NumberReader {
 public:
  explicit NumberReader(std::string_view s) : s_(s) {}

  double Read() {
    Skip();
    // The '&' test comes before any sign, so "-&H10" takes the decimal path, finds no digit after
    // the sign and reads as 0.
    if (pos_ < s_.size() && s_[pos_] == '&') return ReadRadix();
    std::string digits;
    if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
      digits += s_[pos_++];
      Skip();
    }
    bool any_digit = TakeDigits(digits);
    if (pos_ < s_.size() && s_[pos_] == '.') {
      digits += s_[pos_++];
      Skip();
      any_digit = TakeDigits(digits) || any_digit;
    }
    // A lone sign or point, such as "-" or " . ", returns 0 here, so strtod is never given a
    // string without a digit.
    if (!any_digit) return 0.0;
    if (pos_ < s_.size()) {
      char e = s_[pos_];
      if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        // mark lets an exponent letter with no digits after it be given back: for "12E" or "3e+"
        // the exponent is dropped and 12 and 3 are read.
        std::size_t mark = pos_;
        // strtod knows no D exponent, so E and D are both written as "e": "1D3" reads as 1000.
        std::string exponent = "e";
        ++pos_;
        Skip();
        if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
          exponent += s_[pos_++];
          Skip();
        }
        if (TakeDigits(exponent)) {
          digits += exponent;
        } else {
          pos_ = mark;
        }
      }
    }
    return std::strtod(digits.c_str(), nullptr);
  }

 private:
  void Skip() {
    while (pos_ < s_.size() && IsPassedOver(s_[pos_])) ++pos_;
  }

  bool TakeDigits(std::string& out) {
    bool any = false;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c >= '0' && c <= '9') {
        out += c;
        any = true;
        ++pos_;
      } else if (IsPassedOver(c)) {
        ++pos_;
      } else {
        break;
      }
    }
    return any;
  }

  // Blanks are passed over here too; the value is exact up to 2^53 and
  // grows on past it instead of wrapping.
  double ReadRadix() {
    ++pos_;  // '&'
    Skip();
    if (pos_ >= s_.size()) return 0.0;
    char kind = s_[pos_];
    int base = 0;
    if (kind == 'h' || kind == 'H') base = 16;
    if (kind == 'o' || kind == 'O') base = 8;
    if (base == 0) return 0.0;
    ++pos_;
    double value = 0.0;
    for (; pos_ < s_.size(); ++pos_) {
      char c = s_[pos_];
      if (IsPassedOver(c)) continue;
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      // A character that is not a digit of the base ends the number: "&O78" reads 7 and "&HFFG"
      // reads 255.
      if (digit < 0 || digit >= base) break;
      value = value * base + digit;
    }
    return value;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(UpperCaseByte(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimUpper(std::string_view s) { return UpperCase(Trim(s)); }

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.substr(s.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the text's size, so a prefix longer than s fails to match without a separate
  // length check.
  return s.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

double LeadingNumber(std::string_view s) { return NumberReader(s).Read(); }

std::int32_t RoundToInt32(double value) {
  double rounded = std::nearbyint(value);  // default mode: half to even
  // The negated test also catches NaN, for which both comparisons are false; 2147483647.5 rounds
  // to the even 2147483648 and throws.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    throw std::overflow_error("number out of the 32-bit range");
  }
  return static_cast<std::int32_t>(rounded);
}

std::string Decimal(std::int64_t value) { return std::to_string(value); }

}  // namespace text
