// Tile to icon: a transparent background, then scaling.
#include "packaging/icon_image.h"

#include <algorithm>
#include <vector>

namespace packaging {
namespace {

// Clears the pixels of the top-left colour that the edge reaches through
// that colour (four-neighbour flood fill from every edge pixel).
void ClearBackground(QImage& image) {
  // Only pixels exactly equal to the top-left colour, and joined to some edge through that colour,
  // are cleared; a same-coloured area enclosed by other colours keeps its colour.
  const QRgb background = image.pixel(0, 0);
  const int width = image.width();
  const int height = image.height();
  // A stack of points to visit, seeded with every edge pixel; corners are pushed twice, and the
  // second visit skips them once cleared.
  std::vector<QPoint> open;
  for (int x = 0; x < width; ++x) {
    open.emplace_back(x, 0);
    open.emplace_back(x, height - 1);
  }
  for (int y = 0; y < height; ++y) {
    open.emplace_back(0, y);
    open.emplace_back(width - 1, y);
  }
  while (!open.empty()) {
    QPoint p = open.back();
    open.pop_back();
    if (p.x() < 0 || p.y() < 0 || p.x() >= width || p.y() >= height) continue;
    if (image.pixel(p) != background) continue;
    // A cleared pixel is transparent and IconImage makes every pixel opaque, so a cleared pixel
    // never matches background again and is not revisited, which lets the loop end.
    image.setPixel(p, qRgba(0, 0, 0, 0));
    open.emplace_back(p.x() + 1, p.y());
    open.emplace_back(p.x() - 1, p.y());
    open.emplace_back(p.x(), p.y() + 1);
    open.emplace_back(p.x(), p.y() - 1);
  }
}

}  // namespace

QImage IconImage(const demo::Picture& tile, int size) {
  QImage image(tile.width, tile.height, QImage::Format_ARGB32);
  for (int y = 0; y < tile.height; ++y) {
    for (int x = 0; x < tile.width; ++x) {
      // Opaque alpha is forced onto each tile pixel, read row by row.
      image.setPixel(x, y, 0xFF000000u | tile.pixels[y * tile.width + x]);
    }
  }
  ClearBackground(image);
  const int side = std::max(tile.width, tile.height);
  // Rounds up: for a 16-pixel tile, size 48 gives factor 3 and is drawn exactly, and size 40 gives
  // (40 + 15) / 16 = 3, drawn at 48 and scaled down.
  const int factor = (size + side - 1) / side;  // the next whole multiple
  QImage sharp = image.scaled(tile.width * factor, tile.height * factor,
                              Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (sharp.width() == size && sharp.height() == size) return sharp;
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  // A 16x8 tile at size 32 is drawn 32x16, fits as 32x16 and is centred at y offset (32 - 16) / 2
  // = 8, leaving transparent bands above and below.
  QImage scaled =
      sharp.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  for (int y = 0; y < scaled.height(); ++y) {
    for (int x = 0; x < scaled.width(); ++x) {
      icon.setPixel(x + (size - scaled.width()) / 2,
                    y + (size - scaled.height()) / 2, scaled.pixel(x, y));
    }
  }
  return icon;
}

}  // namespace packaging
