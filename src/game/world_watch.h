// What the window shows, watched for changes by any program: the player's,
// the world's, the means of travel's and the land types' databanks and the
// pictures of the cells in view. Changes the host hears come through a
// descriptor that the window's event loop waits on; files on a network file
// system are looked at once a pulse, one status call each. The window only
// waits and redraws; this class knows the files.
#ifndef KORVAN_GAME_WORLD_WATCH_H_
#define KORVAN_GAME_WORLD_WATCH_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "databank/store.h"
#include "platform/file_watch.h"

namespace game {

// The shortest and longest wait between two looks at files whose changes
// are not heard, whatever "Pulse" says: never a busy loop, never deaf for
// long.
inline constexpr std::chrono::milliseconds kShortestPulse{10};
inline constexpr std::chrono::milliseconds kLongestPulse{60000};

// The files one redraw showed. Databanks are named as the game names them
// (the store resolves them); pictures are Windows-form paths.
struct ShownFiles {
  std::string player;
  std::string world;
  std::string travel;  // empty: no means of travel to watch
  std::vector<std::string> lands;
  std::vector<std::string> pictures;
  // The world's list of players and the other players' databanks.
  std::vector<std::string> players;
};

// What the changes ask of the window.
struct ShownChanges {
  bool panel = false;    // the player's or the travel databank: a redraw
  bool world = false;    // the world databank: the land grid is read again
  bool lands = false;    // a land databank or a picture: cells drawn again
  bool players = false;  // the players: read again, then a redraw
  bool any() const { return panel || world || lands || players; }
  ShownChanges& operator|=(const ShownChanges& other) {
    panel |= other.panel;
    world |= other.world;
    lands |= other.lands;
    players |= other.players;
    return *this;
  }
};

class WorldWatch {
 public:
  // `store` must outlive the watch; its platform makes the file watch.
  explicit WorldWatch(databank::Store& store);

  // What the redraw that showed the files saw of one of them (from its view
  // of the store, or its look at the pictures); nullptr when it did not
  // look at it. Never a status call of its own.
  using Seen =
      std::function<const platform::FileStatus*(const std::string& path)>;

  // Watches these files from now on, in place of those before; the host's
  // watch is set again unless the files are the same and none of them is
  // heard. For files whose changes
  // are not heard, what the next Look compares with: for the panel's
  // databanks, which every redraw reads whole, the players' files when they
  // were read, and files not watched before, the version the redraw saw;
  // for the others the last look's.
  // A file the redraw did not see gets its first look at the next Look.
  void Watch(const ShownFiles& shown, const Seen& seen);
  // Readable when a change may have been heard; -1 when none can be.
  int descriptor() const { return files_->descriptor(); }
  // Whether some files must be looked at once a pulse.
  bool looks() const { return !files_->unheard().empty(); }

  // What the heard changes since the last call ask for.
  ShownChanges TakeHeard();
  // One status call on each file whose changes are not heard; what those
  // that changed since the last look ask for.
  ShownChanges Look();

 private:
  void Add(const std::string& path, ShownChanges kind);
  // The file's identity; nullopt when none stands there or its status
  // cannot be read.
  std::optional<platform::FileIdentity> IdentityNow(const std::string& path);
  ShownChanges KindsOf(const std::vector<std::string>& paths) const;

  databank::Store& store_;
  std::unique_ptr<platform::FileWatch> files_;
  // The paths the host's watch was last given, sorted.
  std::vector<std::string> watched_;
  // What a change of each watched path asks for.
  std::unordered_map<std::string, ShownChanges> kinds_;
  // What the last look saw of each unheard file: its identity, nullopt
  // when no file stood there or its status could not be read.
  std::unordered_map<std::string, std::optional<platform::FileIdentity>>
      looked_;
};

}  // namespace game

#endif  // KORVAN_GAME_WORLD_WATCH_H_
