// Sharing the demo world and joining it.
#include "demo/shared_world.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "game/game_keys.h"
#include "platform/posix/host_drives.h"
#include "text/text.h"

namespace demo {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Land a new player does not start on.
const std::set<std::string> kWater = {"OCEAN", "SHALLOWS"};
constexpr std::size_t kLongestName = 32;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Upper(const std::string& s) { return text::UpperCase(s); }

void Put(databank::Store& store, const std::string& databank,
         const std::string& key, std::string value) {
  store.Set(databank, key, value);
}

// The folder part and the name part of a Windows-form path.
std::string FolderOf(const std::string& path) {
  return path.substr(0, path.rfind('\\'));
}
std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('\\') + 1);
}

// The world's folder as the players' databanks name it: a drive letter
// other than C:, a folder below it, "\" between names.
std::string ShareFolder(const std::string& given) {
  std::string folder = text::Trim(given);
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const bool drive = folder.size() >= 2 &&
                     std::isalpha(static_cast<unsigned char>(folder[0])) &&
                     folder[1] == ':';
  if (!drive || folder.size() < 4 || folder[2] != '\\') {
    throw Refused(
        "The world's folder on the share is named by a drive letter "
        "and a folder, such as S:\\Korvan, not " +
        Quoted(given) +
        ": every computer reads the paths that the databanks keep, "
        "so the share must have the same drive letter on each.");
  }
  folder[0] = static_cast<char>(std::toupper(folder[0]));
  if (folder[0] == 'C') {
    throw Refused(
        "C: is each computer's own disk, not a share: name the world's folder "
        "by the drive letter every computer gives the share, such as "
        "S:\\Korvan.");
  }
  return folder;
}

// Refuses a share that lies on a local disk: most often the mount point of a
// share that is not mounted, where the world would be written on this
// computer alone.
void CheckMounted(platform::HostPlatform& host, const std::string& folder,
                  bool allow_local) {
  const std::string drive = folder.substr(0, 2) + "\\";
  // The nearest folder that exists, from the world's folder up.
  std::string at = folder;
  std::optional<platform::FileSystemKind> kind;
  for (;;) {
    kind = platform::FileSystemOf(host.ToHostPath(at));
    if (kind || at.size() <= 3) break;
    at = at.size() > 3 && at.rfind('\\') > 2 ? FolderOf(at) : drive;
  }
  const std::string host_folder = host.ToHostPath(drive);
  if (!kind) {
    throw Refused(drive + " leads to no folder (" + host_folder +
                  "): mount the share and link the drive to it "
                  "(docs/shared-disk.md).");
  }
  if (!kind->network && !allow_local) {
    throw Refused(drive + " is not a share: " + host.ToHostPath(at) +
                  " lies on this computer's own disk (" + kind->name +
                  "), so the share is not mounted there, or the drive is not "
                  "linked to it (veq drives shows it; docs/shared-disk.md). "
                  "To keep the world on this computer's disk all the same "
                  "(players who all play here), add --allow-local.");
  }
}

// The entries of a databank in the order of their lines, each key once (its
// first line, as Query reads it), values trimmed; an empty value is no
// entry.
Entries ReadEntries(platform::Platform& platform, const std::string& databank) {
  Entries entries;
  if (!platform.Stat(databank).exists) return entries;
  const std::string bytes = platform.ReadAll(databank);
  std::set<std::string> keys;
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    std::size_t end = bytes.find('\n', begin);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    begin = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = text::Trim(line.substr(0, equals));
    std::string value = text::Trim(line.substr(equals + 1));
    if (key.empty() || !keys.insert(Upper(key)).second || value.empty()) {
      continue;
    }
    entries.emplace_back(std::move(key), std::move(value));
  }
  return entries;
}

// The world this computer plays, as the window finds it.
struct ComputerWorld {
  std::string root;    // the locator's "Korvan databanks at"
  std::string player;  // "I" of its People
  std::string world;   // the player's "World"
};

