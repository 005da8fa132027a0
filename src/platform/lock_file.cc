// Lock files beside a file: exclusive create, who holds it, refreshes while
// held, and the take-over of one whose holder is gone.
#include "platform/lock_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/error.h"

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

std::mutex held_mutex;
std::vector<LockFile*> held_files;
std::atomic<int> held_count{0};

// The name a taker gives a stale lock file before it removes it, beside it
// and itself a lock file's name: "DSP.Town.dbk.LCK" judged with inode 1a2b
// and time 3c4d becomes "DSP.Town.dbk.1A2B-3C4D.LCK".
std::string ClaimName(const std::string& lock_path, ino_t inode,
                      std::int64_t modified_ns) {
  char identity[48];
  std::snprintf(identity, sizeof identity, ".%llX-%llX",
                static_cast<unsigned long long>(inode),
                static_cast<unsigned long long>(modified_ns));
  return lock_path.substr(0, lock_path.size() - 4) + identity +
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
  const auto age = std::chrono::nanoseconds(
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count() -
      server_ns);
  return watched >= kWatchBeforeTakeOver &&
         (age > kLockFileStaleAfter || watched >= kLockFileStaleAfter);
}

}  // namespace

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
  me.process = ::getpid();
  me.started = ProcessStart("/proc/self/stat");
  me.program = program;
  me.since = LocalTimeText();
  return me;
}

LockFile::LockFile(Descriptor fd, std::string host_path, std::int64_t asked)
    : fd_(std::move(fd)),
      host_path_(std::move(host_path)),
      refreshed_(std::chrono::steady_clock::now()),
      sure_until_ns_(asked + kSureForNs),
      owner_(::getpid()) {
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
  if (::getpid() != owner_) return;
  const bool ours = StillOurs();
  fd_.Close();
  // One that another process took over after this one stalled stays.
  if (ours) ::unlink(host_path_.c_str());
}

std::int64_t LockFile::BootClockNs() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec * std::int64_t{1000000000} + now.tv_nsec;
}

bool LockFile::StillOurs() const {
  // On a network disk the look below is two round trips, made before every
  // write: a move would pay for it three times in a few milliseconds.
  if (BootClockNs() < sure_until_ns_) return true;
  struct stat mine, there;
  return ::fstat(fd_.get(), &mine) == 0 &&
         ::lstat(host_path_.c_str(), &there) == 0 &&
         mine.st_ino == there.st_ino && mine.st_dev == there.st_dev;
}

void LockFile::Refresh() {
  // Best effort: a file system that cannot set times leaves the holder to
  // be judged by the bound alone.
  const std::int64_t asked = BootClockNs();
  const bool changed = ::futimens(fd_.get(), nullptr) == 0;
  refreshed_ = std::chrono::steady_clock::now();
  // Only a refresh made while the file was surely ours keeps it so: one
  // made after a stall may have changed a file another process already
  // took over, and the next write must look.
  if (changed && asked < sure_until_ns_) sure_until_ns_ = asked + kSureForNs;
}

void LockFile::RefreshHeld() {
  if (held_count.load(std::memory_order_relaxed) == 0) return;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> guard(held_mutex);
  for (LockFile* file : held_files) {
    if (now - file->refreshed_ >= kLockFileRefreshEvery) file->Refresh();
  }
}

bool LockFile::Held(const std::string& host_path) {
  if (held_count.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard<std::mutex> guard(held_mutex);
  for (const LockFile* file : held_files) {
    if (file->host_path_ == host_path && file->owner_ == ::getpid()) {
      return true;
    }
  }
  return false;
}

LockFileClaim::LockFileClaim(std::string host_path, std::string windows,
                             LockFileHolder me)
    : host_path_(std::move(host_path)),
      windows_(std::move(windows)),
      me_(std::move(me)) {}

std::unique_ptr<LockFile> LockFileClaim::TryTake() {
  // A round follows a lock file that went away or was taken over.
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
      return std::make_unique<LockFile>(std::move(file), host_path_, asked);
    }
    if (errno != EEXIST) {
      throw ErrnoError("cannot create the lock file of", windows_, errno);
    }
    std::optional<Seen> seen = Look();
    if (!seen) continue;  // its holder removed it meanwhile
    if (Judge(*seen) == Verdict::kHeld) return nullptr;
    if (!RemoveIfStill(*seen)) return nullptr;
    last_.reset();
  }
  return nullptr;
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
  return seen;
}

LockFileClaim::Verdict LockFileClaim::Judge(const Seen& seen) {
  const auto now = std::chrono::steady_clock::now();
  if (!last_ || !(seen == *last_)) {
    // A refresh, or another holder: alive a moment ago either way.
    last_ = seen;
    unchanged_since_ = now;
  }
  const LockFileHolder holder = LockFileHolder::Parse(seen.content);
  holder_ = holder.Text();
  if (!holder.system.empty() && holder.system == me_.system &&
      holder.computer == me_.computer) {
    // This very system: its process table tells.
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
    return false;
  }
  claim_seen_.reset();
  const std::optional<Seen> linked = LookAt(claim);
  const bool judged = linked && *linked == seen;
  // Only the taker that made the claim removes the judged file, so the
  // path still holds it; a newer lock file found there stays.
  if (judged) ::unlink(host_path_.c_str());
  ::unlink(claim.c_str());
  return judged;
}

bool LockFileClaim::RemoveIfStillUnclaimed(const Seen& seen) const {
  struct stat st;
  if (::lstat(host_path_.c_str(), &st) != 0) return IsMissing(errno);
  if (st.st_ino != seen.inode || ModifiedNs(st) != seen.modified_ns) {
    return false;
  }
  return ::unlink(host_path_.c_str()) == 0 || IsMissing(errno);
}

void LockFileClaim::DropDeadClaim(const std::string& claim) {
  // A live taker holds its claim for a few requests to the server. One that
  // stood unchanged while we watched, as long as a lock file's holder is
  // watched, belongs to a taker that died, and would keep the stale lock
  // file forever; the wait goes on past its deadline until it is gone.
  const std::optional<Seen> seen = LookAt(claim);
  if (!seen) return;
  const auto now = std::chrono::steady_clock::now();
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
    const std::chrono::milliseconds sleep = backoff.Next(deadline);
    std::this_thread::sleep_for(
        sleep.count() > 0 ? sleep : std::chrono::milliseconds(100));
  }
}

}  // namespace platform
