// A stand-in for the game program "Korvan": started without arguments, it
// registers itself in the STATUS databank and ends.
#include <iostream>

#include "databank/store.h"
#include "files/file_access.h"
#include "platform/host_platform.h"
#include "status/registry.h"

int main() {
  try {
    platform::HostPlatform platform;
    databank::Store store(platform);
    files::FileAccess files(platform, store);
    status::Registry registry(platform, store, files);
    registry.RegisterApplication("Korvan");
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "fake_korvan: " << error.what() << "\n";
    return 1;
  }
}
