// 24-bit bitmaps of the demo's pixel art, written without any library.
#ifndef KORVAN_DEMO_BITMAP_H_
#define KORVAN_DEMO_BITMAP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top
};

// The picture a tile source draws: each character's legend is its colour as
// six hex digits. Throws std::runtime_error naming `name` when malformed.
Picture DrawTile(std::string_view source, const std::string& name);

// The bytes of a Windows bitmap file (BITMAPINFOHEADER, 24 bits a pixel,
// rows bottom-up, each padded to four bytes).
std::string EncodeBitmap(const Picture& picture);

}  // namespace demo

#endif  // KORVAN_DEMO_BITMAP_H_
