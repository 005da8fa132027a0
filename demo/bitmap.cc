// Tile sources drawn into pictures, and pictures written as bitmap files.
#include "demo/bitmap.h"

#include <map>
#include <stdexcept>

#include "demo/legend_text.h"

namespace demo {

namespace {

// Checks for exactly six hex digits before std::stoul, so stoul never sees a sign, a "0x" prefix
// or trailing text; "1a2B3c" gives 0x1A2B3C, and "fff" throws with the source's name.
std::uint32_t Colour(const std::string& hex, const std::string& name) {
  if (hex.size() != 6 ||
      hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw std::runtime_error(name + ": \"" + hex +
                             "\" is not a colour of six hex digits");
  }
  return static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
}

// Appends the low `bytes` bytes of `value`, lowest first, as the bitmap format needs; 54 with four
// bytes gives 0x36 0x00 0x00 0x00.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int n = 0; n < bytes; ++n) {
    out += static_cast<char>((value >> (8 * n)) & 0xFF);
  }
}

}  // namespace

Picture DrawTile(std::string_view source, const std::string& name) {
  LegendText text = ParseLegendText(source, name);
  std::map<char, std::uint32_t> colours;
  // Every legend entry is turned into a colour, so a bad hex string throws even when no row uses
  // its character.
  for (const auto& [c, hex] : text.legend) colours[c] = Colour(hex, name);
  Picture picture;
  picture.height = static_cast<int>(text.rows.size());
  // ParseLegendText guarantees at least one row and rows of equal length, so front() exists and
  // the first row gives the width of every row.
  picture.width = static_cast<int>(text.rows.front().size());
  for (const std::string& row : text.rows) {
    // at() cannot miss, because the parser rejects any row character that has no legend line.
    for (char c : row) picture.pixels.push_back(colours.at(c));
  }
  return picture;
}

std::string EncodeBitmap(const Picture& picture) {
  // Each row's three bytes a pixel, rounded up to a multiple of four; width 5 gives 15 bytes, then
  // (15 + 3) / 4 * 4 = 16, one byte of padding.
  const std::uint32_t row_bytes = (picture.width * 3 + 3) / 4 * 4;
  const std::uint32_t data_bytes = row_bytes * picture.height;
  // The 14-byte file header plus the 40-byte info header; the pixel data starts right after them.
  const std::uint32_t header_bytes = 14 + 40;
  std::string out;
  out.reserve(header_bytes + data_bytes);
  out += "BM";
  PutLittleEndian(out, header_bytes + data_bytes, 4);
  PutLittleEndian(out, 0, 4);  // reserved
  PutLittleEndian(out, header_bytes, 4);
  PutLittleEndian(out, 40, 4);  // BITMAPINFOHEADER
  PutLittleEndian(out, picture.width, 4);
  PutLittleEndian(out, picture.height, 4);  // positive: bottom-up
  PutLittleEndian(out, 1, 2);               // planes
  PutLittleEndian(out, 24, 2);              // bits a pixel
  PutLittleEndian(out, 0, 4);               // no compression
  PutLittleEndian(out, data_bytes, 4);
  PutLittleEndian(out, 2835, 4);  // 72 dots an inch
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  // A positive height means the file's first row is the bottom one, so the top-down picture is
  // walked from its last row.
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t rgb = picture.pixels[y * picture.width + x];
      PutLittleEndian(out, rgb & 0xFF, 1);          // blue
      PutLittleEndian(out, (rgb >> 8) & 0xFF, 1);   // green
      PutLittleEndian(out, (rgb >> 16) & 0xFF, 1);  // red
    }
    // Pads the row to row_bytes with zeros; with width 5 that is one byte.
    out.append(row_bytes - picture.width * 3, '\0');
  }
  return out;
}

}  // namespace demo
