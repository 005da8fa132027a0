// The lock of a world's turns: of all the korvan-turns that run for the
// computers that play one world, the one that holds the lock file
// "Turns.lock" in the world's folder (on the share) runs the turns; the
// others follow, and one of them takes the lock over when its holder is
// gone.
//
// A lock file, not a lock of the kernel: a kernel's lock does not reach the
// other computers on many shares (FUSE clients, NFS without its lock
// service), and where it does, the server keeps the lock of a computer that
// went away for a minute or more (NFS leases). The holder writes the file
// anew at every beat; a follower that watched it stand still for
// kStaleAfter takes it over: it first gives the stale file a second name
// made from its identity (a hard link, which only one computer can make), so
// that of several followers only one removes it, and then creates its own
// with an exclusive create, which the server decides.
#ifndef KORVAN_DEMO_TURN_LOCK_H_
#define KORVAN_DEMO_TURN_LOCK_H_

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace demo {

inline constexpr char kTurnLockName[] = "Turns.lock";

class TurnLock {
 public:
  using Clock = std::chrono::steady_clock;
  // The holder writes the file this often (a beat is never longer).
  static constexpr std::chrono::milliseconds kRefreshEvery{1000};
  // A lock file that stood still this long, as a follower watched it, has
  // lost its holder.
  static constexpr std::chrono::milliseconds kStaleAfter{5000};

  enum class Change {
    kNone,
    kTook,      // the lock was free, and this program took it
    kTookOver,  // its holder was gone, and this program took it over
    kLost,      // another program holds it now (this one stalled)
  };

  // The lock file at `host_path`; `holder` says who this program is, for
  // people ("korvan-turns process 4242 on computer ANN").
  TurnLock(std::string host_path, std::string holder);
  // Removes the lock file when this program holds it.
  ~TurnLock();
  TurnLock(const TurnLock&) = delete;
  TurnLock& operator=(const TurnLock&) = delete;

  // One look at `now`: takes a free lock, refreshes a held one (noticing
  // when another program took it over meanwhile), and watches another's,
  // taking it over once it stood still for kStaleAfter. Returns whether
  // this program holds the lock. Throws std::runtime_error naming the file
  // when the folder refuses (the lock is then not held).
  bool Beat(Clock::time_point now);
  // Gives the lock up at once (the file goes), so that a follower takes it
  // at its next beat rather than after kStaleAfter.
  void Release();

  bool held() const { return held_; }
  // What the last Beat changed.
  Change change() const { return change_; }
  // Who holds the lock as its file says; "" when no file was read.
  const std::string& holder() const { return holder_; }
  // After kTookOver, whom the lock was taken from.
  const std::string& previous_holder() const { return previous_holder_; }
  const std::string& host_path() const { return host_path_; }

 private:
  // What a look saw: the content, which its holder writes anew at every
  // beat (with its own id and the beat's number).
  struct Seen {
    std::string content;
    bool operator==(const Seen&) const = default;
  };
  // The file at the path, read without following a link; nullopt when
  // none stands there.
  std::optional<Seen> Look() const;
  static std::optional<Seen> LookAt(const std::string& path);
  // Creates the lock file with an exclusive create; false when one stands
  // there.
  bool Create();
  // Writes the file anew when it is still this program's; false otherwise.
  bool Refresh();
  // Removes the stale file `seen` when no other follower got to it first;
  // true when the path is free for a create.
  bool RemoveStale(const Seen& seen, Clock::time_point now);
  std::string Content() const;
  static std::string HolderIn(const std::string& content);
  static std::string IdIn(const std::string& content);

  std::string host_path_;
  std::string holder_of_mine_;
  std::string id_;  // this program's: the file is its own while it holds it
  long beat_ = 0;
  bool held_ = false;
  Change change_ = Change::kNone;
  std::string holder_;
  std::string previous_holder_;
  std::optional<Seen> watched_;
  Clock::time_point unchanged_since_;
};

}  // namespace demo

#endif  // KORVAN_DEMO_TURN_LOCK_H_
