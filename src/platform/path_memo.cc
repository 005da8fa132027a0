// The memo of resolved paths, and the watches that keep its case-blind
// entries true.
#include "platform/path_memo.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

// Counts the changes the kernel reports in watched folders. A signal handler
// can reach nothing but state of the whole process, hence this one counter
// for every memo of the process.
std::atomic<std::uint64_t> folder_changes{0};
// Set in a child made by fork(): the watches report to the parent's thread,
// so the child must check its entries the plain way.
std::atomic<bool> forked{false};

void OnFolderChange(int) {
  folder_changes.fetch_add(1, std::memory_order_relaxed);
}

int ChangeSignal() { return SIGRTMIN + 5; }

// Takes a signal for the watches, unless another part of the program has.
bool TakeSignal(int signal_number) {
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0 ||
      (current.sa_handler != SIG_DFL && current.sa_handler != OnFolderChange)) {
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnFolderChange;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(signal_number, &action, nullptr) == 0;
}

bool InstallHandlers() {
  static const bool installed = [] {
    // When the queue of real-time signals overflows, the kernel sends SIGIO
    // instead, which would end the program by default.
    if (!TakeSignal(ChangeSignal()) || !TakeSignal(SIGIO)) return false;
    ::pthread_atfork(nullptr, nullptr, [] { forked.store(true); });
    return true;
  }();
  return installed;
}

// File systems whose other computers' changes the kernel does not report.
bool OnNetworkFileSystem(const std::string& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (sshfs and others)
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
      return true;
    default:
      return false;
  }
}

bool Missing(const std::string& host_path) {
  struct stat st;
  return ::lstat(host_path.c_str(), &st) != 0 &&
         (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

PathMemo::PathMemo(bool watch) {
  if (!watch || forked.load() || !InstallHandlers()) return;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return;
  // The signal goes to this thread, so that it is taken when the status
  // call this thread makes returns.
  struct f_owner_ex owner {};
  owner.type = F_OWNER_TID;
  owner.pid = ::gettid();
  if (::fcntl(fd, F_SETOWN_EX, &owner) != 0 ||
      ::fcntl(fd, F_SETSIG, ChangeSignal()) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_ASYNC) != 0) {
    ::close(fd);
    return;
  }
  inotify_ = fd;
  seen_ = folder_changes.load();
}

PathMemo::~PathMemo() {
  if (inotify_ >= 0) ::close(inotify_);
}

const PathMemo::Entry* PathMemo::Find(const std::string& path) const {
  if (last_ != nullptr && last_->first == path) return &last_->second;
  auto found = entries_.find(path);
  if (found == entries_.end()) return nullptr;
  last_ = &*found;
  return &found->second;
}

void PathMemo::Remember(const std::string& path, Entry entry,
                        const std::vector<std::string>& folders) {
  last_ = nullptr;
  if (entries_.size() >= kMostEntries) entries_.clear();
  if (entry.case_blind()) {
    entry.watched = Watch(folders);
    // A change made between the search and the watches is not reported:
    // what the search found must still hold once they stand.
    if (entry.watched) {
      if (Missing(entry.resolved)) return;
      for (const std::string& exact : entry.exact_names) {
        if (!Missing(exact)) return;
      }
    }
  }
  entries_.insert_or_assign(path, std::move(entry));
}

void PathMemo::Forget(const std::string& path) {
  last_ = nullptr;
  entries_.erase(path);
}

bool PathMemo::Watch(const std::vector<std::string>& folders) {
  if (inotify_ < 0 || forked.load()) return false;
  constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR;
  for (const std::string& folder : folders) {
    if (OnNetworkFileSystem(folder)) return false;
    if (::inotify_add_watch(inotify_, folder.c_str(), kChanges) < 0) {
      return false;
    }
  }
  return true;
}

bool PathMemo::FoldersChanged() {
  if (inotify_ < 0) return false;
  if (forked.load(std::memory_order_relaxed)) {
    // The watches answer the parent: from now on the plain checks.
    ::close(inotify_);
    inotify_ = -1;
    ForgetWatched();
    return true;
  }
  const std::uint64_t now = folder_changes.load(std::memory_order_acquire);
  if (now == seen_) return false;
  seen_ = now;
  char events[4096];
  while (::read(inotify_, events, sizeof events) > 0) {
  }
  ForgetWatched();
  return true;
}

void PathMemo::ForgetWatched() {
  last_ = nullptr;
  std::erase_if(entries_, [](const auto& kept) { return kept.second.watched; });
}

}  // namespace platform
