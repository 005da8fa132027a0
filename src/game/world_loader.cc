// Load's databank steps: the game's databanks, the world's size and the grid.
#include "game/world_loader.h"

#include <cmath>

#include "game/captions.h"
#include "game/game_keys.h"
#include "game/game_text.h"
#include "platform/error.h"
#include "text/text.h"

namespace game {

namespace {

// Wraps the text in double quotes as it stands, with no escaping, so keys and values show their
// exact bounds in messages.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

WorldLoader::WorldLoader(databank::Store& store, ClientState& state)
    : store_(store), state_(state) {}

// Order matters: the player databank's path is built from DatabankRoot, and the world is read from
// the player databank, so each query depends on the one before.
void WorldLoader::LocateDatabanks() {
  state_.DatabankRoot = store_.Query(databank::kLocator, kDatabanksAtKey);
  // Following changes and showing others stay on for any value other than the off word, after
  // trimming and upper-casing; only that word turns them off.
  state_.FollowChanges =
      text::TrimUpper(store_.Query(databank::kLocator, kFollowChangesKey)) !=
      kFollowChangesOff;
  state_.ShowOthers =
      text::TrimUpper(store_.Query(databank::kLocator, kShowOthersKey)) !=
      kShowOthersOff;
  state_.PlayerDatabank =
      store_.Query(state_.DatabankRoot + "\\" + kPeopleDatabank, kPlayerKey);
  state_.WorldDatabank = store_.Query(state_.PlayerDatabank, kWorldKey);
}

// Checks run from the locator down (root, player key, player file), and the first failure is the
// one reported, so the message names the earliest broken link.
std::string WorldLoader::PlayerDatabankProblem() {
  if (state_.DatabankRoot.empty()) {
    // Most often the first start of an installed game: say what to do.
    const std::string locator = databank::kLocator;
    return "No world is set up yet: the locator databank " + locator +
           " has no entry " + Quoted(kDatabanksAtKey) +
           ", so the game's databanks cannot be found.\n\n"
           "To play the demo world, run demo-world and start Korvan World "
           "again. To play another world, point " +
           Quoted(kDatabanksAtKey) + " in " + locator +
           " at the folder of its databanks, for example with\n"
           "veq set '" +
           locator + "' '" + kDatabanksAtKey +
           "' 'C:\\Korvan'\n"
           "(C:\\ is the folder c of the drives folder: $VEQ_DRIVES, else "
           "$XDG_DATA_HOME/veq/drives, else ~/.local/share/veq/drives).";
  }
  std::string people = state_.DatabankRoot + "\\" + kPeopleDatabank;
  if (state_.PlayerDatabank.empty()) {
    return "The databank " + people + " names no player (key " +
           Quoted(kPlayerKey) + ").";
  }
  if (!store_.platform().ListedName(state_.PlayerDatabank)) {
    return "The player databank " + state_.PlayerDatabank +
           " does not exist (it is named by " + Quoted(kPlayerKey) + " in " +
           people + ").";
  }
  return "";
}

// Checks in order: world named, its file present and not a directory, key present, a whole number,
// then within 1 to largest; each failure throws a message naming the databank and key.
int WorldLoader::ReadDimension(const char* key, int largest, const char* unit) {
  const std::string& world = state_.WorldDatabank;
  if (world.empty()) {
    throw platform::Error("The player databank " + state_.PlayerDatabank +
                          " names no world (key " + Quoted(kWorldKey) + ").");
  }
  std::string path = store_.ResolveDatabankPath(world);
  platform::FileStatus status = store_.LookAt(path);
  if (!status.exists || status.is_directory) {
    throw platform::Error("The world databank " + world +
                          " does not exist (it is named by " +
                          Quoted(kWorldKey) + " in the player databank " +
                          state_.PlayerDatabank + ").");
  }
  std::string value = store_.Query(world, key);
  if (value.empty()) {
    throw platform::Error("The world databank " + world + " has no " +
                          Quoted(key) + ", so the world cannot be loaded.");
  }
  std::optional<double> number = NumberOf(value);
  // A value such as "12.0" passes and gives 12; "12.5" fails here.
  if (!number || *number != std::floor(*number)) {
    throw platform::Error("The world databank " + world + " gives " +
                          Quoted(key) + " as " + Quoted(value) +
                          ", which is not a whole number.");
  }
  if (*number < 1 || *number > largest) {
    throw platform::Error("The world databank " + world + " gives " +
                          Quoted(key) + " as " + value +
                          ", but a world has 1 to " + text::Decimal(largest) +
                          " " + unit + ".");
  }
  return static_cast<int>(*number);
}

WorldSize WorldLoader::ReadWorldSize() {
  WorldSize size;
  size.height = ReadDimension(kHeightKey, LandTypeGrid::kSize, "rows");
  // Width's limit is one below height's, since columns run from 1 while rows start at 0.
  size.width = ReadDimension(kWidthKey, LandTypeGrid::kSize - 1, "columns");
  return size;
}

// Keys count row-major from 1: with width 10, row 2 and column 3 the key is the decimal 23
// followed by kLandKeySuffix; the product is taken in 64 bits.
void WorldLoader::LoadRow(const WorldSize& size, int row) {
  for (int column = 1; column <= size.width; ++column) {
    std::string key =
        text::Decimal(static_cast<std::int64_t>(size.width) * row + column) +
        kLandKeySuffix;
    state_.LandGrid.At(column, row) = store_.Query(state_.WorldDatabank, key);
  }
}

// The size is read, and may throw, before the grid is cleared, so a bad size leaves the old grid
// in place.
WorldSize WorldLoader::ReloadGrid() {
  const WorldSize size = ReadWorldSize();
  state_.LandGrid = LandTypeGrid();
  for (int row = 0; row < size.height; ++row) LoadRow(size, row);
  return size;
}

// Combines the player's file name with the lower-cased side value, joined by kNameBoxJoin.
std::string WorldLoader::NameBoxText() {
  std::optional<std::string> listed =
      store_.platform().ListedName(state_.PlayerDatabank);
  if (!listed) {
    throw platform::Error("The player databank " + state_.PlayerDatabank +
                          " does not exist.");
  }
  std::string name = *listed;
  std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // Drops the last four characters: "Ann.dat" becomes "Ann"; a name of four characters or fewer
  // becomes empty.
  name.resize(name.size() > 4 ? name.size() - 4 : 0);
  return name + kNameBoxJoin +
         LowerCase(store_.Query(state_.PlayerDatabank, kSideKey));
}

}  // namespace game
