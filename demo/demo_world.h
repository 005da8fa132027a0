// The demo world: a 64 x 48 landscape, a player, means of travel and the
// pixel-art pictures, laid out under the drives folder through the project's
// own databank store.
#ifndef KORVAN_DEMO_DEMO_WORLD_H_
#define KORVAN_DEMO_DEMO_WORLD_H_

#include <functional>
#include <string>

#include "databank/store.h"

namespace demo {

// Where the world goes.
inline constexpr char kDemoRoot[] = "C:\\Korvan";
inline constexpr char kDemoPlayer[] = "C:\\Korvan\\Ann.plr";
inline constexpr char kDemoWorld[] = "C:\\Korvan\\Korvan.wld";
// The file that marks the demo's folder as one that demo-world is still
// writing: made first, removed last, once the locator names the world.
inline constexpr char kUnfinishedMark[] = "C:\\Korvan\\demo-world.unfinished";
// The temporary directory a new locator names: swap files and the STATUS
// databank then stay on the demo's drive instead of in the build folder.
inline constexpr char kDemoTemp[] = "C:\\Temp";

enum class Outcome {
  kCreated,  // the world was written (or a half-written one finished)
  kKept,     // the locator already names a world: nothing was touched
};

// Writes the world unless the locator already has "Korvan databanks at".
// The locator names the world last, so a run that is interrupted leaves no
// world the window would open; the next run finishes it: C:\Korvan that
// holds kUnfinishedMark, or nothing at all, is taken as such a world.
// Throws std::runtime_error, before writing anything, when C:\Korvan holds
// anything else while the locator names no world: that folder is someone's,
// not ours. `progress` hears one line per step.
Outcome CreateDemoWorld(
    databank::Store& store,
    const std::function<void(const std::string&)>& progress = {});

}  // namespace demo

#endif  // KORVAN_DEMO_DEMO_WORLD_H_
