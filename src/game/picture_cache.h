// Decoded pictures of the map. A picture file is known by its identity on
// the disk, not by the text of its path, so the many spellings of one path
// share one decoding; its size is read before it is decoded, and the decoded
// pixels kept are bounded.
#ifndef KORVAN_GAME_PICTURE_CACHE_H_
#define KORVAN_GAME_PICTURE_CACHE_H_

#include <QPixmap>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/platform.h"

namespace game {

class PictureCache {
 public:
  // Files larger than this are not pictures of a map cell.
  static constexpr std::int64_t kLargestFile = 16 << 20;
  // Pixels a side beyond which a picture is not decoded. A cell is 32 x 32
  // and shows its picture at the picture's own size, so a larger picture
  // is no tile, and decoding it could take gigabytes.
  static constexpr int kLargestSide = 1024;
  // Decoded bytes kept by default: sixteen pictures of the largest size, or
  // thousands of tiles.
  static constexpr std::int64_t kMostBytes = 64 << 20;
  // Files kept, pictures and refusals together; a world uses a few dozen.
  static constexpr std::size_t kMostFiles = 512;

  // `platform` must outlive the cache. `most_bytes` bounds the decoded
  // pixels kept; the least recently used pictures go first.
  explicit PictureCache(platform::Platform& platform,
                        std::int64_t most_bytes = kMostBytes);

  // The picture in the file at the Windows-form `path`, in any format Qt
  // reads (bitmaps among them). A file whose identity (device, inode, size
  // and modification time) is the one seen before is not read again, under
  // whatever path; nor is a file refused before. Throws platform::Error, in
  // words for the player, when no regular file stands there, it cannot be
  // read, or it cannot be a cell's picture: too large a file, more than
  // kLargestSide pixels a side, or no picture. A refusal names the file as it
  // was first met, whatever spelling of its path meets it later.
  QPixmap Load(const std::string& path);

  // For the span of one look (a redraw), each picture file is looked at once,
  // with one status call, however many cells show it: on a shared disk each
  // status call is a round trip to the server. Looks nest; the outermost
  // counts.
  class Look {
   public:
    explicit Look(PictureCache& cache) : cache_(cache) { ++cache_.looks_; }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
    ~Look() {
      if (--cache_.looks_ == 0) cache_.looked_.clear();
    }

   private:
    PictureCache& cache_;
  };
  // The status the open look saw of the picture file at `path`, without
  // looking: nullptr outside a look and for a file not looked at yet.
  const platform::FileStatus* Looked(const std::string& path) const;

  // Files read and pictures decoded so far, and the decoded bytes kept now
  // (for tests and benches).
  std::size_t reads() const { return reads_; }
  std::size_t decodes() const { return decodes_; }
  std::int64_t bytes() const { return bytes_; }

 private:
  class Refused;
  struct Key {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    QPixmap pixmap;       // null for a refusal
    std::string refusal;  // why the file is no picture of a cell
    std::int64_t bytes = 0;
    std::list<Key>::iterator recent;
  };

  // Reads and decodes the file; throws platform::Error, or Refused for what
  // is kept as a refusal.
  QPixmap Decode(const std::string& path, std::int64_t length);
  void Keep(const Key& key, Entry entry);

  // The file's status: within a look, the one the look took first.
  platform::FileStatus StatusOf(const std::string& path);

  platform::Platform& platform_;
  std::int64_t most_bytes_;
  int looks_ = 0;
  std::unordered_map<std::string, platform::FileStatus> looked_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::list<Key> recent_;  // most recently used first
  std::int64_t bytes_ = 0;
  std::size_t reads_ = 0;
  std::size_t decodes_ = 0;
};

}  // namespace game

#endif  // KORVAN_GAME_PICTURE_CACHE_H_
