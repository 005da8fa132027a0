// The benchmarks' computers and the worlds on their share.
#include "share_machine.h"

#include <cstdint>
#include <filesystem>
#include <map>

#include "databank/store.h"
#include "demo/demo_world.h"
#include "game/client_state.h"
#include "game/game_keys.h"
#include "game/world_loader.h"
#include "text/text.h"

namespace bench {

namespace {

// Each call builds a separate host over `folder`/drives with C:\Program as its program folder and
// an empty environment, so several hosts can work on the same drives at once.
std::unique_ptr<platform::HostPlatform> PlatformAt(const std::string& folder) {
  platform::HostOptions options;
  options.drives_root = folder + "/drives";
  options.program_dir = "C:\\Program";
  options.environment = std::map<std::string, std::string>{};
  return std::make_unique<platform::HostPlatform>(std::move(options));
}

// The bytes of the largest world's databank: the demo's map, loaded by
// `store`, tiled to 255 x 256 cells.
std::string LargestWorld(databank::Store& store) {
  // Reading every row through the loader fills `demo.LandGrid` with the demo map that
  // CreateDemoWorld has just written into `store`.
  game::ClientState demo;
  game::WorldLoader loader(store, demo);
  loader.LocateDatabanks();
  const game::WorldSize size = loader.ReadWorldSize();
  for (int row = 0; row < size.height; ++row) loader.LoadRow(size, row);
  std::string bytes = "World width=" + text::Decimal(kLargestWidth) +
                      "\r\nWorld height=" + text::Decimal(kLargestHeight) +
                      "\r\n";
  // Rows count from 0 and columns from 1, so a cell's key is 255 * row + column, and the source
  // cell wraps around the demo's size. For example, with a demo width of 64, row 1 and column 70
  // give key 325 and source column (69 % 64) + 1 = 6.
  for (int row = 0; row < kLargestHeight; ++row) {
    for (int column = 1; column <= kLargestWidth; ++column) {
      bytes +=
          text::Decimal(std::int64_t{kLargestWidth} * row + column) +
          game::kLandKeySuffix + "=" +
          demo.LandGrid.At((column - 1) % size.width + 1, row % size.height) +
          "\r\n";
    }
  }
  return bytes;
}

}  // namespace

void WriteSharedWorld(const std::string& share, WorldSize size) {
  // Written on a machine of its own, then moved onto the share.
  const std::string staging = share + ".staging";
  {
    // The braces end the host and the store before their files are moved and the staging folder is
    // removed.
    auto host = PlatformAt(staging);
    databank::Store store(*host);
    demo::CreateDemoWorld(store);
    if (size == WorldSize::kLargest) {
      host->WriteAll(demo::kDemoWorld, LargestWorld(store));
    }
  }
  std::filesystem::create_directories(share);
  // Only the Korvan folder goes onto the share. The staging drives, locator included, are deleted
  // afterwards.
  std::filesystem::rename(staging + "/drives/c/Korvan", share + "/Korvan");
  std::filesystem::remove_all(staging);
}

ShareMachine::ShareMachine(const std::string& folder, const std::string& share)
    : folder_(folder), korvan_(share + "/Korvan") {
  std::filesystem::create_directories(folder + "/drives/c/Temp");
  std::filesystem::create_directories(folder + "/drives/c/Program");
  // This link is what makes this machine's C:\Korvan resolve to the share. It throws if the link
  // already exists, so `folder` must be new.
  std::filesystem::create_directory_symlink(korvan_,
                                            folder + "/drives/c/Korvan");
  platform_ = PlatformAt(folder);
  platform_->WriteAll(databank::kLocator,
                      "Korvan databanks at=C:\\Korvan\r\n"
                      "Temporary path=C:\\Temp\r\n"
                      "STATUS=C:\\Temp\\STATUS\r\n");
  // A game window runs, as korvan-turns wants to see.
  platform_->WriteAll("C:\\Temp\\STATUS", "Korvan World running=Yes\r\n");
}

// The new host shares only the drives with `platform_`, none of its in-memory state.
std::unique_ptr<platform::HostPlatform> ShareMachine::NewPlatform() const {
  return PlatformAt(folder_);
}

}  // namespace bench