// The value of `key` in a databank, read as Query reads it but without the
// store, whose first use would settle the temporary folder in the locator:
// nothing is written before every check has passed.
std::string ValueIn(platform::Platform& platform, const std::string& databank,
                    const std::string& key) {
  if (databank.empty()) return "";
  try {
    for (const auto& [found, value] : ReadEntries(platform, databank)) {
      if (Upper(found) == Upper(key)) return value;
    }
  } catch (const std::exception&) {
    // A databank that cannot be read tells nothing.
  }
  return "";
}

ComputerWorld ReadComputerWorld(platform::Platform& platform) {
  ComputerWorld mine;
  mine.root = ValueIn(platform, databank::kLocator, game::kDatabanksAtKey);
  if (mine.root.empty()) return mine;
  mine.player = ValueIn(platform, mine.root + "\\" + game::kPeopleDatabank,
                        game::kPlayerKey);
  mine.world = ValueIn(platform, mine.player, game::kWorldKey);
  return mine;
}

// A path as the host finds it (names matched case-blind), upper-cased: two
// names of one file give the same text.
std::string Canonical(platform::HostPlatform& host, const std::string& path) {
  return Upper(host.ToHostPath(path));
}

// Whether two databank names name one file, and whether one lies below a
// folder.
bool SameDatabank(platform::HostPlatform& host, const std::string& a,
                  const std::string& b) {
  return !a.empty() && !b.empty() && Canonical(host, a) == Canonical(host, b);
}
bool LiesIn(platform::HostPlatform& host, const std::string& path,
            const std::string& folder) {
  if (path.empty()) return false;
  const std::string resolved = Canonical(host, path);
  const std::string prefix = Canonical(host, folder) + "/";
  return resolved.size() > prefix.size() &&
         resolved.compare(0, prefix.size(), prefix) == 0;
}

bool IsFile(platform::Platform& platform, const std::string& path) {
  const platform::FileStatus status = platform.Stat(path);
  return status.exists && !status.is_directory && !status.is_special;
}

void CopyFile(platform::Platform& platform, const std::string& from,
              const std::string& to) {
  platform.CreateFolder(FolderOf(to));
  platform.WriteAll(to, platform.ReadAll(from));
}

// A folder that holds files of its own, which demo-world never writes over:
// anything but its own unfinished work.
void RefuseForeignFolder(platform::Platform& platform,
                         const std::string& folder, const std::string& why) {
  if (platform.Stat(folder).exists && !IsMarkedUnfinished(platform, folder) &&
      !platform.ListFolder(folder).empty()) {
    throw Refused(folder + " holds files already" + why +
                  "; demo-world writes nothing over them.");
  }
}

// This computer's root for a world in `folder`: the land types (their
// pictures named on the share), the means of travel and the fixed pictures
// that the window reads from its root, copied from the share.
void MakeComputerRoot(databank::Store& store, const std::string& folder,
                      const std::string& root) {
  platform::Platform& platform = store.platform();
  MarkUnfinished(platform, root);
  for (const std::string& name : platform.ListFolder(folder)) {
    const std::string upper = Upper(name);
    const bool land =
        text::EndsWith(upper, Upper(game::kLandExtension)) && upper.size() > 4;
    const bool travel = text::EndsWith(upper, Upper(game::kTravelExtension)) &&
                        upper.size() > 4;
    const std::string from = folder + "\\" + name;
    if ((!land && !travel) || !IsFile(platform, from)) continue;
    const std::string to = root + "\\" + name;
    CopyFile(platform, from, to);
    if (!land) continue;
    const std::string picture = text::Trim(store.Query(to, game::kPictureKey));
    // A picture without a drive lies beside the land type, on the share.
    if (!picture.empty() && (picture.size() < 2 || picture[1] != ':')) {
      std::string on_share = folder + "\\" + picture;
      Put(store, to, game::kPictureKey, on_share);
    }
  }
  for (const char* picture :
       {game::kBlankPicture, game::kPlayerPicture, game::kOtherPlayerPicture}) {
    const std::string from = folder + "\\" + picture;
    if (IsFile(platform, from)) CopyFile(platform, from, root + "\\" + picture);
  }
}

