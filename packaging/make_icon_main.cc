// make-icon: draws the program's icon from a pixel-art tile of the demo at
// build time, one PNG for each size, laid out as the hicolor icon theme
// wants them: OUT/<size>x<size>/apps/NAME.png.
//
//   make-icon TILE.txt OUT NAME SIZE...
#include <QDir>
#include <QString>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "demo/bitmap.h"
#include "packaging/icon_image.h"

namespace {

constexpr char kUsage[] = "usage: make-icon TILE.txt OUT NAME SIZE...\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Size(const std::string& text) {
  char* end = nullptr;
  long size = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || size < 1 || size > 1024) {
    throw std::runtime_error("\"" + text + "\" is not an icon size");
  }
  return static_cast<int>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const std::string tile_path = argv[1];
    demo::Picture tile = demo::DrawTile(ReadFile(tile_path), tile_path);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int n = 4; n < argc; ++n) {
      int size = Size(argv[n]);
      QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
      QString file = folder + "/" + name + ".png";
      if (!QDir().mkpath(folder) ||
          !packaging::IconImage(tile, size).save(file, "PNG")) {
        throw std::runtime_error("cannot write " + file.toStdString());
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "make-icon: " << error.what() << "\n";
    return 1;
  }
}
