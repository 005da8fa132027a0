// Text helpers of the game client: lower case, numbers read from databank
// values and the decimal texts written back.
#ifndef KORVAN_GAME_GAME_TEXT_H_
#define KORVAN_GAME_GAME_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace game {

// Lower case in Windows-1252, the counterpart of text::UpperCase.
std::string LowerCase(std::string_view s);

// The number a whole text holds, blanks around it allowed: an optional sign,
// digits, an optional decimal point with digits and an optional exponent.
// nullopt for the empty text and for a text with anything else in it
// ("5 moves", "five"): such a value is "not a number".
std::optional<double> NumberOf(std::string_view s);

// The leading number of a text ("12 apples" gives 12, "none" gives 0), as
// positions and move counts are read. Throws platform::Error naming `what`
// when the number is too large to count with.
double LeadingCount(std::string_view s, std::string_view what);

// A number as databanks hold it: "4", "-1", no sign for positive values and
// no decimal point for whole numbers; "2.5" for a fraction.
std::string NumberText(double value);

// True when a land type or means of travel, trimmed of blanks and followed by
// `extension`, can be a file's path below the databank folder: names parted
// by "\\" or "/", none of them empty or made of dots only ("." and ".." would
// lead out of the folder), none holding ":" (a drive or a stream) or a
// control character, none longer than 255 bytes with the extension on the
// last ("File name too long"). Such a name is put in a path as it stands.
bool CanNameAFile(std::string_view name, std::string_view extension);

}  // namespace game

#endif  // KORVAN_GAME_GAME_TEXT_H_
