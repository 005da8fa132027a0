// A computer of the benchmarks of a shared disk, laid out as a player's:
// its own drives folder (C: with the locator, the temporary folder and the
// STATUS databank, on its own disk), whose C:\Korvan, the game's folder,
// is a link to the folder "Korvan" of a share: a local folder, or the mount
// of a FUSE file system over one.
#ifndef KORVAN_BENCH_SHARE_MACHINE_H_
#define KORVAN_BENCH_SHARE_MACHINE_H_

#include <memory>
#include <string>

#include "platform/posix/host_platform.h"

namespace bench {

// The world a share holds.
enum class WorldSize {
  kDemo,     // the demo world, 64 x 48
  kLargest,  // the demo's map tiled to the largest world, 255 x 256
};
inline constexpr int kLargestWidth = 255;
inline constexpr int kLargestHeight = 256;

// Writes the demo world (and, for kLargest, its map tiled to the largest
// size) into the folder `share` (created): `share`/Korvan holds the game's
// databanks and pictures, which name each other as C:\Korvan\...
void WriteSharedWorld(const std::string& share, WorldSize size);

// A computer whose C:\Korvan is `share`/Korvan, with its drives under
// `folder`.
class ShareMachine {
 public:
  // Lays out `folder` (created): the drives, the locator naming C:\Korvan
  // and C:\Temp, and the link to the share.
  ShareMachine(const std::string& folder, const std::string& share);
  ShareMachine(const ShareMachine&) = delete;
  ShareMachine& operator=(const ShareMachine&) = delete;

  // The computer's platform, for the whole run.
  platform::HostPlatform& platform() { return *platform_; }
  // A new platform over the same drives: a program that starts now, whose
  // host remembers nothing yet.
  std::unique_ptr<platform::HostPlatform> NewPlatform() const;
  // The host folder behind C:\Korvan.
  const std::string& korvan() const { return korvan_; }

 private:
  std::string folder_;
  std::string korvan_;
  std::unique_ptr<platform::HostPlatform> platform_;
};

}  // namespace bench

#endif  // KORVAN_BENCH_SHARE_MACHINE_H_
