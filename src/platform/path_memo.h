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
//   an exact "ANN.PLR" made afterwards, or a folder renamed on the way. Its
//   folders, from the drive's folder down, are watched (inotify): any name
//   made, removed or renamed in them, or the folders themselves moved, is
//   reported by a signal that the kernel raises in the thread that owns the
//   memo before the call that made the change returns, so the check after
//   the caller's own status call sees it at no cost of its own. Where
//   folders cannot be watched (network file systems, whose other computers
//   the kernel does not hear, or no watches left), the entry is checked the
//   plain way: each name found case-blind must still be missing in its
//   exact case, one more status call for each.
#ifndef KORVAN_PLATFORM_PATH_MEMO_H_
#define KORVAN_PLATFORM_PATH_MEMO_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class PathMemo {
 public:
  struct Entry {
    std::string windows;      // canonical Windows form, for messages
    std::string resolved;     // where the names were found
    std::string listed_name;  // the last name as its folder lists it
    // For each name that was found only case-blind, the host path at which
    // the name as given would win: the folder it was found in, and the name
    // as given. Empty for a path found exactly.
    std::vector<std::string> exact_names;
    // Its folders are watched: no exact-name check is needed while no
    // change was reported.
    bool watched = false;
    bool case_blind() const { return !exact_names.empty(); }
  };

  // `watch`: whether case-blind entries may be guarded by watching their
  // folders (false: always the plain check).
  explicit PathMemo(bool watch = true);
  PathMemo(const PathMemo&) = delete;
  PathMemo& operator=(const PathMemo&) = delete;
  ~PathMemo();

  // The entry of a Windows-form path as given; nullptr when none.
  const Entry* Find(const std::string& path) const;
  // Remembers an entry. For one found case-blind, `folders` are the host
  // folders on its way (drive's folder first); they are watched if they
  // can be. A full memo starts afresh.
  void Remember(const std::string& path, Entry entry,
                const std::vector<std::string>& folders);
  void Forget(const std::string& path);
  // Whether a watched folder changed since the last call that answered
  // true; when it did, every watched entry is forgotten. Call it after the
  // status call made on an entry's path.
  bool FoldersChanged();

 private:
  // Watches the folders; false when one of them cannot be (a network file
  // system, no watches left).
  bool Watch(const std::vector<std::string>& folders);
  void ForgetWatched();

  static constexpr std::size_t kMostEntries = 4096;

  std::unordered_map<std::string, Entry> entries_;
  // The entry found last: a program names one path many times in a row.
  mutable const std::pair<const std::string, Entry>* last_ = nullptr;
  int inotify_ = -1;  // -1: no watching in this process
  std::uint64_t seen_ = 0;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_PATH_MEMO_H_
