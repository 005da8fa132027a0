// Windows-1252 bytes to Qt strings and back.
#include "game/qt_text.h"

#include "text/names.h"

namespace game {

QString ToQt(std::string_view s) {
  QString out;
  // Each byte yields exactly one UTF-16 unit, so the reservation covers the whole result.
  out.reserve(static_cast<qsizetype>(s.size()));
  for (char c : s) {
    out.append(QChar(static_cast<char16_t>(
        text::Windows1252Character(static_cast<unsigned char>(c)))));
  }
  return out;
}

std::string FromQt(const QString& s) {
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  // Each UTF-16 unit yields one byte, so a character outside the Basic Multilingual Plane gives
  // two bytes.
  for (QChar c : s) {
    std::optional<unsigned char> byte = text::Windows1252Byte(c.unicode());
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

}  // namespace game
