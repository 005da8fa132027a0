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
// The world databank's file name, in whatever folder holds the world.
inline constexpr char kDemoWorldName[] = "Korvan.wld";
// The player of a new demo world, and where every new world's first player
// starts.
inline constexpr char kDemoPlayerName[] = "Ann";
inline constexpr int kDemoStartRow = 5;
inline constexpr int kDemoStartColumn = 6;
// The extension of a player databank's file.
inline constexpr char kPlayerExtension[] = ".plr";
// The file that marks a folder as one that demo-world is still writing:
// made first, removed last, once the locator names the world.
inline constexpr char kUnfinishedMarkName[] = "demo-world.unfinished";
inline constexpr char kUnfinishedMark[] = "C:\\Korvan\\demo-world.unfinished";
// The temporary directory a new locator names: swap files and the STATUS
// databank then stay on the demo's drive instead of in the build folder.
inline constexpr char kDemoTemp[] = "C:\\Temp";

using Progress = std::function<void(const std::string&)>;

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
Outcome CreateDemoWorld(databank::Store& store, const Progress& progress = {});

// The pieces of a world, for a world on this computer and one on a share.

// Gives a new locator the temporary directory kDemoTemp, before the store's
// first use settles it from the environment or the program's folder.
void PrepareLocator(databank::Store& store);

// The demo's pictures (Blank.bmp, I.bmp, Other.bmp, the land pictures, two
// of them in `folder`\Art), its land types ("Picture" relative to the
// folder, or a full path in `folder`\Art), its means of travel and its
// world databank `folder`\Korvan.wld, all in `folder`.
void WriteDemoWorldFiles(databank::Store& store, const std::string& folder,
                         const Progress& progress = {});

// The demo's picture `tile` ("Other": demo/tiles/Other.txt) as a bitmap at
// `path`, its folder created.
void WriteDemoPicture(databank::Store& store, const std::string& tile,
                      const std::string& path);

// A new player databank at `path`: a human in `world` at the cell given, on
// horseback, with food and no moves made yet.
void WritePlayer(databank::Store& store, const std::string& path,
                 const std::string& world, int row, int column);

// Marks `folder` as unfinished (kUnfinishedMarkName), creating the folder.
void MarkUnfinished(platform::Platform& platform, const std::string& folder);
// Whether `folder` holds the mark; and its removal.
bool IsMarkedUnfinished(platform::Platform& platform,
                        const std::string& folder);
void RemoveUnfinishedMark(platform::Platform& platform,
                          const std::string& folder);

}  // namespace demo

#endif  // KORVAN_DEMO_DEMO_WORLD_H_
