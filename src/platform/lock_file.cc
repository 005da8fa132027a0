// Lock files beside a file: exclusive create, who holds it, refreshes while
// held, and the take-over of one whose holder is gone.
#include "platform/lock_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/own_names.h"

namespace platform {

namespace {

// A holder of another computer whose file time stood still this long while
// we watched is not shown alive (it refreshes every second).
constexpr std::chrono::milliseconds kWatchBeforeTakeOver =
    kLockFileWatchBeforeTakeOver;
constexpr std::int64_t kSureForNs =
    std::chrono::duration_cast<std::chrono::nanoseconds>(kLockFileSureFor)
        .count();
constexpr std::int64_t kMaxContent = 4096;

std::atomic<std::int64_t> clocks_moved_ns{0};
std::atomic<bool> sleeps_move_clocks{false};

std::mutex held_mutex;
std::vector<LockFile*> held_files;
std::atomic<int> held_count{0};

// The name a taker gives a stale lock file before it removes it, beside it
// and itself a lock file's name: "DSP.Town.dbk.LCK" judged with inode 1a2b
// and time 3c4d becomes "DSP.Town.dbk.1A2B-3C4D.LCK".
// A lock file's name so long that the claim's would not fit keeps less of
// its own (every taker cuts it alike, and the identity tells files apart).
std::string ClaimName(const std::string& lock_path, ino_t inode,
                      std::int64_t modified_ns) {
  char identity[48];
  std::snprintf(identity, sizeof identity, ".%llX-%llX",
                static_cast<unsigned long long>(inode),
                static_cast<unsigned long long>(modified_ns));
  const std::size_t slash = lock_path.rfind('/') + 1;
  std::string stem = lock_path.substr(slash, lock_path.size() - 4 - slash);
  const std::size_t most = kLongestFileName - 4 - std::strlen(identity);
  if (stem.size() > most) stem.resize(most);
  return lock_path.substr(0, slash) + stem + identity +
         lock_path.substr(lock_path.size() - 4);
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Trimmed(std::string text) {
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// The start of a process in clock ticks since boot (field 22 of its stat
// line, counted after the program's name, which may hold blanks); 0 when
// unknown.
std::int64_t ProcessStart(const std::string& stat_path) {
  const std::string line = ReadSmallFile(stat_path);
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  // Field 3 (the state) is the first after the name; 22 is the start.
  for (int number = 3; number <= 22 && (fields >> field); ++number) {
    if (number == 22) return std::stoll(field);
  }
  return 0;
}

// Whether the process `process`, started at `started`, still runs on this
// system. A process of the same number started at another time is another.
bool ProcessAlive(std::int64_t process, std::int64_t started) {
  if (process <= 0) return false;
  const std::string stat_path = "/proc/" + std::to_string(process) + "/stat";
  if (::access("/proc/self/stat", R_OK) == 0) {
    if (::access(stat_path.c_str(), F_OK) != 0) return false;
    const std::int64_t now = ProcessStart(stat_path);
    return started == 0 || now == 0 || now == started;
  }
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &local);
  return text;
}

std::int64_t ModifiedNs(const struct stat& st) {
  return st.st_mtim.tv_sec * std::int64_t{1000000000} + st.st_mtim.tv_nsec;
}

std::int64_t ChangedNs(const struct stat& st) {
  return st.st_ctim.tv_sec * std::int64_t{1000000000} + st.st_ctim.tv_nsec;
}

// Whether a file of another computer, watched unchanged for `watched`, with
// its last time `server_ns` by the server's clock, is left by a holder that
// is gone: its age counts by the server's time, and the watch, by ours,
// covers clocks that disagree.
bool StoodStill(std::chrono::steady_clock::duration watched,
                std::int64_t server_ns) {
  const auto age =
      std::chrono::nanoseconds(lock_clocks::SystemNowNs() - server_ns);
  return watched >= kWatchBeforeTakeOver &&
         (age > kLockFileStaleAfter || watched >= kLockFileStaleAfter);
}

// After a take-over, under the new lock file: what the holder that is gone
// left beside the file ("DSP.Town.dbk.LCK" guards "Town.dbk"): the staging
// files of its own names, the second name of the version its rewrite read,
// and its lock file under the name it was being removed by. No live writer
// holds the lock file, so none of them is a live writer's.
void DropLeftByGoneHolder(const std::string& lock_path) {
  const std::size_t slash = lock_path.rfind('/') + 1;
  const std::string folder = lock_path.substr(0, slash);
  const std::string lock_name = lock_path.substr(slash);
  const std::string file = lock_name.substr(4, lock_name.size() - 8);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()),
                                          &::closedir);
  if (!dir) return;
  std::vector<std::string> left;
  while (dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    // A lock file's own name carries two "-" at least; a claim's one.
    const bool own_lock_name =
        IsOwnNameOf(name, lock_name) &&
        std::count(name.begin() + lock_name.size() - 4, name.end(), '-') >= 2;
    if (IsOwnNameOf(name, "DSP." + file + ".NEW") ||
        IsOwnNameOf(name, "ZEF." + file + ".NEW") ||
        name == "DSP." + file + ".OLD" || own_lock_name) {
      left.push_back(name);
    }
  }
  for (const std::string& name : left) ::unlink((folder + name).c_str());
}

}  // namespace