// The first cell, ring by ring around the first player's start, that lies in
// the world, is no water, and has no player on it.
std::pair<int, int> FreeStartCell(databank::Store& store,
                                  const std::string& world,
                                  const std::set<std::pair<int, int>>& taken) {
  const int width = static_cast<int>(
      text::LeadingNumber(store.Query(world, game::kWidthKey)));
  const int height = static_cast<int>(
      text::LeadingNumber(store.Query(world, game::kHeightKey)));
  const int reach = std::max(width, height);
  for (int ring = 0; ring <= reach; ++ring) {
    for (int row = kDemoStartRow - ring; row <= kDemoStartRow + ring; ++row) {
      for (int column = kDemoStartColumn - ring;
           column <= kDemoStartColumn + ring; ++column) {
        const bool on_ring = std::abs(row - kDemoStartRow) == ring ||
                             std::abs(column - kDemoStartColumn) == ring;
        if (!on_ring || row < 0 || row >= height || column < 1 ||
            column > width || taken.count({row, column}) != 0) {
          continue;
        }
        const std::string land = store.Query(
            world,
            text::Decimal(static_cast<std::int64_t>(width) * row + column) +
                game::kLandKeySuffix);
        if (land.empty() || kWater.count(Upper(land)) != 0) continue;
        return {row, column};
      }
    }
  }
  return {kDemoStartRow, kDemoStartColumn};
}

// Creates an empty file at `path`, only when none stands there (the server
// decides, so of two computers that join with one name at once, one
// succeeds). False when a file stands there.
bool CreateExclusively(platform::HostPlatform& host, const std::string& path) {
  const std::string host_path = host.ToHostPath(path);
  const int fd =
      ::open(host_path.c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw std::runtime_error("cannot create " + path + ": " +
                             std::strerror(errno));
  }
  ::close(fd);
  return true;
}

std::string NameTaken(const std::string& name, const std::string& folder,
                      const std::string& how) {
  return "The name " + name + " is taken in " + folder + " (" + how +
         "): choose another with --player.";
}

ShareOutcome Already(platform::Platform& platform, const ComputerWorld& mine,
                     const std::string& folder, const Progress& tell) {
  // A run that ended between naming the world and removing its marks.
  RemoveUnfinishedMark(platform, mine.root);
  RemoveUnfinishedMark(platform, folder);
  tell("this computer already plays the world in " + folder + " (" +
       game::kPeopleDatabank + " " + Quoted(game::kPlayerKey) + " in " +
       mine.root + " names " + mine.player + "); nothing was written.");
  return ShareOutcome::kAlready;
}

// Lays out a new demo world in `folder`, with `name` its first player.
void LayOut(databank::Store& store, const std::string& folder,
            const std::string& name, const Progress& tell) {
  platform::Platform& platform = store.platform();
  const std::string root = kDemoRoot;
  MarkUnfinished(platform, folder);
  WriteDemoWorldFiles(store, folder, tell);
  const std::string player = folder + "\\" + name + kPlayerExtension;
  tell("the player " + name);
  WritePlayer(store, player, folder + "\\" + kDemoWorldName, kDemoStartRow,
              kDemoStartColumn);
  Put(store, folder + "\\" + game::kPlayersDatabank, name, player);
  tell("this computer's root " + root);
  MakeComputerRoot(store, folder, root);
  Put(store, root + "\\" + game::kPeopleDatabank, game::kPlayerKey, player);
  // Last: the locator names the world only once all of it is there.
  Put(store, databank::kLocator, game::kDatabanksAtKey, root);
  RemoveUnfinishedMark(platform, root);
  RemoveUnfinishedMark(platform, folder);
}

