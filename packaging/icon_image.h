// The program's icon drawn from a pixel-art tile of the demo.
#ifndef KORVAN_PACKAGING_ICON_IMAGE_H_
#define KORVAN_PACKAGING_ICON_IMAGE_H_

#include <QImage>

#include "demo/bitmap.h"

namespace packaging {

// `tile` as a `size` x `size` icon. The tile's background, the pixels of its
// top-left pixel's colour that reach the edge through their own colour,
// becomes transparent, so a round figure stays round on any panel. Sizes
// that are whole multiples of the tile keep every pixel sharp; others are
// drawn at the next whole multiple and scaled down smoothly.
QImage IconImage(const demo::Picture& tile, int size);

}  // namespace packaging

#endif  // KORVAN_PACKAGING_ICON_IMAGE_H_
