// How texts, numbers, Booleans and records cross batch lines. Texts are byte
// strings; in JSON, byte b is the code point U+00b, so every byte string
// (CR, LF, NUL and 0x80 to 0xFF included) goes both ways unchanged.
#ifndef KORVAN_VEQ_JSON_VALUES_H_
#define KORVAN_VEQ_JSON_VALUES_H_

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "veq/operation_table.h"

namespace veq {

// A batch line that cannot be run as it stands; its message becomes the
// line's {"error": ...}.
class BatchLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The UTF-8 of the code points U+0000 to U+00FF that the bytes stand for.
std::string Latin1ToUtf8(std::string_view bytes);
// The bytes that the code points of a UTF-8 text stand for; throws
// BatchLineError for a code point above U+00FF or for malformed UTF-8.
std::string Utf8ToLatin1(std::string_view utf8);

// A value as its JSON form: a string, a number or true/false.
nlohmann::ordered_json ToJson(const Value& value);
// A result as its JSON form; a record becomes an object of its fields in
// their order, no result becomes null.
nlohmann::ordered_json ToJson(const Result& result);
// The value of `kind` that `json` holds; throws BatchLineError, naming
// `what`, when it holds another kind or a number outside 32 bits.
Value FromJson(const nlohmann::json& json, Kind kind, const std::string& what);

}  // namespace veq

#endif  // KORVAN_VEQ_JSON_VALUES_H_