// Moves the world of this computer's root onto the share: the world
// databank, the players of People that play it, the land types with their
// pictures, the means of travel and the fixed pictures.
void Move(platform::HostPlatform& host, databank::Store& store,
          const ComputerWorld& mine, const std::string& folder,
          const Progress& tell) {
  platform::Platform& platform = store.platform();
  const std::string& root = mine.root;
  const std::string world = folder + "\\" + NameOf(mine.world);
  // Below the root, as the host names it: "\\Art\\Snow.bmp".
  const auto below_root = [&](const std::string& path) {
    std::string rest =
        host.ToHostPath(path).substr(host.ToHostPath(root).size());
    for (char& c : rest) {
      if (c == '/') c = '\\';
    }
    return rest;
  };
  MarkUnfinished(platform, folder);
  tell("the world " + mine.world + " to " + world);
  CopyFile(platform, mine.world, world);
  tell("the land types, their pictures and the means of travel");
  for (const std::string& name : platform.ListFolder(root)) {
    const std::string upper = Upper(name);
    const std::string from = root + "\\" + name;
    if (!IsFile(platform, from)) continue;
    if (text::EndsWith(upper, Upper(game::kTravelExtension))) {
      CopyFile(platform, from, folder + "\\" + name);
    }
    if (!text::EndsWith(upper, Upper(game::kLandExtension))) continue;
    const std::string to = folder + "\\" + name;
    CopyFile(platform, from, to);
    const std::string picture =
        text::Trim(store.Query(from, game::kPictureKey));
    if (picture.empty()) continue;
    const bool relative = picture.size() < 2 || picture[1] != ':';
    // A picture elsewhere than in the root is named as it stands.
    if (!relative && !LiesIn(host, picture, root)) continue;
    const std::string source = relative ? root + "\\" + picture : picture;
    const std::string target =
        relative ? folder + "\\" + picture : folder + below_root(picture);
    if (IsFile(platform, source)) CopyFile(platform, source, target);
    if (!relative) Put(store, to, game::kPictureKey, target);
  }
  for (const char* picture :
       {game::kBlankPicture, game::kPlayerPicture, game::kOtherPlayerPicture}) {
    const std::string from = root + "\\" + picture;
    if (IsFile(platform, from)) {
      CopyFile(platform, from, folder + "\\" + picture);
    }
  }
  // An older world has no picture for the other players: the demo's.
  if (!IsFile(platform, folder + "\\" + game::kOtherPlayerPicture)) {
    WriteDemoPicture(store, "Other", folder + "\\" + game::kOtherPlayerPicture);
  }
  // The players: every entry of People that plays this world from the root.
  const std::string people = root + "\\" + game::kPeopleDatabank;
  Entries moved;  // People's key, the player's new databank
  std::vector<std::string> gone;
  for (const auto& [key, value] : ReadEntries(platform, people)) {
    if (!LiesIn(host, value, root) || !IsFile(platform, value) ||
        !SameDatabank(host, store.Query(value, game::kWorldKey), mine.world)) {
      continue;
    }
    const std::string player = folder + below_root(value);
    if (!SameDatabank(host, FolderOf(player), folder)) continue;
    tell("the player " + value + " to " + player);
    CopyFile(platform, value, player);
    Put(store, player, game::kWorldKey, world);
    std::string name = NameOf(player);
    name = name.substr(0, name.rfind('.'));
    Put(store, folder + "\\" + game::kPlayersDatabank, name, player);
    moved.emplace_back(key, player);
    gone.push_back(value);
  }
  tell("this computer's root " + root);
  MakeComputerRoot(store, folder, root);
  for (const auto& [key, player] : moved) Put(store, people, key, player);
  // The world and its players now live on the share alone.
  for (const std::string& path : gone) platform.Delete(path);
  platform.Delete(mine.world);
  RemoveUnfinishedMark(platform, root);
  RemoveUnfinishedMark(platform, folder);
}

