// Decoding picture files once per file identity.
#include "game/picture_cache.h"

#include <QByteArray>
#include <QImage>

#include "platform/error.h"

namespace game {

PictureCache::PictureCache(platform::Platform& platform)
    : platform_(platform) {}

const QPixmap& PictureCache::Load(const std::string& path) {
  platform::FileStatus status = platform_.Stat(path);
  auto found = entries_.find(path);
  if (status.exists && found != entries_.end() &&
      found->second.identity == status.identity) {
    return found->second.pixmap;
  }
  // Only a regular file is read: a device or a folder could block or mislead.
  if (!status.exists || status.is_directory || !platform_.ListedName(path)) {
    throw platform::Error("The picture file " + path + " does not exist");
  }
  if (status.length > kLargestFile) {
    throw platform::Error("The picture file " + path +
                          " is too large to be a picture of a map cell");
  }
  std::string bytes;
  try {
    bytes = platform_.ReadAll(path);
  } catch (const platform::Error& error) {
    throw platform::Error("The picture file " + path + " cannot be read (" +
                          error.what() + ")");
  }
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<int>(bytes.size()))) {
    throw platform::Error("The picture file " + path + " holds no picture");
  }
  ++decodes_;
  if (entries_.size() >= kMostPictures) entries_.clear();
  Entry& entry = entries_[path];
  entry.identity = status.identity;
  entry.pixmap = QPixmap::fromImage(image);
  return entry.pixmap;
}

}  // namespace game
