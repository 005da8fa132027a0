// Lower case, number reading and writing, and the game's rule for names that
// can be file names.
#include "game/game_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/error.h"
#include "text/text.h"

namespace game {

namespace {

// Each byte is mapped on its own: 'A' (0x41) gives 'a' (0x61), bytes 0xC0 to 0xDE other than 0xD7
// move up by 0x20, and any byte not named here comes back unchanged.
unsigned char LowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x8A:  // S caron
    case 0x8C:  // OE
    case 0x8E:  // Z caron
      return c + 0x10;
    case 0x9F:  // Y diaeresis
      return 0xFF;
    default:
      return c;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Passes over the digits from `pos`; true when there was at least one.
bool SkipDigits(std::string_view s, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  return pos > start;
}

}  // namespace

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
  }
  return out;
}

// The shape is checked by hand before from_chars, since from_chars would also take "inf" or "nan"
// and stop early on "5 moves". For example, " 2.5 " trims to "2.5", passes the scan and gives 2.5,
// while "1e" fails at the exponent.
std::optional<double> NumberOf(std::string_view s) {
  std::string trimmed = text::Trim(s);
  std::string_view t = trimmed;
  std::size_t pos = 0;
  if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) ++pos;
  bool digits = SkipDigits(t, pos);
  if (pos < t.size() && t[pos] == '.') {
    ++pos;
    // A point needs digits on one side at least: ".5" and "5." pass, "." alone does not.
    digits = SkipDigits(t, pos) || digits;
  }
  if (!digits) return std::nullopt;
  if (pos < t.size() && (t[pos] == 'e' || t[pos] == 'E')) {
    ++pos;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) ++pos;
    if (!SkipDigits(t, pos)) return std::nullopt;
  }
  if (pos != t.size()) return std::nullopt;
  std::string_view number = t;
  // from_chars takes no leading '+', so the sign the scan allowed is dropped here: "+4" reads as
  // 4.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), value);
  // A value such as "1e999" fails here as out of range, so a returned number is always finite.
  if (error != std::errc() || end != number.data() + number.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

double LeadingCount(std::string_view s, std::string_view what) {
  double value = text::LeadingNumber(s);
  // The 1e15 bound keeps counts where a double holds every whole number exactly, so adding a step
  // of 1 is never lost.
  if (!std::isfinite(value) || std::fabs(value) > 1e15) {
    throw platform::Error(std::string(what) + " holds \"" + std::string(s) +
                          "\", a number too large to count with.");
  }
  return value;
}

std::string NumberText(double value) {
  // Whole numbers below 1e15 go through int64 so that no ".0" or exponent appears: 4.0 gives "4";
  // other values take 15 significant digits, so 2.5 gives "2.5".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return text::Decimal(static_cast<std::int64_t>(value));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

bool CanNameAFile(std::string_view name, std::string_view extension) {
  constexpr std::size_t kLongestName = 255;  // bytes, as hosts allow
  std::string trimmed = text::Trim(name);
  std::string_view rest = trimmed;
  while (true) {
    std::size_t end = rest.find_first_of("\\/");
    bool last = end == std::string_view::npos;
    std::string_view part = rest.substr(0, end);
    // An empty part ("a//b", a leading or trailing separator, or a blank name) or one of dots only
    // fails the whole name.
    if (part.find_first_not_of('.') == std::string_view::npos) return false;
    // Only the last part is measured with the extension: "Hills/Green" with ".lnd" checks "Hills"
    // alone, then "Green" plus four bytes.
    if (part.size() + (last ? extension.size() : 0) > kLongestName) {
      return false;
    }
    for (char c : part) {
      if (c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    if (last) return true;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace game
