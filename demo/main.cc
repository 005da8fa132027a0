// demo-world: lays out the demo world under the drives folder ($VEQ_DRIVES)
// unless the locator C:\FileLoc already names a world.
#include <iostream>

#include "databank/store.h"
#include "demo/demo_world.h"
#include "platform/host_platform.h"

int main(int argc, char**) {
  if (argc != 1) {
    std::cerr << "usage: demo-world   (writes under $VEQ_DRIVES)\n";
    return 2;
  }
  try {
    platform::HostPlatform host;
    databank::Store store(host);
    demo::Outcome outcome =
        demo::CreateDemoWorld(store, [](const std::string& line) {
          std::cout << "demo-world: " << line << "\n";
        });
    if (outcome == demo::Outcome::kCreated) {
      std::cout << "demo-world: created " << demo::kDemoRoot << " in "
                << host.drives_root() << "\n";
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "demo-world: " << error.what() << "\n";
    return 1;
  }
}
