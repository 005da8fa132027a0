// The host's FileWatch: inotify watches on the folders of the watched files.
//
// A folder is watched rather than each file: the store replaces a databank
// by renaming a new file over it, which ends a watch on the old file, while
// the folder's watch hears the rename and every later write alike. An event
// counts for a watched file when its name matches the file's name with the
// ASCII letters folded and the other bytes left out: a file found case-blind
// is heard under any case, and a wider match only costs the caller a look.
//
// The kernel facility is the one the path memo uses (path_memo.h), on a
// descriptor of its own: the memo's descriptor raises a signal at every
// event and forgets all its watched entries at any, so sharing it would make
// every write of a watched file cost the memo its entries, and an event loop
// waits on a descriptor that nobody else reads. This one raises no signal.
//
// Folders on a network file system (and any FUSE mount, whose files may be
// changed where this kernel does not see it) are not watched: their files
// are unheard, as are files whose folder is missing or cannot be watched.
#ifndef KORVAN_PLATFORM_HOST_FILE_WATCH_H_
#define KORVAN_PLATFORM_HOST_FILE_WATCH_H_

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_watch.h"

namespace platform {

class HostFileWatch final : public FileWatch {
 public:
  // `to_host` gives the host path of a Windows-form path (it may throw).
  explicit HostFileWatch(
      std::function<std::string(const std::string&)> to_host);
  ~HostFileWatch() override;
  HostFileWatch(const HostFileWatch&) = delete;
  HostFileWatch& operator=(const HostFileWatch&) = delete;

  void Watch(const std::vector<std::string>& paths) override;
  int descriptor() const override { return inotify_; }
  std::vector<std::string> TakeHeard() override;
  const std::vector<std::string>& unheard() const override { return unheard_; }

  // The name as events are matched (see above), for tests.
  static std::string MatchKey(const std::string& name);

 private:
  struct Folder {
    int watch = -1;  // -1: not heard
    // On a file system whose changes are not heard: not tried again.
    bool network = false;
    // Match key of a file's name -> the paths given for it.
    std::unordered_multimap<std::string, std::string> files;
  };

  // Watches a host folder; -1 when it cannot be heard, with `network` set
  // when it never can be.
  int WatchFolder(const std::string& host_folder, bool& network);
  void Unwatch(int watch);
  // Every path of the folders under `watch` (all when -1) counts as changed.
  void AllChanged(int watch, std::vector<std::string>& changed);

  std::function<std::string(const std::string&)> to_host_;
  int inotify_ = -1;
  std::map<std::string, Folder> folders_;  // by host folder
  std::vector<std::string> unheard_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_HOST_FILE_WATCH_H_