namespace lock_clocks {

void MoveOn(std::chrono::nanoseconds by) { clocks_moved_ns += by.count(); }

void SetSleepsMoveOn(bool on) { sleeps_move_clocks = on; }

void Reset() {
  clocks_moved_ns = 0;
  sleeps_move_clocks = false;
}

std::chrono::steady_clock::time_point SteadyNow() {
  return std::chrono::steady_clock::now() +
         std::chrono::nanoseconds(clocks_moved_ns.load());
}

std::int64_t SystemNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
             .count() +
         clocks_moved_ns.load();
}

}  // namespace lock_clocks

std::string LockFileHolder::Text() const {
  if (program.empty() && process == 0 && computer.empty()) {
    return "a holder that left no name";
  }
  std::string text = program.empty() ? "a program" : program;
  if (process > 0) text += " (process " + std::to_string(process) + ")";
  text += " on computer " + (computer.empty() ? "?" : computer);
  if (!since.empty()) text += " since " + since;
  return text;
}

LockFileHolder LockFileHolder::Parse(const std::string& content) {
  LockFileHolder holder;
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    line = Trimmed(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    try {
      if (key == "Computer") holder.computer = value;
      if (key == "System") holder.system = value;
      if (key == "Namespace") holder.pid_namespace = value;
      if (key == "Process") holder.process = std::stoll(value);
      if (key == "Started") holder.started = std::stoll(value);
      if (key == "Program") holder.program = value;
      if (key == "Since") holder.since = value;
    } catch (const std::exception&) {
      // A damaged number: the holder stays unknown in that respect.
    }
  }
  return holder;
}

LockFileHolder ThisProcess(const std::string& computer,
                           const std::string& program) {
  LockFileHolder me;
  me.computer = computer;
  me.system = Trimmed(ReadSmallFile("/proc/sys/kernel/random/boot_id"));
  char link[64] = {};
  const ssize_t length = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
  if (length > 0) me.pid_namespace.assign(link, length);
  me.process = ::getpid();
  me.started = ProcessStart("/proc/self/stat");
  me.program = program;
  me.since = LocalTimeText();
  return me;
}

LockFile::LockFile(Descriptor fd, std::string host_path, std::int64_t asked,
                   const void* holder)
    : fd_(std::move(fd)),
      host_path_(std::move(host_path)),
      refreshed_(lock_clocks::SteadyNow()),
      sure_until_ns_(asked + kSureForNs),
      owner_(::getpid()),
      holder_(holder) {
  std::lock_guard<std::mutex> guard(held_mutex);
  held_files.push_back(this);
  ++held_count;
}

LockFile::~LockFile() {
  {
    std::lock_guard<std::mutex> guard(held_mutex);
    held_files.erase(std::find(held_files.begin(), held_files.end(), this));
    --held_count;
  }
  // A child made by fork() inherits the object, not the lock.
  if (::getpid() == owner_) Remove();
  fd_.Close();
}

