// The work of korvan-turns, the demo's game program "Korvan": it registers
// in the status registry, keeps its running state and the platform's pulse
// up to date, and tells when it is time to end because no game window has
// run for a while. Of all the korvan-turns of the computers that play one
// world, the one that holds the world's turn lock (TurnLock) begins a turn
// for every player of the world at a fixed length ("Moved" back to 0) and
// keeps the turn's number and beginning in the world ("Turns"), so that
// another that takes the lock over goes on with the next turn; the others
// follow. The program's entry owns the clock and the signals.
#ifndef KORVAN_DEMO_TURNS_H_
#define KORVAN_DEMO_TURNS_H_

#include <veq/program.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "demo/people.h"
#include "demo/turn_lock.h"
#include "demo/turn_log.h"
#include "demo/turn_settings.h"

namespace demo {

// The shortest and longest wait between two beats, whatever "Pulse" says:
// never a busy loop, and never deaf for long.
inline constexpr std::chrono::milliseconds kShortestBeat{10};
inline constexpr std::chrono::milliseconds kLongestBeat{60000};
// Additional information of "Korvan" in the STATUS databank. (The turn is
// not kept there: a number that grows a digit rewrites the databank, which
// every program shares; the log tells the turns.)
inline constexpr char kProcessIdItem[] = "process id";
// The keys of the world's "Turns" databank: the turn in progress, and when
// it began, in milliseconds since 1970 (UTC) on the clock of the computer
// that began it.
inline constexpr char kTurnKey[] = "Turn";
inline constexpr char kTurnBeganKey[] = "Turn began";

class Turns {
 public:
  using Clock = std::chrono::steady_clock;

  // The program and the log must outlive the turns; from now on the
  // program writes through no symbolic link (Program::SetWriteThroughLinks),
  // so that the turns write only the player databanks they checked. Each
  // beat (and the start) is one view of the store, begun with empty caches:
  // it reads each databank once, anew from its file. `real_path` tells where
  // People's entries lead.
  Turns(veq::Program& program, TurnLog& log, RealPath real_path);
  Turns(const Turns&) = delete;
  Turns& operator=(const Turns&) = delete;

  // Takes the world's turn lock when it is free and begins the next turn
  // when one is due (turn 1 in a new world; before registering, so that a
  // window waiting for the registration draws the fresh turn), registers
  // "Korvan" and records its process id as additional information. Throws
  // when the registration fails.
  void Start(Clock::time_point now, long process_id);

  // One beat: reads the settings and the pulse, registers again when the
  // running state no longer reads "Yes" at two beats in a row, looks for
  // the game window ("Korvan World running"), keeps or watches the world's
  // turn lock, and, holding it, begins a new turn when one is due. Returns
  // how long to wait before the next beat: a pulse (STATUS "Pulse" in
  // milliseconds) but at most the lock's refresh, or less when a turn or the
  // end falls due sooner. Returns nullopt once no window has run for the
  // client-gone time, seen at two beats at least. An error in one step is
  // logged (once while it stays the same) and the beat goes on; a player
  // whose turn could not begin (a busy databank) is tried again at each
  // beat.
  std::optional<Clock::duration> Beat(Clock::time_point now);

  // Logs why the program ends, gives the turn lock up (a follower takes it
  // at its next beat), then writes "No" as its running state.
  void Stop(const std::string& reason);

  int turn() const { return turn_; }
  // Whether this program runs the turns of its world.
  bool leading() const { return leading_; }
  const TurnSettings& settings() const { return settings_; }

 private:
  // Empties the store's caches: what follows reads every databank anew.
  void LookAfresh();
  // Reads the settings, logging them when they change.
  void ReadSettings(std::vector<std::string>& problems);
  // Finds the world, keeps or watches its turn lock, and begins a turn when
  // one is due while holding it.
  void Lead(Clock::time_point now, std::vector<std::string>& problems);
  // The turn in progress as the world keeps it, taken on when this program
  // begins to lead or another wrote it.
  void TakeOnWorldTurn(Clock::time_point now);
  void BeginTurn(Clock::time_point now);
  // The wall clock at `now`, in milliseconds since 1970.
  long long WallMilliseconds(Clock::time_point now) const;
  // Gives "Moved" back to 0 for each player; a player whose databank could
  // not be written (another program held it locked past the bound, say) is
  // kept in players_behind_ and tried again at the next beat. A `retry`
  // first makes sure the databank is a player's (it has a "World"). Gives
  // the players reset, each with the value before in brackets.
  std::string ResetMoves(const std::vector<Player>& players, bool retry,
                         std::vector<std::string>& problems);
  void KeepRegistered();
  // False when no window has run for the client-gone time.
  bool LookForClient(Clock::time_point now);
  // Runs `step`; an error it throws becomes one of `problems`.
  void Attempt(const std::function<void()>& step,
               std::vector<std::string>& problems);
  // Logs the problems not logged at the previous report of the same kind.
  void Report(const std::vector<std::string>& problems,
              std::set<std::string>& told);

  veq::Program& program_;
  veq::Store store_;
  veq::Registry registry_;
  TurnLog& log_;
  RealPath real_path_;
  TurnSettings settings_;
  bool settings_told_ = false;
  std::chrono::milliseconds pulse_{1000};
  bool pulse_told_ = false;
  int turn_ = 0;
  Clock::time_point turn_began_;
  // The turn this program last wrote into the world's "Turns".
  int turn_written_ = 0;
  // A steady and a wall reading of one moment, to tell a beat's wall time.
  Clock::time_point steady_start_ = Clock::now();
  std::chrono::system_clock::time_point wall_start_ =
      std::chrono::system_clock::now();
  // Who this program is, in the turn lock: set by Start.
  std::string holder_;
  WorldPlace world_;
  std::unique_ptr<TurnLock> lock_;
  bool leading_ = false;
  // The holder this program last told it follows.
  std::optional<std::string> followed_;
  int own_state_misses_ = 0;
  std::optional<Clock::time_point> client_gone_since_;
  std::set<std::string> beat_problems_told_;
  std::set<std::string> turn_problems_told_;
  // The players whose turn could not begin: tried again at every beat.
  std::vector<Player> players_behind_;
};

}  // namespace demo

#endif  // KORVAN_DEMO_TURNS_H_
