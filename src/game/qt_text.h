// The window's edge between the system's Windows-1252 byte texts and Qt's
// strings.
#ifndef KORVAN_GAME_QT_TEXT_H_
#define KORVAN_GAME_QT_TEXT_H_

#include <QString>
#include <string>
#include <string_view>

namespace game {

// Each byte becomes its Windows-1252 character; the five unassigned bytes
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own code.
QString ToQt(std::string_view s);

// The Windows-1252 bytes of a string; a character without one becomes "?".
std::string FromQt(const QString& s);

}  // namespace game

#endif  // KORVAN_GAME_QT_TEXT_H_
