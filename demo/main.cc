// demo-world: lays out the demo world under the drives folder ($VEQ_DRIVES)
// unless the locator C:\FileLoc already names a world, and registers the
// demo's game program, korvan-turns (beside demo-world), as "Korvan" when the
// STATUS databank has no program for it.
#include <iostream>

#include "databank/store.h"
#include "demo/demo_world.h"
#include "demo/game_program.h"
#include "demo/program_folder.h"
#include "platform/posix/host_platform.h"

int main(int argc, char**) {
  if (argc != 1) {
    std::cerr << "usage: demo-world   (writes under $VEQ_DRIVES)\n";
    return 2;
  }
  try {
    platform::HostPlatform host;
    databank::Store store(host);
    auto tell = [](const std::string& line) {
      std::cout << "demo-world: " << line << "\n";
    };
    demo::Outcome outcome = demo::CreateDemoWorld(store, tell);
    if (outcome == demo::Outcome::kCreated) {
      std::cout << "demo-world: created " << demo::kDemoRoot << " in "
                << host.drives_root() << "\n";
    }
    demo::RegisterGameProgram(store, demo::TurnsProgramBeside(host), tell);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "demo-world: " << error.what() << "\n";
    return 1;
  }
}
