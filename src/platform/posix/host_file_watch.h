// The host's FileWatch: folder watches (folder_watches.h) on the folders of
// the watched files, hearing content changes too.
//
// A folder is watched rather than each file: the store replaces a databank
// by renaming a new file over it, which ends a watch on the old file, while
// the folder's watch hears the rename and every later write alike. An event
// counts for a watched file when its name matches the file's name with the
// ASCII letters folded and the other bytes left out: a file found case-blind
// is heard under any case, and a wider match only costs the caller a look.
//
// The watches are the path memo's kind (inotify read without signals) in a
// set of their own, whose descriptor the caller's event loop waits on.
// Folders that FolderWatches refuses (network file systems and FUSE mounts,
// whose files change where this kernel does not see it; missing folders; no
// watches left) leave their files unheard.
#ifndef KORVAN_PLATFORM_POSIX_HOST_FILE_WATCH_H_
#define KORVAN_PLATFORM_POSIX_HOST_FILE_WATCH_H_

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_watch.h"
#include "platform/posix/folder_watches.h"

namespace platform {

class HostFileWatch final : public FileWatch {
 public:
  // `to_host` gives the host path of a Windows-form path (it may throw).
  explicit HostFileWatch(
      std::function<std::string(const std::string&)> to_host);

  void Watch(const std::vector<std::string>& paths) override;
  int descriptor() const override { return watches_.descriptor(); }
  std::vector<std::string> TakeHeard() override;
  const std::vector<std::string>& unheard() const override { return unheard_; }

  // The name as events are matched (see above), for tests.
  static std::string MatchKey(const std::string& name);

 private:
  struct Folder {
    int watch = -1;  // -1: not heard
    // Match key of a file's name -> the paths given for it.
    std::unordered_multimap<std::string, std::string> files;
  };

  // Every path of the folders under `watch` (of all when -1) counts as
  // changed.
  void AllChanged(int watch, std::vector<std::string>& changed) const;

  std::function<std::string(const std::string&)> to_host_;
  FolderWatches watches_;
  std::map<std::string, Folder> folders_;  // by host folder
  std::vector<std::string> unheard_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_HOST_FILE_WATCH_H_
