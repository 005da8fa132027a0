// demo-world: lays out the demo world under the drives folder ($VEQ_DRIVES)
// unless the locator C:\FileLoc already names a world; or puts a world on a
// share that several computers play (--share), or makes this computer a
// player of one (--join). Either way it registers the demo's game program,
// korvan-turns (beside demo-world), as "Korvan" when the STATUS databank has
// no program for it.
#include <iostream>
#include <string>
#include <vector>

#include "databank/store.h"
#include "demo/demo_world.h"
#include "demo/game_program.h"
#include "demo/program_folder.h"
#include "demo/shared_world.h"
#include "platform/host_platform.h"

namespace {

constexpr char kUsage[] =
    "usage: demo-world                       the demo world on this computer\n"
    "       demo-world --share S:\\Korvan [--player NAME] [--allow-local]\n"
    "                 lay out the demo world on a share (or move this\n"
    "                 computer's world there); this computer plays NAME\n"
    "       demo-world --join S:\\Korvan --player NAME [--allow-local]\n"
    "                 this computer plays NAME in the world on the share\n"
    "(writes under $VEQ_DRIVES; docs/shared-disk.md, \"Playing together\")\n";

enum class Mode { kLocal, kShare, kJoin };

struct Arguments {
  Mode mode = Mode::kLocal;
  demo::ShareRequest request;
};

// False when the arguments are not demo-world's.
bool Parse(const std::vector<std::string>& words, Arguments& arguments) {
  bool player_given = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool has_value = i + 1 < words.size();
    if ((word == "--share" || word == "--join") && has_value &&
        arguments.mode == Mode::kLocal) {
      arguments.mode = word == "--share" ? Mode::kShare : Mode::kJoin;
      arguments.request.folder = words[++i];
    } else if (word == "--player" && has_value && !player_given) {
      arguments.request.player = words[++i];
      player_given = true;
    } else if (word == "--allow-local" && !arguments.request.allow_local) {
      arguments.request.allow_local = true;
    } else {
      return false;
    }
  }
  return arguments.mode != Mode::kLocal ||
         (!player_given && !arguments.request.allow_local);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!Parse(std::vector<std::string>(argv + 1, argv + argc), arguments)) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    platform::HostPlatform host;
    databank::Store store(host);
    auto tell = [](const std::string& line) {
      std::cout << "demo-world: " << line << "\n";
    };
    switch (arguments.mode) {
      case Mode::kLocal:
        if (demo::CreateDemoWorld(store, tell) == demo::Outcome::kCreated) {
          std::cout << "demo-world: created " << demo::kDemoRoot << " in "
                    << host.drives_root() << "\n";
        }
        break;
      case Mode::kShare:
        demo::ShareWorld(host, store, arguments.request, tell);
        break;
      case Mode::kJoin:
        demo::JoinWorld(host, store, arguments.request, tell);
        break;
    }
    demo::RegisterGameProgram(store, demo::TurnsProgramBeside(host), tell);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "demo-world: " << error.what() << "\n";
    return 1;
  }
}
