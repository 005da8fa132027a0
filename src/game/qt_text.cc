// Windows-1252 bytes to Qt strings and back.
#include "game/qt_text.h"

namespace game {

namespace {

// Characters of the bytes 0x80 to 0x9F.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString ToQt(std::string_view s) {
  QString out;
  out.reserve(static_cast<qsizetype>(s.size()));
  for (char c : s) {
    auto byte = static_cast<unsigned char>(c);
    out.append(byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80])
                                           : QChar(byte));
  }
  return out;
}

std::string FromQt(const QString& s) {
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  for (QChar c : s) {
    char16_t code = c.unicode();
    if (code < 0x80 || (code >= 0xA0 && code < 0x100)) {
      out += static_cast<char>(code);
      continue;
    }
    char byte = '?';
    for (int n = 0; n < 32; ++n) {
      if (kHighControls[n] == code) byte = static_cast<char>(0x80 + n);
    }
    out += byte;
  }
  return out;
}

}  // namespace game
