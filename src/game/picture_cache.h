// Decoded pictures of the map, each file decoded once and reused while the
// file is unchanged.
#ifndef KORVAN_GAME_PICTURE_CACHE_H_
#define KORVAN_GAME_PICTURE_CACHE_H_

#include <QPixmap>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "platform/platform.h"

namespace game {

class PictureCache {
 public:
  // Files larger than this are not pictures of a map cell.
  static constexpr std::int64_t kLargestFile = 16 << 20;
  // Distinct picture files kept; a world uses a few dozen.
  static constexpr std::size_t kMostPictures = 512;

  // `platform` must outlive the cache.
  explicit PictureCache(platform::Platform& platform);

  // The picture in the file at the Windows-form `path`, in any format Qt
  // reads (bitmaps among them). A file whose identity (FileStatus) is the one
  // seen when it was decoded is not read again. Throws platform::Error, in
  // words for the player, when no regular file stands there, it is too
  // large, it cannot be read, or it holds no picture.
  const QPixmap& Load(const std::string& path);

  // How many files were read and decoded so far (for tests and benches).
  std::size_t decodes() const { return decodes_; }

 private:
  struct Entry {
    platform::FileIdentity identity;
    QPixmap pixmap;
  };

  platform::Platform& platform_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t decodes_ = 0;
};

}  // namespace game

#endif  // KORVAN_GAME_PICTURE_CACHE_H_