void LockFile::Remove() {
  // A look followed by a removal would remove a new holder's file when this
  // one stalled between the two; so the file is first moved to a name of
  // this holder's own (one request to the server, as the removal), looked
  // at there, and removed or put back.
  const std::size_t slash = host_path_.rfind('/') + 1;
  const std::string aside = host_path_.substr(0, slash) +
                            OwnName(host_path_.substr(slash), ComputerName(""));
  if (::rename(host_path_.c_str(), aside.c_str()) != 0) {
    // Gone (taken over and removed), or a file system without renames of
    // such files: the look and the removal.
    if (!IsMissing(errno) && StillOurs()) ::unlink(host_path_.c_str());
    return;
  }
  bool ours = SureNow();
  if (!ours) {
    struct stat mine, moved;
    ours = ::fstat(fd_.get(), &mine) == 0 &&
           ::lstat(aside.c_str(), &moved) == 0 && mine.st_ino == moved.st_ino &&
           mine.st_dev == moved.st_dev;
  }
  // Another holder's file goes back to its path, never over a newer one.
  if (!ours) ::link(aside.c_str(), host_path_.c_str());
  ::unlink(aside.c_str());
}

std::int64_t LockFile::BootClockNs() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec * std::int64_t{1000000000} + now.tv_nsec +
         clocks_moved_ns.load();
}

bool LockFile::StillOurs() const {
  // On a network disk the look below is two round trips, made before every
  // write: a move would pay for it three times in a few milliseconds.
  if (SureNow()) return true;
  struct stat mine, there;
  return ::fstat(fd_.get(), &mine) == 0 &&
         ::lstat(host_path_.c_str(), &there) == 0 &&
         mine.st_ino == there.st_ino && mine.st_dev == there.st_dev;
}

void LockFile::Check(const std::string& windows) const {
  if (!StillOurs()) {
    throw Error("cannot write", windows,
                "its lock file was taken over by another program while this "
                "one stalled; nothing more was written")
        .SetLockLost();
  }
}

bool LockFile::SureNow() const { return BootClockNs() < sure_until_ns_; }

void LockFile::Refresh() {
  // Best effort: a file system that cannot set times leaves the holder to
  // be judged by the bound alone.
  const std::int64_t asked = BootClockNs();
  const bool changed = ::futimens(fd_.get(), nullptr) == 0;
  refreshed_ = lock_clocks::SteadyNow();
  // Only a refresh made while the file was surely ours keeps it so: one
  // made after a stall may have changed a file another process already
  // took over, and the next write must look.
  if (changed && asked < sure_until_ns_) sure_until_ns_ = asked + kSureForNs;
}

void LockFile::RefreshHeld() {
  if (held_count.load(std::memory_order_relaxed) == 0) return;
  const auto now = lock_clocks::SteadyNow();
  std::lock_guard<std::mutex> guard(held_mutex);
  const pid_t self = ::getpid();
  for (LockFile* file : held_files) {
    // A child made by fork() inherits the objects, not the holds.
    if (file->owner_ != self) continue;
    if (now - file->refreshed_ >= kLockFileRefreshEvery) file->Refresh();
  }
}

