// Laying out the demo world through the store.
#include "demo/demo_world.h"

#include <map>
#include <set>
#include <stdexcept>

#include "demo/bitmap.h"
#include "demo/embedded_sources.h"
#include "demo/legend_text.h"
#include "game/game_keys.h"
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

}  // namespace

void WriteDemoPicture(databank::Store& store, const std::string& tile,
                      const std::string& path) {
  Picture picture = DrawTile(SourceText(tile), tile + ".txt");
  std::string folder = path.substr(0, path.rfind('\\'));
  store.platform().CreateFolder(folder);
  store.platform().WriteAll(path, EncodeBitmap(picture));
}

void PrepareLocator(databank::Store& store) {
  platform::Platform& host = store.platform();
  if (!host.Stat(databank::kLocator).exists) {
    host.CreateFolder(kDemoTemp);
    host.Append(databank::kLocator,
                std::string("Temporary path=") + kDemoTemp + "\r\n");
  }
}

void MarkUnfinished(platform::Platform& platform, const std::string& folder) {
  platform.CreateFolder(folder);
  const std::string mark = folder + "\\" + kUnfinishedMarkName;
  if (!platform.Stat(mark).exists) {
    platform.WriteAll(mark,
                      "demo-world is writing this world; the next run of "
                      "demo-world finishes it.\r\n");
  }
}

bool IsMarkedUnfinished(platform::Platform& platform,
                        const std::string& folder) {
  return platform.Stat(folder + "\\" + kUnfinishedMarkName).exists;
}

void RemoveUnfinishedMark(platform::Platform& platform,
                          const std::string& folder) {
  if (IsMarkedUnfinished(platform, folder)) {
    platform.Delete(folder + "\\" + kUnfinishedMarkName);
  }
}

void WriteDemoWorldFiles(databank::Store& store, const std::string& folder,
                         const Progress& progress) {
  auto tell = [&](const std::string& line) {
    if (progress) progress(line);
  };
  LegendText map = ParseLegendText(SourceText("world_map"), "world_map.txt");
  const int width = static_cast<int>(map.rows.front().size());
  const int height = static_cast<int>(map.rows.size());

  tell("pictures and land types");
  std::set<std::string> land_types;
  for (const auto& [c, land] : map.legend) land_types.insert(land);
  for (const std::string& land : land_types) {
    bool full_path = kFullPathPictures.count(land) != 0;
    std::string picture =
        full_path ? folder + "\\Art\\" + land + ".bmp" : land + ".bmp";
    WriteDemoPicture(store, land,
                     full_path ? picture : folder + "\\" + picture);
    Write(store, folder + "\\" + land + ".lnd", "Picture", picture);
  }
  WriteDemoPicture(store, "Blank", folder + "\\" + game::kBlankPicture);
  WriteDemoPicture(store, "I", folder + "\\" + game::kPlayerPicture);
  WriteDemoPicture(store, "Other", folder + "\\" + game::kOtherPlayerPicture);

  tell("means of travel");
  for (const Travel& travel : kTravels) {
    Write(store, folder + "\\" + travel.name + ".trv", "Move", travel.moves);
  }

  tell("the world, " + text::Decimal(width) + " x " + text::Decimal(height));
  // One write of the whole databank, the lines the store's Set would append
  // one by one (3 074 of them).
  std::string lines = "World width=" + text::Decimal(width) +
                      "\r\nWorld height=" + text::Decimal(height) + "\r\n";
  for (int row = 0; row < height; ++row) {
    for (int column = 1; column <= width; ++column) {
      lines += text::Decimal(static_cast<std::int64_t>(width) * row + column) +
               "Land=" + map.legend.at(map.rows[row][column - 1]) + "\r\n";
    }
  }
  store.platform().WriteAll(folder + "\\" + kDemoWorldName, lines);
}

void WritePlayer(databank::Store& store, const std::string& path,
                 const std::string& world, int row, int column) {
  const std::pair<const char*, std::string> player[] = {
      {game::kWorldKey, world},
      {game::kSideKey, "Human"},
      {game::kRowKey, text::Decimal(row)},
      {game::kColumnKey, text::Decimal(column)},
      {game::kFoodKey, "20"},
      {game::kTravelByKey, "Horse"},
      {game::kMovedKey, "0"}};
  for (const auto& [key, value] : player) Write(store, path, key, value);
}

Outcome CreateDemoWorld(databank::Store& store, const Progress& progress) {
  auto tell = [&](const std::string& line) {
    if (progress) progress(line);
  };
  const std::string root = kDemoRoot;
  // Before the store's first use, which settles the temporary directory
  // from the locator or else from the environment or the program's folder.
  PrepareLocator(store);
  platform::Platform& host = store.platform();
  std::string existing = store.Query(databank::kLocator, game::kDatabanksAtKey);
  if (!existing.empty()) {
    // A run that ended between naming the world and removing the mark.
    if (text::UpperCase(existing) == text::UpperCase(root)) {
      RemoveUnfinishedMark(host, root);
    }
    tell(std::string(databank::kLocator) + " already names a world at " +
         existing + "; leaving it as it is.");
    return Outcome::kKept;
  }
  if (host.Stat(root).exists) {
    // Ours when the mark says so, or when there is nothing to write over (a
    // run ended between making the folder and the mark).
    if (!IsMarkedUnfinished(host, root) && !host.ListFolder(root).empty()) {
      throw std::runtime_error(root + " exists but " + databank::kLocator +
                               " names no world; not writing over it.");
    }
    tell("finishing the world that an interrupted run began in " + root);
  }
  MarkUnfinished(host, root);
  WriteDemoWorldFiles(store, root, progress);
  tell("the player");
  WritePlayer(store, kDemoPlayer, kDemoWorld, kDemoStartRow, kDemoStartColumn);
  Write(store, root + "\\" + game::kPeopleDatabank, game::kPlayerKey,
        kDemoPlayer);
  // Last: the locator names the world only once all of it is there.
  Write(store, databank::kLocator, game::kDatabanksAtKey, root);
  RemoveUnfinishedMark(host, root);
  return Outcome::kCreated;
}

}  // namespace demo
