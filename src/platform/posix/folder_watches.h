// Watches over host folders: which of them saw a name made, removed or
// renamed in them, or were moved or removed themselves, told by the kernel
// (inotify) before the call that made the change returns, whichever process
// made it.
//
// The path memo keeps its case-blind entries true with one of these; any
// other part of the program that must follow changes made by other programs
// makes its own (its own descriptor and its own bound):
//
//   FolderWatches watches;
//   int watch = watches.Watch("/host/folder");  // -1: cannot be watched
//   ...
//   FolderWatches::Changes changes = watches.TakeChanges();
//   if (changes.everything || changes.Touches(watch)) ...
//
// TakeChanges never waits: call it when the answer is needed, or when
// descriptor() turns readable (an event loop's notifier on it), and never
// read the descriptor yourself. A watch of a folder on a network file system
// is refused (the kernel does not hear the other computers' changes), and so
// is every watch in a child made by fork() (the descriptor is shared with the
// parent, whose changes the child would take away).
//
// At most `most_watches` folders are watched; watching one more gives back
// the least recently used (Use marks a watch used), and TakeChanges names it
// among `given_back`. Not safe for use by several threads at once.
//
// What counts as a change is chosen once: names made, removed or renamed in
// the folder (what the path memo needs), or also any write or time set of a
// file in it (what a watch of files' content needs, HostFileWatch); reads,
// opens and locks never count.
#ifndef KORVAN_PLATFORM_POSIX_FOLDER_WATCHES_H_
#define KORVAN_PLATFORM_POSIX_FOLDER_WATCHES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class ReadinessRing;

// Whether a host folder lies on a file system whose other computers'
// changes the kernel does not report (NFS, SMB, FUSE and the like); true
// when it cannot be told.
bool OnNetworkFileSystem(const std::string& host_folder);

class FolderWatches {
 public:
  // Enough for every folder of a world and the program's own; the user's
  // limit of watches (often 8 192) is shared by all their programs.
  static constexpr std::size_t kMostWatches = 256;

  enum class Events { kNames, kNamesAndContent };

  struct Changes {
    // Changes may have been missed (the kernel's queue overflowed) or the
    // watches stopped working (a child made by fork()): every watch counts
    // as changed.
    bool everything = false;
    // Watches whose folders changed, or that the kernel dropped (the folder
    // was removed).
    std::vector<int> changed;
    // Watches given back to stay within the bound.
    std::vector<int> given_back;
    // What changed in the folders, by name as the folder lists it, one entry
    // per event; an empty name is the folder itself (moved, removed, or its
    // watch dropped).
    struct Entry {
      int watch = -1;
      std::string name;
    };
    std::vector<Entry> entries;

    bool any() const {
      return everything || !changed.empty() || !given_back.empty();
    }
    // Whether the watch's folder changed (or may have).
    bool Touches(int watch) const;
  };

  // How TakeChanges learns that nothing happened.
  enum class Asking {
    // One read of the kernel's queue, which finds it empty.
    kRead,
    // No system call at all, where the kernel can say so through a ring of
    // completions (readiness_ring.h) and the caller is the thread that
    // made the watches; else one read. For a caller that asks after every
    // status call it makes (the path memo).
    kRingFirst,
  };

  explicit FolderWatches(std::size_t most_watches = kMostWatches,
                         Events events = Events::kNames,
                         Asking asking = Asking::kRead);
  FolderWatches(const FolderWatches&) = delete;
  FolderWatches& operator=(const FolderWatches&) = delete;
  ~FolderWatches();

  // Watches a host folder (a symbolic link is followed: the folder it leads
  // to now is watched), marking it used; the same folder gives the same
  // number. -1 when it cannot be watched.
  int Watch(const std::string& host_folder);
  // Marks a watch used, so that it is given back last.
  void Use(int watch);
  // Gives a watch back that is no longer needed (the user's watches are
  // shared by all their programs).
  void Unwatch(int watch);
  // What the kernel reported since the last call, and the watches given
  // back meanwhile. One system call when nothing happened, none with
  // Asking::kRingFirst where the ring works. A change that another process
  // made before the caller's last system call returned is always taken.
  Changes TakeChanges();

  // The descriptor that turns readable when changes wait; -1 before the
  // first watch and where nothing can be watched.
  int descriptor() const { return inotify_; }
  std::size_t size() const { return watches_.size(); }

 private:
  bool Open();
  void GiveBackLeastRecentlyUsed();

  std::size_t most_watches_;
  std::uint32_t events_;
  Asking asking_;
  int inotify_ = -1;
  std::unique_ptr<ReadinessRing> ring_;  // with kRingFirst, once watching
  bool failed_ = false;  // inotify could not be set up: nothing is watched
  std::uint64_t clock_ = 0;
  // Watch number -> when it was last used.
  std::unordered_map<int, std::uint64_t> watches_;
  std::vector<int> given_back_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_FOLDER_WATCHES_H_