bool LockFile::Held(const std::string& host_path, const void* holder) {
  if (held_count.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard<std::mutex> guard(held_mutex);
  for (const LockFile* file : held_files) {
    if (file->host_path_ == host_path && file->owner_ == ::getpid() &&
        file->holder_ == holder) {
      return true;
    }
  }
  return false;
}

LockFileClaim::LockFileClaim(std::string host_path, std::string windows,
                             LockFileHolder me, const void* taker)
    : host_path_(std::move(host_path)),
      windows_(std::move(windows)),
      me_(std::move(me)),
      taker_(taker) {}

std::unique_ptr<LockFile> LockFileClaim::TryTake() {
  unremovable_.clear();
  // A round follows a lock file that went away or was taken over.
  bool took_over = false;
  for (int round = 0; round < 3; ++round) {
    const std::int64_t asked = LockFile::BootClockNs();
    int fd = ::open(host_path_.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      Descriptor file(fd);
      me_.process = ::getpid();
      me_.since = LocalTimeText();
      std::string content =
          "Computer=" + me_.computer + "\r\nSystem=" + me_.system +
          "\r\nNamespace=" + me_.pid_namespace +
          "\r\nProcess=" + std::to_string(me_.process) +
          "\r\nStarted=" + std::to_string(me_.started) +
          "\r\nProgram=" + me_.program + "\r\nSince=" + me_.since + "\r\n";
      try {
        WriteFully(file.get(), content, 0, true, windows_);
      } catch (...) {
        ::unlink(host_path_.c_str());
        throw;
      }
      last_.reset();
      awaiting_takeover_ = false;
      if (took_over) DropLeftByGoneHolder(host_path_);
      return std::make_unique<LockFile>(std::move(file), host_path_, asked,
                                        taker_);
    }
    if (errno != EEXIST) {
      throw ErrnoError("cannot create the lock file of", windows_, errno);
    }
    std::optional<Seen> seen = Look();
    if (!seen) continue;  // its holder removed it meanwhile
    if (!seen->regular) {
      // Never a holder's: a folder or such at the name stays, and the wait
      // ends at its deadline.
      CannotRemove(
          "a folder or other file that is no lock file stands at "
          "its name");
      return nullptr;
    }
    if (Judge(*seen) == Verdict::kHeld) return nullptr;
    if (const std::string why = WhyNotRemovable(*seen); !why.empty()) {
      CannotRemove(why);
      return nullptr;
    }
    if (!RemoveIfStill(*seen)) return nullptr;
    took_over = true;
    last_.reset();
  }
  return nullptr;
}

std::string LockFileClaim::LockFileWindows() const {
  return windows_.substr(0, windows_.rfind('\\') + 1) +
         host_path_.substr(host_path_.rfind('/') + 1);
}

std::string LockFileClaim::Holder() const {
  return holder_.empty() ? "another program" : holder_;
}

std::optional<LockFileClaim::Seen> LockFileClaim::LookAt(
    const std::string& path) const {
  Seen seen;
  struct stat st;
  Descriptor fd(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (fd.get() >= 0) {
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    try {
      seen.content = ReadFully(fd.get(), 0, kMaxContent, windows_);
    } catch (const Error&) {
      // Judged by its time alone.
    }
  } else if (IsMissing(errno) || ::lstat(path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  seen.inode = st.st_ino;
  seen.modified_ns = ModifiedNs(st);
  seen.changed_ns = ChangedNs(st);
  seen.regular = S_ISREG(st.st_mode);
  seen.owner = st.st_uid;
  return seen;
}

LockFileClaim::Verdict LockFileClaim::Judge(const Seen& seen) {
  const auto now = lock_clocks::SteadyNow();
  if (!last_ || !(seen == *last_)) {
    // A refresh, or another holder: alive a moment ago either way.
    last_ = seen;
    unchanged_since_ = now;
  }
  const LockFileHolder holder = LockFileHolder::Parse(seen.content);
  holder_ = holder.Text();
  if (!holder.system.empty() && holder.system == me_.system &&
      holder.computer == me_.computer && !holder.pid_namespace.empty() &&
      holder.pid_namespace == me_.pid_namespace) {
    // This very system, and process numbers counted alike (a container on
    // it counts its own): its process table tells.
    awaiting_takeover_ = false;
    return ProcessAlive(holder.process, holder.started) ? Verdict::kHeld
                                                        : Verdict::kTakeOver;
  }
  // Another computer: a live holder refreshes the file's time every
  // second. The file's age counts from its last refresh by the server's
  // time; the watch, by ours, covers clocks that disagree.
  const auto watched = now - unchanged_since_;
  awaiting_takeover_ = watched >= kWatchBeforeTakeOver;
  return StoodStill(watched, seen.modified_ns) ? Verdict::kTakeOver
                                               : Verdict::kHeld;
}

bool LockFileClaim::RemoveIfStill(const Seen& seen) {
  // Several waiters may judge one lock file stale at once. A look followed
  // by a removal would let a slow one remove the file that a quick one had
  // just created in its place, and both would hold it. So a taker first
  // gives the file it judged a second name made from that file's identity:
  // only one taker makes the name, and the name leads to whatever stood at
  // the path, which is then compared with what was judged.
  const std::string claim = ClaimName(host_path_, seen.inode, seen.modified_ns);
  if (::link(host_path_.c_str(), claim.c_str()) != 0) {
    const int error = errno;
    if (IsMissing(error)) return true;  // removed meanwhile: free
    if (error == EEXIST) {
      DropDeadClaim(claim);
      return false;  // another taker's: it removes the file
    }
    if (CannotLink(error)) return RemoveIfStillUnclaimed(seen);
    // Refused for good (the rights of the folder, a name too long): the
    // wait ends at its deadline instead of trying for ever.
    CannotRemove(std::strerror(error));
    return false;
  }
  claim_seen_.reset();
  const std::optional<Seen> linked = LookAt(claim);
  const bool judged = linked && *linked == seen;
  // Only the taker that made the claim removes the judged file, so the
  // path still holds it; a newer lock file found there stays.
  bool removed = judged;
  if (judged && ::unlink(host_path_.c_str()) != 0 && !IsMissing(errno)) {
    CannotRemove(std::strerror(errno));
    removed = false;
  }
  ::unlink(claim.c_str());
  return removed;
}

std::string LockFileClaim::WhyNotRemovable(const Seen& seen) const {
  const std::string folder = host_path_.substr(0, host_path_.rfind('/') + 1);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return "";
  // In a sticky folder only the file's owner, the folder's and an
  // administrator remove a file: the claim, a second name of the same
  // file, could not be removed either.
  const uid_t me = ::geteuid();
  if ((st.st_mode & S_ISVTX) != 0 && me != 0 && me != st.st_uid &&
      me != seen.owner) {
    return "it belongs to another user in a folder that keeps each user's "
           "files (sticky)";
  }
  return "";
}

void LockFileClaim::CannotRemove(const std::string& why) {
  unremovable_ = why;
  awaiting_takeover_ = false;
}

bool LockFileClaim::RemoveIfStillUnclaimed(const Seen& seen) {
  struct stat st;
  if (::lstat(host_path_.c_str(), &st) != 0) return IsMissing(errno);
  if (st.st_ino != seen.inode || ModifiedNs(st) != seen.modified_ns) {
    return false;
  }
  if (::unlink(host_path_.c_str()) == 0 || IsMissing(errno)) return true;
  CannotRemove(std::strerror(errno));
  return false;
}

void LockFileClaim::DropDeadClaim(const std::string& claim) {
  // A live taker holds its claim for a few requests to the server. One that
  // stood unchanged while we watched, as long as a lock file's holder is
  // watched, belongs to a taker that died, and would keep the stale lock
  // file forever; the wait goes on past its deadline until it is gone.
  const std::optional<Seen> seen = LookAt(claim);
  if (!seen) return;
  const auto now = lock_clocks::SteadyNow();
  if (!claim_seen_ || !(*seen == *claim_seen_)) {
    claim_seen_ = seen;
    claim_unchanged_since_ = now;
  }
  awaiting_takeover_ = true;
  // The claim's age counts from the link that made it.
  if (StoodStill(now - claim_unchanged_since_, seen->changed_ns)) {
    ::unlink(claim.c_str());
    claim_seen_.reset();
  }
}

std::unique_ptr<LockFile> WaitForLockFile(
    LockFileClaim& claim, const Deadline& deadline,
    const std::function<void()>& between) {
  Backoff backoff;
  for (;;) {
    if (std::unique_ptr<LockFile> taken = claim.TryTake()) return taken;
    if (deadline.Passed() && !claim.AwaitingTakeover()) {
      if (!claim.Unremovable().empty()) {
        throw Error("cannot lock", claim.windows(),
                    "its lock file " + claim.LockFileWindows() +
                        " cannot be removed (" + claim.Unremovable() +
                        "); waited " + BoundText(deadline.bound()) +
                        "; nothing was read or written")
            .SetBusy();
      }
      throw Error("cannot lock", claim.windows(),
                  "still locked by " + claim.Holder() +
                      " (its lock file) after " + BoundText(deadline.bound()) +
                      "; nothing was read or written")
          .SetBusy();
    }
    if (between) between();
    LockFile::RefreshHeld();
    // Past the deadline, while the holder awaits take-over, at the pace of
    // the longest step.
    std::chrono::milliseconds sleep = backoff.Next(deadline);
    if (sleep.count() == 0) sleep = std::chrono::milliseconds(100);
    if (sleeps_move_clocks) {
      lock_clocks::MoveOn(sleep);
    } else {
      std::this_thread::sleep_for(sleep);
    }
  }
}

}  // namespace platform