// The name a player's databank gives it: its file name without extension.
std::string NameOfPlayer(platform::HostPlatform& host,
                         const std::string& databank) {
  std::string name = host.ToHostPath(databank);
  name = name.substr(name.rfind('/') + 1);
  return name.substr(0, name.rfind('.'));
}

}  // namespace

std::string PlayerNameProblem(const std::string& name) {
  const std::string rule =
      " is no player's name: a name is 1 to 32 letters, digits, blanks, "
      "\"-\" and \"_\", beginning with a letter or digit, since it names the "
      "player's databank file on the share.";
  if (name.empty() || name.size() > kLongestName ||
      !std::isalnum(static_cast<unsigned char>(name.front())) ||
      name.back() == ' ') {
    return Quoted(name) + rule;
  }
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' &&
        c != '_') {
      return Quoted(name) + rule;
    }
  }
  // Names that Windows keeps for its devices, with or without an extension.
  static const std::set<std::string> kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
      "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
      "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  if (kDevices.count(Upper(name)) != 0) {
    return Quoted(name) +
           " is no player's name: Windows keeps it for a device.";
  }
  return "";
}

ShareOutcome ShareWorld(platform::HostPlatform& host, databank::Store& store,
                        const ShareRequest& request, const Progress& progress) {
  auto tell = [&](const std::string& line) {
    if (progress) progress(line);
  };
  // Every check before anything is written.
  const std::string folder = ShareFolder(request.folder);
  if (!request.player.empty()) {
    if (std::string problem = PlayerNameProblem(request.player);
        !problem.empty()) {
      throw Refused(problem);
    }
  }
  CheckMounted(host, folder, request.allow_local);
  platform::Platform& platform = store.platform();
  const ComputerWorld mine = ReadComputerWorld(platform);
  const std::string players = folder + "\\" + game::kPlayersDatabank;
  if (LiesIn(host, mine.world, folder) && IsFile(platform, players)) {
    return Already(platform, mine, folder, tell);
  }
  if (IsFile(platform, players) && !IsMarkedUnfinished(platform, folder)) {
    throw Refused(folder + " already holds a world (" + players +
                  " names its players): join it with demo-world --join " +
                  folder + " --player NAME.");
  }
  RefuseForeignFolder(platform, folder, "");
  if (mine.root.empty()) {
    RefuseForeignFolder(
        platform, kDemoRoot,
        " but " + std::string(databank::kLocator) + " names no world");
    const std::string name =
        request.player.empty() ? kDemoPlayerName : request.player;
    PrepareLocator(store);
    tell("laying out the demo world in " + folder);
    LayOut(store, folder, name, tell);
    tell("done: this computer plays " + name + " in " + folder + ".");
    return ShareOutcome::kLaidOut;
  }
  // The world the locator names moves, when it is this computer's own.
  if (!LiesIn(host, mine.world, mine.root) ||
      !LiesIn(host, mine.player, mine.root) || !IsFile(platform, mine.world) ||
      !IsFile(platform, mine.player)) {
    throw Refused("This computer plays a world that is not its own to move: " +
                  std::string(databank::kLocator) + " " +
                  Quoted(game::kDatabanksAtKey) + " is " + mine.root +
                  ", whose player " + Quoted(mine.player) + " plays " +
                  Quoted(mine.world) + ". demo-world moves a world whose " +
                  "world databank and player lie in that folder.");
  }
  const std::string own = NameOfPlayer(host, mine.player);
  if (!request.player.empty() && Upper(own) != Upper(request.player)) {
    throw Refused("This computer's world moves with its player " + own +
                  ", whose name stays: leave --player out.");
  }
  PrepareLocator(store);
  tell("moving this computer's world from " + mine.root + " to " + folder);
  Move(host, store, mine, folder, tell);
  tell("done: this computer plays " + own + " in " + folder + ".");
  return ShareOutcome::kMoved;
}

