/*
 * Reads name bytes as UTF-8 when the whole name is well-formed UTF-8 and as Windows-1252
 * otherwise, and compares names without regard to case. DecodeUtf8 and IsUtf8 decide which reading
 * applies, and NameCharacters, HostName and TextName convert according to that choice. TextName
 * turns UTF-8 back into Windows-1252 bytes only when every character has such a byte and those
 * bytes cannot themselves be read as UTF-8, so both forms yield the same characters. FoldedName
 * upper-cases each character through the sorted range table, which lets NamesMatch equate names
 * held in either reading.
 */
#include "text/names.h"

#include <algorithm>

#include "text/upper_case_table.h"

namespace text {

namespace {

// The characters of the bytes 0x80 to 0x9F; the others are their own code.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The length of the well-formed UTF-8 character at `pos` and the character
// itself; 0 when the bytes there are not one.
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& out) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(s[i]);
  };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  // Leads 0xC0 and 0xC1 are left out because they could only start over-long forms, and leads from
  // 0xF5 up would exceed 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    out = lead & 0x1F;
    // least is the smallest code point that needs this many bytes; anything decoded below it is an
    // over-long form.
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    out = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    out = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the string is not a character.
  if (pos + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    out = (out << 6) | (next & 0x3F);
  }
  // For example, E0 80 80 decodes to 0, which is below 0x800, and ED A0 80 decodes to 0xD800, a
  // surrogate; both are rejected.
  if (out < least || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) {
    return 0;
  }
  return length;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

}  // namespace

char32_t Windows1252Character(unsigned char byte) {
  // Bytes 0x80 to 0x9F go through the table; every other byte, including 0xA0 to 0xFF, is its own
  // character number.
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::optional<unsigned char> Windows1252Byte(char32_t character) {
  // This is the inverse mapping: characters outside both direct spans are searched for among the
  // 32 table entries, and no match means the character has no byte.
  if (character < 0x80 || (character >= 0xA0 && character < 0x100)) {
    return static_cast<unsigned char>(character);
  }
  for (unsigned char n = 0; n < 32; ++n) {
    if (kHighControls[n] == character)
      return static_cast<unsigned char>(0x80 + n);
  }
  return std::nullopt;
}

bool IsUtf8(std::string_view bytes) {
  char32_t character;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = DecodeUtf8(bytes, pos, character);
    // One malformed position makes the whole string fail.
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string NameCharacters(std::string_view name) {
  std::u32string characters;
  characters.reserve(name.size());
  // The choice covers the whole name: a single bad sequence makes every byte, even valid
  // multi-byte runs, read as Windows-1252.
  if (IsUtf8(name)) {
    char32_t character;
    for (std::size_t pos = 0; pos < name.size();) {
      // DecodeUtf8 cannot return 0 here, because IsUtf8 has already checked every position.
      pos += DecodeUtf8(name, pos, character);
      characters += character;
    }
  } else {
    for (char c : name) {
      characters += Windows1252Character(static_cast<unsigned char>(c));
    }
  }
  return characters;
}

std::string HostName(std::string_view name) {
  // Names that are already UTF-8 pass through unchanged; others become UTF-8 with two or three
  // bytes per high byte.
  if (IsUtf8(name)) return std::string(name);
  std::string out;
  out.reserve(name.size() * 2);
  for (char c : name) {
    AppendUtf8(Windows1252Character(static_cast<unsigned char>(c)), out);
  }
  return out;
}

std::string TextName(std::string_view host_name) {
  // ASCII reads the same either way, and non-UTF-8 input is already in Windows-1252 form.
  if (IsAscii(host_name) || !IsUtf8(host_name)) return std::string(host_name);
  std::string bytes;
  bytes.reserve(host_name.size());
  for (char32_t character : NameCharacters(host_name)) {
    std::optional<unsigned char> byte = Windows1252Byte(character);
    // Any character without a Windows-1252 byte keeps the UTF-8 name.
    if (!byte) return std::string(host_name);
    bytes += static_cast<char>(*byte);
  }
  // Bytes that read as UTF-8 would stand for other characters.
  if (IsUtf8(bytes)) return std::string(host_name);
  return bytes;
}

char32_t UpperCaseCharacter(char32_t character) {
  if (character < 0x80) {
    return character >= 'a' && character <= 'z' ? character - 0x20 : character;
  }
  const UpperCaseRange* end = kUpperCaseRanges + kUpperCaseRangeCount;
  // upper_bound finds the first range that starts after the character, so the range before it is
  // the only candidate; this requires the table to be sorted by first.
  const UpperCaseRange* range = std::upper_bound(
      kUpperCaseRanges, end, character,
      [](char32_t c, const UpperCaseRange& r) { return c < r.first; });
  if (range == kUpperCaseRanges) return character;
  --range;
  // A range covers every stride-th character from first to last; with first 10, last 20 and stride
  // 2, 14 is covered and 15 is not.
  if (character > range->last ||
      (character - range->first) % static_cast<char32_t>(range->stride) != 0) {
    return character;
  }
  // delta may be negative, hence the signed addition.
  return static_cast<char32_t>(static_cast<std::int64_t>(character) +
                               range->delta);
}

std::u32string FoldedName(std::string_view name) {
  // Each name is decoded by its own reading, so a UTF-8 and a Windows-1252 spelling of the same
  // characters fold alike.
  std::u32string characters = NameCharacters(name);
  for (char32_t& character : characters) {
    character = UpperCaseCharacter(character);
  }
  return characters;
}

bool NamesMatch(std::string_view a, std::string_view b) {
  // Byte-equal names return without decoding.
  if (a == b) return true;
  return FoldedName(a) == FoldedName(b);
}

}  // namespace text
