// The memo of how Windows-form paths resolved to host paths (internal to the
// host platform), so that a path named again costs about what an exact one
// costs: no parsing, and no folder listed to match a name case-blind.
//
// How the memo stays true:
// - An entry never stands for a path by itself: the caller always makes its
//   status call on the remembered host path, and a path that no longer
//   exists is resolved afresh (and the entry replaced).
// - An entry found exactly needs nothing more: the exact name is what wins.
// - An entry found case-blind ("ANN.PLR" for the file "Ann.plr") would hide
//   an exact "ANN.PLR" made afterwards, a twin that sorts before "Ann.plr",
//   a folder renamed on the way or a drive's link pointed elsewhere. Either
//   its folders are watched (FolderWatches: the drives folder, the drive's
//   folder and each folder on the way), and the caller takes the changes
//   reported after its own status call; or, where folders cannot be watched
//   (network file systems, no watches left, a child made by fork()), each
//   folder that was searched case-blind is checked the plain way: its stamp
//   (device, inode, modification and change times) must be what it was when
//   the search began. A folder that changed since (a lock file made and
//   removed beside a databank changes it at every write), or too recently
//   then for its times to tell a later change, is listed again: the entry
//   holds while the same name matches best there, and the folder takes its
//   new stamp once its last change lies far enough back. An entry whose
//   folder was searched in another way (the servers of a network path) is
//   not remembered without watches when that folder changed too recently.
#ifndef KORVAN_PLATFORM_POSIX_PATH_MEMO_H_
#define KORVAN_PLATFORM_POSIX_PATH_MEMO_H_

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/folder_watches.h"
#include "platform/posix/host_paths.h"

namespace platform {

class PathMemo {
 public:
  // A folder as its status call shows it: a name made, removed or renamed
  // in it, or another folder put in its place, changes the stamp.
  struct FolderStamp {
    std::string folder;  // host path, through whatever links lie on it
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    // The name looked for and the entry that matched it (SearchedFolder).
    std::string name;
    std::string match;
    // False while the times may still miss a change: the folder is listed
    // again at each check.
    bool settled = true;
    // On a network file system, whose times come from the server's clock.
    bool network = false;
  };

  struct Entry {
    std::string windows;      // canonical Windows form, for messages
    std::string resolved;     // where the names were found
    std::string listed_name;  // the last name in the system's text form
    // A name on the way was found only case-blind: the watches or the
    // stamps below keep the entry true.
    bool case_blind = false;
    // The watches over its folders; empty when they are not watched.
    std::vector<int> watches;
    // The folders searched case-blind, as they were before the search;
    // empty when one had changed too recently to be told apart from a
    // later change (then only watches can keep the entry).
    std::vector<FolderStamp> stamps;
    bool watched() const { return !watches.empty(); }
  };

  // `watch`: whether case-blind entries may be guarded by watching their
  // folders (false: always the plain check).
  explicit PathMemo(bool watch = true);
  PathMemo(const PathMemo&) = delete;
  PathMemo& operator=(const PathMemo&) = delete;

  // The entry of a Windows-form path as given; nullptr when none.
  const Entry* Find(const std::string& path) const;
  Entry* Find(const std::string& path);
  // Remembers an entry. A full memo starts afresh.
  void Remember(const std::string& path, Entry entry);
  void Forget(const std::string& path);

  // Watches the folders of an entry found case-blind: the watches' numbers,
  // or none when one of them cannot be watched.
  std::vector<int> Watch(const std::vector<std::string>& folders);
  // Takes what the watches report: entries whose folders changed are
  // forgotten, and those whose watches were given back keep to the plain
  // check (or are forgotten when they have no stamps). True when any entry
  // was forgotten or changed. Call it after the status call made on a
  // watched entry's path.
  bool TakeChanges();
  // Marks a watched entry's watches used, so they are given back last.
  void Use(const Entry& entry);

  // The stamps of the folders. One whose last change does not lie far
  // enough before `search_began` (this computer's clock) for any later
  // change to show in its times is not settled; empty when such a folder
  // was searched without a name, or one cannot be read.
  static std::vector<FolderStamp> StampsBefore(
      const std::vector<SearchedFolder>& folders, const timespec& search_began);
  // This computer's clock, as folder stamps are judged against it.
  static timespec WallClock();
  // Whether every folder still shows its stamp or, listed again, the same
  // match; a folder that changed long enough ago takes its new stamp.
  static bool StampsHold(Entry& entry);

  // How many folders this memo watches now (for tests).
  std::size_t watched_folders() const { return watches_.size(); }

 private:
  static constexpr std::size_t kMostEntries = 4096;

  bool watch_;
  FolderWatches watches_;
  std::unordered_map<std::string, Entry> entries_;
  // The entry found last: a program names one path many times in a row.
  mutable const std::pair<const std::string, Entry>* last_ = nullptr;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_PATH_MEMO_H_
