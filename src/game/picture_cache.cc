// Decoding picture files once per file identity, within bounds.
#include "game/picture_cache.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <functional>
#include <utility>

#include "platform/error.h"
#include "text/text.h"

namespace game {

namespace {

// Builds the size text used in refusals; a 2048 by 16 picture gives "2048 x 16 pixels".
std::string Pixels(const QSize& size) {
  return text::Decimal(size.width()) + " x " + text::Decimal(size.height()) +
         " pixels";
}

// Either side alone refuses: 1025 x 1 is too large, while 1024 x 1024 is allowed.
bool TooLarge(const QSize& size) {
  return size.width() > PictureCache::kLargestSide ||
         size.height() > PictureCache::kLargestSide;
}

}  // namespace

// A file that stands there but cannot be a map cell's picture.
class PictureCache::Refused : public platform::Error {
 public:
  using platform::Error::Error;
};

// Starts from the device's hash and folds in inode, size and modification time, each step
// multiplying by 1000003 and xoring. Equal keys hash equally because operator== compares these
// same four fields.
std::size_t PictureCache::KeyHash::operator()(const Key& key) const {
  std::size_t hash = std::hash<std::uint64_t>()(key.device);
  for (std::uint64_t part : {key.inode, static_cast<std::uint64_t>(key.size),
                             static_cast<std::uint64_t>(key.modified_ns)}) {
    hash = hash * 1000003 ^ std::hash<std::uint64_t>()(part);
  }
  return hash;
}

PictureCache::PictureCache(platform::Platform& platform,
                           std::int64_t most_bytes)
    : platform_(platform), most_bytes_(most_bytes) {}

// Outside a look every call is a fresh Stat. Inside one, the first status taken for each path text
// is reused until the outermost Look ends.
platform::FileStatus PictureCache::StatusOf(const std::string& path) {
  if (looks_ == 0) return platform_.Stat(path);
  auto looked = looked_.find(path);
  if (looked == looked_.end()) {
    looked = looked_.emplace(path, platform_.Stat(path)).first;
  }
  return looked->second;
}

const platform::FileStatus* PictureCache::Looked(
    const std::string& path) const {
  if (looks_ == 0) return nullptr;
  auto looked = looked_.find(path);
  return looked == looked_.end() ? nullptr : &looked->second;
}

QPixmap PictureCache::Load(const std::string& path) {
  platform::FileStatus status = StatusOf(path);
  const Key key{status.identity.device, status.identity.inode,
                status.identity.size, status.identity.modified_ns};
  if (status.exists && !status.is_directory) {
    auto found = entries_.find(key);
    if (found != entries_.end()) {
      // splice moves the key to the front without invalidating list iterators, so every entry's
      // `recent` stays valid.
      recent_.splice(recent_.begin(), recent_, found->second.recent);
      // A cached refusal is thrown again with the message from when the file was first met.
      if (!found->second.refusal.empty()) {
        throw Refused(found->second.refusal);
      }
      return found->second.pixmap;
    }
  }
  // Only a regular file is read: a device or a folder could block or mislead.
  if (!status.exists || status.is_directory || status.is_special) {
    throw platform::Error("The picture file " + path + " does not exist");
  }
  Entry entry;
  try {
    // A read failure is a plain platform::Error, not Refused, so it passes through uncached and
    // the file is retried.
    entry.pixmap = Decode(path, status.length);
  } catch (const Refused& refused) {
    // The same file is refused again without being read, until it changes.
    entry.refusal = refused.what();
    Keep(key, std::move(entry));
    throw;
  }
  // Widened to 64 bits before multiplying; a 32 x 32 picture of depth 32 counts 32 * 32 * 32 / 8 =
  // 4096 bytes.
  entry.bytes = static_cast<std::int64_t>(entry.pixmap.width()) *
                entry.pixmap.height() * entry.pixmap.depth() / 8;
  // Taken before Keep moves the entry away; QPixmap is implicitly shared, so this copy shares the
  // pixels.
  QPixmap pixmap = entry.pixmap;
  Keep(key, std::move(entry));
  return pixmap;
}

QPixmap PictureCache::Decode(const std::string& path, std::int64_t length) {
  // The length from the status is checked first, so an oversized file is refused without being
  // read.
  if (length > kLargestFile) {
    throw Refused("The picture file " + path +
                  " is too large to be a picture of a map cell");
  }
  std::string bytes;
  try {
    bytes = platform_.ReadAll(path);
  } catch (const platform::Error& error) {
    throw platform::Error("The picture file " + path + " cannot be read (" +
                          error.what() + ")");
  }
  ++reads_;
  // fromRawData does not copy, so `bytes` must outlive `data`, `buffer` and `reader`, which are
  // all local here.
  QByteArray data = QByteArray::fromRawData(
      bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size in the picture's header is read first; a format that gives none
  // is decoded under an allocation limit that fits the largest picture.
  reader.setAllocationLimit(
      static_cast<int>(std::int64_t{kLargestSide} * kLargestSide * 8 >> 20));
  // An invalid size means the header gave none; the decoded size is then checked after reading.
  QSize size = reader.size();
  std::string too_large = ", more than the " + text::Decimal(kLargestSide) +
                          " x " + text::Decimal(kLargestSide) +
                          " that a picture of a map cell may have";
  if (size.isValid() && TooLarge(size)) {
    throw Refused("The picture file " + path + " is " + Pixels(size) +
                  too_large);
  }
  QImage image = reader.read();
  if (image.isNull()) {
    throw Refused("The picture file " + path + " holds no picture");
  }
  if (TooLarge(image.size())) {
    throw Refused("The picture file " + path + " is " + Pixels(image.size()) +
                  too_large);
  }
  ++decodes_;
  return QPixmap::fromImage(std::move(image));
}

// Replaces any entry under the same key, so `bytes_` and `recent_` stay in step with `entries_`.
void PictureCache::Keep(const Key& key, Entry entry) {
  auto old = entries_.find(key);
  if (old != entries_.end()) {
    bytes_ -= old->second.bytes;
    recent_.erase(old->second.recent);
    entries_.erase(old);
  }
  recent_.push_front(key);
  entry.recent = recent_.begin();
  bytes_ += entry.bytes;
  entries_.emplace(key, std::move(entry));
  // The newest stays, even alone beyond the bound.
  while (recent_.size() > 1 &&
         (bytes_ > most_bytes_ || entries_.size() > kMostFiles)) {
    // The back key is always in entries_, since Keep adds and removes keys in both together.
    auto oldest = entries_.find(recent_.back());
    bytes_ -= oldest->second.bytes;
    entries_.erase(oldest);
    recent_.pop_back();
  }
}

}  // namespace game
