// Laying out the demo world through the store.
#include "demo/demo_world.h"

#include <map>
#include <set>
#include <stdexcept>

#include "demo/bitmap.h"
#include "demo/embedded_sources.h"
#include "demo/legend_text.h"
#include "text/text.h"

namespace demo {

namespace {

// Land types whose pictures lie in an Art folder named by a full path, so
// that the world shows both forms of the "Picture" value.
const std::set<std::string> kFullPathPictures = {"Mountains", "Snow"};

struct Travel {
  const char* name;
  const char* moves;
};
constexpr Travel kTravels[] = {{"Foot", "3"}, {"Horse", "6"}, {"Boat", "4"}};

std::string_view SourceText(const std::string& name) {
  for (const Source& source : EmbeddedSources()) {
    if (source.name == name) return source.text;
  }
  throw std::runtime_error("the demo has no source named " + name);
}

void Write(databank::Store& store, const std::string& databank,
           const std::string& key, std::string value) {
  store.Set(databank, key, value);
}

void WritePicture(databank::Store& store, const std::string& tile,
                  const std::string& path) {
  Picture picture = DrawTile(SourceText(tile), tile + ".txt");
  std::string folder = path.substr(0, path.rfind('\\'));
  store.platform().CreateFolder(folder);
  store.platform().WriteAll(path, EncodeBitmap(picture));
}

}  // namespace

Outcome CreateDemoWorld(
    databank::Store& store,
    const std::function<void(const std::string&)>& progress) {
  auto tell = [&](const std::string& line) {
    if (progress) progress(line);
  };
  const std::string root = kDemoRoot;
  // Before the store's first use, which settles the temporary directory
  // from the locator or else from the environment or the program's folder.
  platform::Platform& host = store.platform();
  if (!host.Stat(databank::kLocator).exists) {
    host.CreateFolder(kDemoTemp);
    host.Append(databank::kLocator,
                std::string("Temporary path=") + kDemoTemp + "\r\n");
  }
  std::string existing = store.Query(databank::kLocator, "Korvan databanks at");
  if (!existing.empty()) {
    // A run that ended between naming the world and removing the mark.
    if (text::UpperCase(existing) == text::UpperCase(root) &&
        host.Stat(kUnfinishedMark).exists) {
      host.Delete(kUnfinishedMark);
    }
    tell(std::string(databank::kLocator) + " already names a world at " +
         existing + "; leaving it as it is.");
    return Outcome::kKept;
  }
  if (host.Stat(root).exists) {
    // Ours when the mark says so, or when there is nothing to write over (a
    // run ended between making the folder and the mark).
    if (!host.Stat(kUnfinishedMark).exists && !host.ListFolder(root).empty()) {
      throw std::runtime_error(root + " exists but " + databank::kLocator +
                               " names no world; not writing over it.");
    }
    tell("finishing the world that an interrupted run began in " + root);
  }
  LegendText map = ParseLegendText(SourceText("world_map"), "world_map.txt");
  const int width = static_cast<int>(map.rows.front().size());
  const int height = static_cast<int>(map.rows.size());
  host.CreateFolder(root);
  if (!host.Stat(kUnfinishedMark).exists) {
    host.WriteAll(kUnfinishedMark,
                  "demo-world is writing this world; the next run of "
                  "demo-world finishes it.\r\n");
  }

  tell("pictures and land types");
  std::set<std::string> land_types;
  for (const auto& [c, land] : map.legend) land_types.insert(land);
  for (const std::string& land : land_types) {
    bool full_path = kFullPathPictures.count(land) != 0;
    std::string picture =
        full_path ? root + "\\Art\\" + land + ".bmp" : land + ".bmp";
    WritePicture(store, land, full_path ? picture : root + "\\" + picture);
    Write(store, root + "\\" + land + ".lnd", "Picture", picture);
  }
  WritePicture(store, "Blank", root + "\\Blank.bmp");
  WritePicture(store, "I", root + "\\I.bmp");

  tell("means of travel");
  for (const Travel& travel : kTravels) {
    Write(store, root + "\\" + travel.name + ".trv", "Move", travel.moves);
  }

  tell("the world, " + text::Decimal(width) + " x " + text::Decimal(height));
  Write(store, kDemoWorld, "World width", text::Decimal(width));
  Write(store, kDemoWorld, "World height", text::Decimal(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 1; column <= width; ++column) {
      const std::string& land = map.legend.at(map.rows[row][column - 1]);
      Write(store, kDemoWorld,
            text::Decimal(static_cast<std::int64_t>(width) * row + column) +
                "Land",
            land);
    }
  }

  tell("the player");
  const std::map<std::string, std::string> player = {
      {"World", kDemoWorld}, {"Side", "Human"}, {"World X", "5"},
      {"World Y", "6"},      {"Food", "20"},    {"TravelBy", "Horse"},
      {"Moved", "0"}};
  for (const char* key :
       {"World", "Side", "World X", "World Y", "Food", "TravelBy", "Moved"}) {
    Write(store, kDemoPlayer, key, player.at(key));
  }
  Write(store, root + "\\People", "I", kDemoPlayer);
  // Last: the locator names the world only once all of it is there.
  Write(store, databank::kLocator, "Korvan databanks at", root);
  host.Delete(kUnfinishedMark);
  return Outcome::kCreated;
}

}  // namespace demo
