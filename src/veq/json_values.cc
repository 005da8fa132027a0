// Texts, numbers, Booleans and records in and out of JSON.
#include "veq/json_values.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace veq {
namespace {

// Formats at least four upper-case hex digits: 0x100 gives "U+0100" and 0x1F600 gives "U+1F600".
// Even the largest 32-bit value, at ten characters with its NUL, fits in the buffer.
std::string CodePointName(std::uint32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", code_point);
  return name;
}

}  // namespace

// Each byte b is the code point U+00b. Below 0x80 it is copied as is, otherwise it becomes two
// bytes: 0xE9 gives 0xC3 (0xC0|3) then 0xA9 (0x80|0x29). The output is at most twice the input
// size.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's top bits give the sequence length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3,
    // 11110xxx 4. A continuation byte, or 0xF8 and above, gives 0 and is rejected.
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // Also rejects a sequence cut off by the end of the text.
    if (length == 0 || i + length > utf8.size()) {
      throw BatchLineError("malformed UTF-8 in a text");
    }
    // 0x7F >> length masks the payload bits of the lead: length 2 keeps 0x1F, 3 keeps 0x0F and 4
    // keeps 0x07.
    std::uint32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next >> 6) != 0x2) throw BatchLineError("malformed UTF-8 in a text");
      code_point = (code_point << 6) | (next & 0x3F);
    }
    // Only the decoded value is checked: "\xC3\xA9" gives 0xE9 and becomes one byte, while
    // "\xC4\x80" gives 0x100 and throws.
    if (code_point > 0xFF) {
      throw BatchLineError("a text holds the character " +
                           CodePointName(code_point) +
                           "; texts hold only U+0000 to U+00FF, one per byte");
    }
    bytes += static_cast<char>(code_point);
    i += length;
  }
  return bytes;
}

nlohmann::ordered_json ToJson(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return Latin1ToUtf8(*text);
  }
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  // A Value is only a text, a number or a Boolean, so after the first two checks std::get<bool>
  // cannot throw.
  return std::get<bool>(value);
}

nlohmann::ordered_json ToJson(const Result& result) {
  if (std::holds_alternative<std::monostate>(result)) return nullptr;
  if (const auto* text = std::get_if<std::string>(&result)) {
    return Latin1ToUtf8(*text);
  }
  if (const auto* number = std::get_if<std::int64_t>(&result)) return *number;
  if (const auto* boolean = std::get_if<bool>(&result)) return *boolean;
  // ordered_json keeps insertion order, so the object's fields follow the Record's order.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [name, text] : std::get<Record>(result).fields) {
    object[name] = Latin1ToUtf8(text);
  }
  return object;
}

Value FromJson(const nlohmann::json& json, Kind kind, const std::string& what) {
  switch (kind) {
    case Kind::kText:
      if (!json.is_string()) throw BatchLineError(what + " must be a string");
      return Utf8ToLatin1(json.get_ref<const std::string&>());
    case Kind::kNumber: {
      // Numbers are carried as int64 but kept in the signed 32-bit range, so Arguments::Number
      // narrows them without loss.
      constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
      constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
      // nlohmann marks non-negative integers as unsigned, so they are checked here. For example,
      // 2147483648 fails both tests and reaches the throw, as does 1.5 or 1.0.
      if (json.is_number_unsigned() && json.get<std::uint64_t>() <= kMax) {
        return json.get<std::int64_t>();
      }
      // Negative integers arrive as signed: -5 passes, while -2147483649 is below kMin and throws.
      if (json.is_number_integer() && !json.is_number_unsigned() &&
          json.get<std::int64_t>() >= kMin &&
          json.get<std::int64_t>() <= kMax) {
        return json.get<std::int64_t>();
      }
      throw BatchLineError(what + " must be a whole number from " +
                           std::to_string(kMin) + " to " +
                           std::to_string(kMax));
    }
    case Kind::kBoolean:
      if (!json.is_boolean())
        throw BatchLineError(what + " must be true or false");
      return json.get<bool>();
  }
  // Reached only for a kind outside the three enumerators.
  throw BatchLineError(what + " has an unknown kind");
}

}  // namespace veq