ShareOutcome JoinWorld(platform::HostPlatform& host, databank::Store& store,
                       const ShareRequest& request, const Progress& progress) {
  auto tell = [&](const std::string& line) {
    if (progress) progress(line);
  };
  // Every check before anything is written.
  const std::string folder = ShareFolder(request.folder);
  const std::string& name = request.player;
  if (name.empty()) {
    throw Refused("--join needs the new player's name: --player NAME.");
  }
  if (std::string problem = PlayerNameProblem(name); !problem.empty()) {
    throw Refused(problem);
  }
  CheckMounted(host, folder, request.allow_local);
  platform::Platform& platform = store.platform();
  const std::string players = folder + "\\" + game::kPlayersDatabank;
  const Entries listed = ReadEntries(platform, players);
  std::string world;
  for (const auto& [key, value] : listed) {
    world = ValueIn(platform, value, game::kWorldKey);
    if (!world.empty()) break;
  }
  if (world.empty() || !IsFile(platform, world)) {
    throw Refused(
        folder + " holds no world to join (" + players +
        (listed.empty() ? " names no player" : " names no player of a world") +
        "): lay one out there with demo-world --share " + folder + ".");
  }
  const ComputerWorld mine = ReadComputerWorld(platform);
  if (!mine.root.empty()) {
    if (SameDatabank(host, mine.world, world)) {
      return Already(platform, mine, folder, tell);
    }
    throw Refused(
        "This computer plays another world already: " +
        std::string(databank::kLocator) + " " + Quoted(game::kDatabanksAtKey) +
        " is " + mine.root +
        (mine.world.empty() ? "" : ", whose player plays " + mine.world) +
        ". A computer plays one world; demo-world --join leaves "
        "that one as it is.");
  }
  const std::string root = kDemoRoot;
  RefuseForeignFolder(
      platform, root,
      " but " + std::string(databank::kLocator) + " names no world");
  const std::string player = folder + "\\" + name + kPlayerExtension;
  const std::string people = root + "\\" + game::kPeopleDatabank;
  // An interrupted run of this very join left its player in People.
  const bool ours =
      IsMarkedUnfinished(platform, root) &&
      SameDatabank(host, ValueIn(platform, people, game::kPlayerKey), player);
  for (const auto& [key, value] : listed) {
    if (Upper(key) == Upper(name) &&
        !(ours && SameDatabank(host, value, player))) {
      throw Refused(NameTaken(name, folder,
                              players + " " + Quoted(key) + " names " + value));
    }
  }
  if (platform.Stat(player).exists && !ours) {
    throw Refused(
        NameTaken(name, folder, "a databank " + player + " lies there"));
  }
  PrepareLocator(store);
  tell("joining the world " + world + " as " + name);
  MarkUnfinished(platform, root);
  Put(store, people, game::kPlayerKey, player);
  if (!CreateExclusively(host, player) && !ours) {
    throw Refused(NameTaken(name, folder,
                            "another computer made " + player + " just now"));
  }
  if (store.Query(player, game::kWorldKey).empty()) {
    std::set<std::pair<int, int>> taken;
    for (const auto& [key, value] : listed) {
      taken.insert({text::RoundToInt32(
                        text::LeadingNumber(store.Query(value, game::kRowKey))),
                    text::RoundToInt32(text::LeadingNumber(
                        store.Query(value, game::kColumnKey)))});
    }
    const auto [row, column] = FreeStartCell(store, world, taken);
    tell("the player " + player + ", at row " + text::Decimal(row) +
         ", column " + text::Decimal(column));
    WritePlayer(store, player, world, row, column);
  }
  Put(store, players, name, player);
  tell("this computer's root " + root);
  MakeComputerRoot(store, folder, root);
  // Last: the locator names the world only once all of it is there.
  Put(store, databank::kLocator, game::kDatabanksAtKey, root);
  RemoveUnfinishedMark(platform, root);
  tell("done: this computer plays " + name + " in " + folder + ".");
  return ShareOutcome::kJoined;
}

}  // namespace demo
