// The turns of the demo's game program.
#include "demo/turns.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "demo/people.h"
#include "game/game_keys.h"
#include "game/registry_hooks.h"

namespace demo {

namespace {

using std::chrono::milliseconds;

// The log's lines, each written here once.
std::string StartedLine(long process_id) {
  return "Started as process " + std::to_string(process_id) + ".";
}
std::string SettingsLine(const TurnSettings& settings) {
  return "A turn lasts " + SecondsPhrase(settings.turn) +
         "; with no game window running the program ends after " +
         SecondsPhrase(settings.client_gone) + ".";
}
std::string PulseLine(milliseconds pulse) {
  return "Looking at the world every " + std::to_string(pulse.count()) +
         " milliseconds (the STATUS databank's \"Pulse\").";
}
std::string RegisteredLine(const std::string& status, const std::string& path) {
  return std::string("Registered as [") + game::kGameProgram +
         "] in the STATUS databank [" + status + "], to be started from [" +
         path + "].";
}
std::string RegisteredAgainLine() {
  return std::string("The running state of [") + game::kGameProgram +
         "] did not read \"Yes\" twice in a row; registered again.";
}
std::string TurnLine(int turn, const std::string& players) {
  const std::string began = "Turn " + std::to_string(turn) + " began";
  if (players.empty()) return began + ", with no player to begin it for.";
  return began + ": \"" + game::kMovedKey + "\" back to 0 for " + players +
         " (the value before in brackets).";
}
std::string LateTurnLine(int turn, const std::string& players) {
  return "Turn " + std::to_string(turn) + " began late for " + players +
         ", whose databanks could not be written at its start: \"" +
         game::kMovedKey + "\" back to 0 (the value before in brackets).";
}
std::string ClientGoneLine(milliseconds client_gone) {
  return std::string("No game window runs ([") + game::kClientName +
         "] is not running); ending in " + SecondsPhrase(client_gone) +
         " unless one starts.";
}
std::string ClientBackLine() { return "A game window runs again."; }
std::string TookLine(const std::string& folder, const std::string& lock) {
  return "Runs the turns of the world in [" + folder + "]: its turn lock [" +
         lock + "] was free.";
}
std::string TookOverLine(const std::string& folder, const std::string& from) {
  return "Took the turns of the world in [" + folder + "] over from " +
         (from.empty() ? std::string("a program") : from) +
         ", whose turn lock stood still for " +
         SecondsPhrase(TurnLock::kStaleAfter) + ".";
}
std::string LostLine(const std::string& folder, const std::string& holder) {
  return "Lost the turns of the world in [" + folder + "] to " +
         (holder.empty() ? std::string("another program") : holder) +
         " (this program stalled for longer than " +
         SecondsPhrase(TurnLock::kStaleAfter) + "); following it.";
}
std::string FollowsLine(const std::string& folder, const std::string& holder) {
  return "Follows: " +
         (holder.empty() ? std::string("another korvan-turns") : holder) +
         " runs the turns of the world in [" + folder + "].";
}
std::string TakenOnLine(int turn, const std::string& folder) {
  return "Goes on from turn " + std::to_string(turn) + " of the world in [" +
         folder + "].";
}
std::string GivenUpLine(const std::string& folder) {
  return "Gives the turns of the world in [" + folder +
         "] up; a korvan-turns that follows takes them on.";
}
std::string ProblemLine(const std::string& problem) {
  return "Problem: " + problem;
}
std::string EndingLine(const std::string& reason) {
  return "Ending: " + reason + "; writing \"No\" as the running state.";
}

// A whole number written as decimal digits (blanks around allowed);
// nullopt for anything else or one too large.
std::optional<long long> WholeNumber(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  const std::string trimmed =
      first == std::string::npos ? "" : text.substr(first, last - first + 1);
  if (trimmed.empty() || trimmed.size() > 18 ||
      trimmed.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoll(trimmed);
}

// The largest turn number kept: beyond it a world starts again at 1.
constexpr long long kLastTurn = 1000000000;

// The computer's name, as the platform gives it for lock files.
std::string ComputerName() {
  if (const char* name = std::getenv("COMPUTERNAME"); name && *name) {
    return name;
  }
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
    return host;
  }
  return "?";
}

}  // namespace

Turns::Turns(veq::Program& program, TurnLog& log, RealPath real_path)
    : program_(program),
      store_(program.store()),
      registry_(program.registry()),
      log_(log),
      real_path_(std::move(real_path)) {
  // A player may swap his databank for a link between the check that it
  // lies in the world (ListPeople) and the write: the write then refuses it.
  program_.SetWriteThroughLinks(false);
}

void Turns::Start(Clock::time_point now, long process_id) {
  log_.Write(StartedLine(process_id));
  holder_ = "korvan-turns process " + std::to_string(process_id) +
            " on computer " + ComputerName();
  LookAfresh();
  veq::Store::View view(store_);
  std::vector<std::string> problems;
  Attempt([&] { ReadSettings(problems); }, problems);
  Lead(now, problems);
  Report(problems, beat_problems_told_);
  registry_.RegisterApplication(game::kGameProgram);
  log_.Write(RegisteredLine(registry_.StatusDatabank(),
                            registry_.GetRunPath(game::kGameProgram)));
  registry_.SetAdditionalInformation(game::kGameProgram, kProcessIdItem,
                                     std::to_string(process_id));
}

std::optional<Turns::Clock::duration> Turns::Beat(Clock::time_point now) {
  LookAfresh();
  veq::Store::View view(store_);
  std::vector<std::string> problems;
  Attempt([&] { ReadSettings(problems); }, problems);
  Attempt(
      [&] {
        milliseconds pulse = std::clamp(milliseconds(registry_.GetPulse()),
                                        kShortestBeat, kLongestBeat);
        if (pulse != pulse_ || !pulse_told_) log_.Write(PulseLine(pulse));
        pulse_ = pulse;
        pulse_told_ = true;
      },
      problems);
  Attempt([&] { KeepRegistered(); }, problems);
  if (leading_ && !players_behind_.empty()) {
    // Problems of the turn's start, told once with those of the start.
    std::vector<std::string> turn_problems;
    const std::vector<Player> behind(players_behind_.begin(),
                                     players_behind_.end());
    const std::string late = ResetMoves(behind, true, turn_problems);
    if (!late.empty()) log_.Write(LateTurnLine(turn_, late));
    for (const std::string& problem : turn_problems) {
      if (turn_problems_told_.insert(problem).second) {
        log_.Write(ProblemLine(problem));
      }
    }
  }
  bool client_runs = true;
  Attempt([&] { client_runs = LookForClient(now); }, problems);
  if (client_runs) Lead(now, problems);
  Report(problems, beat_problems_told_);
  if (!client_runs) return std::nullopt;

  // The holder of the lock writes it at every beat, and a follower looks at
  // it as often, whatever the pulse.
  Clock::duration wait = std::min<Clock::duration>(
      pulse_, lock_ ? Clock::duration(TurnLock::kRefreshEvery)
                    : Clock::duration(pulse_));
  if (leading_) {
    wait = std::min<Clock::duration>(wait, turn_began_ + settings_.turn - now);
  }
  if (client_gone_since_) {
    wait = std::min(wait, *client_gone_since_ + settings_.client_gone - now);
  }
  return std::max<Clock::duration>(wait, milliseconds(1));
}

void Turns::Lead(Clock::time_point now, std::vector<std::string>& problems) {
  WorldPlace place;
  Attempt([&] { place = FindWorld(program_, real_path_, &world_); }, problems);
  if (place.folder != world_.folder || (!lock_ && !place.folder.empty())) {
    if (lock_ && lock_->held()) log_.Write(GivenUpLine(world_.folder));
    lock_.reset();
    leading_ = false;
    followed_.reset();
    if (!place.folder.empty()) {
      lock_ = std::make_unique<TurnLock>(
          program_.HostPath(place.folder + "\\" + kTurnLockName), holder_);
    }
  }
  world_ = place;
  if (!lock_) {
    // No world to keep the turns in: this program counts them itself.
    leading_ = true;
    if (turn_ == 0 || now - turn_began_ >= settings_.turn) BeginTurn(now);
    return;
  }
  bool lead = false;
  Attempt([&] { lead = lock_->Beat(now); }, problems);
  switch (lock_->change()) {
    case TurnLock::Change::kTook:
      log_.Write(TookLine(world_.folder, world_.folder + "\\" + kTurnLockName));
      break;
    case TurnLock::Change::kTookOver:
      log_.Write(TookOverLine(world_.folder, lock_->previous_holder()));
      break;
    case TurnLock::Change::kLost:
      log_.Write(LostLine(world_.folder, lock_->holder()));
      followed_ = lock_->holder();
      break;
    case TurnLock::Change::kNone:
      break;
  }
  if (!lead) {
    leading_ = false;
    if (followed_ != lock_->holder()) {
      log_.Write(FollowsLine(world_.folder, lock_->holder()));
      followed_ = lock_->holder();
    }
    return;
  }
  const bool began_to_lead = !leading_;
  leading_ = true;
  followed_.reset();
  // The world's turn is read when this program begins to lead and when its
  // own turn is over (another may have begun one meanwhile), not at every
  // beat: on a share each look is a round trip.
  if (began_to_lead || turn_ == 0 || now - turn_began_ >= settings_.turn) {
    Attempt([&] { TakeOnWorldTurn(now); }, problems);
  }
  if (began_to_lead && turn_ > 0) log_.Write(TakenOnLine(turn_, world_.folder));
  if (turn_ == 0 || now - turn_began_ >= settings_.turn) BeginTurn(now);
}

void Turns::TakeOnWorldTurn(Clock::time_point now) {
  const std::string turns = world_.folder + "\\" + kTurnsDatabank;
  const std::optional<long long> stored_turn =
      WholeNumber(store_.Query(turns, kTurnKey));
  if (!stored_turn || *stored_turn <= 0 || *stored_turn > kLastTurn) return;
  // This program's own turn stands there: its clock is the exact one.
  if (*stored_turn == turn_written_ && turn_ == turn_written_) return;
  turn_ = static_cast<int>(*stored_turn);
  turn_written_ = turn_;
  const std::optional<long long> began =
      WholeNumber(store_.Query(turns, kTurnBeganKey));
  // A beginning in the future (clocks that disagree) counts from now; one
  // that cannot be read, as long past.
  const long long ago =
      began ? std::max(0LL, WallMilliseconds(now) - *began)
            : std::chrono::duration_cast<milliseconds>(settings_.turn).count();
  turn_began_ = now - std::min(milliseconds(ago), settings_.turn);
}

long long Turns::WallMilliseconds(Clock::time_point now) const {
  const auto wall =
      wall_start_ +
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          now - steady_start_);
  return std::chrono::duration_cast<milliseconds>(wall.time_since_epoch())
      .count();
}

void Turns::LookAfresh() {
  // Other programs write the same databanks at any moment: each beat reads
  // every databank anew from its file rather than trusting a cached stamp.
  store_.ClearCaches();
}

void Turns::Stop(const std::string& reason) {
  if (lock_ && lock_->held()) {
    try {
      lock_->Release();
      log_.Write(GivenUpLine(world_.folder));
    } catch (const std::exception& error) {
      log_.Write(ProblemLine(error.what()));
    }
  }
  log_.Write(EndingLine(reason));
  registry_.UnregisterApplication(game::kGameProgram);
}

void Turns::ReadSettings(std::vector<std::string>& problems) {
  TurnSettings read = ReadTurnSettings(store_);
  problems.insert(problems.end(), read.problems.begin(), read.problems.end());
  if (!(read == settings_) || !settings_told_) log_.Write(SettingsLine(read));
  settings_ = std::move(read);
  settings_told_ = true;
}

void Turns::BeginTurn(Clock::time_point now) {
  ++turn_;
  turn_began_ = now;
  std::vector<std::string> problems;
  std::string players;
  players_behind_.clear();
  Attempt(
      [&] {
        People people = ListPeople(program_, real_path_, world_);
        problems.insert(problems.end(), people.problems.begin(),
                        people.problems.end());
        players = ResetMoves(people.players, false, problems);
        players_behind_.insert(players_behind_.end(), people.unreadable.begin(),
                               people.unreadable.end());
      },
      problems);
  // After the players: a program that takes the turns over after a crash in
  // between begins this turn again, rather than leave it half begun.
  if (!world_.folder.empty()) {
    Attempt(
        [&] {
          const std::string turns = world_.folder + "\\" + kTurnsDatabank;
          store_.Set(turns, kTurnKey, std::to_string(turn_));
          store_.Set(turns, kTurnBeganKey,
                     std::to_string(WallMilliseconds(now)));
          turn_written_ = turn_;
        },
        problems);
  }
  log_.Write(TurnLine(turn_, players));
  Report(problems, turn_problems_told_);
}

std::string Turns::ResetMoves(const std::vector<Player>& players, bool retry,
                              std::vector<std::string>& problems) {
  std::string done;
  for (const Player& player : players) {
    bool reset = false;
    bool player_databank = true;
    Attempt(
        [&] {
          // One that was busy when the players were listed is looked at now.
          if (retry && store_.Query(player.databank, game::kWorldKey).empty()) {
            player_databank = false;
            return;
          }
          const std::string before =
              store_.Query(player.databank, game::kMovedKey);
          store_.Set(player.databank, game::kMovedKey, "0");
          if (!done.empty()) done += ", ";
          done += player.listed + " [" + before + "]";
          reset = true;
        },
        problems);
    const auto behind = std::find_if(
        players_behind_.begin(), players_behind_.end(),
        [&](const Player& other) { return other.databank == player.databank; });
    if ((reset || !player_databank) && behind != players_behind_.end()) {
      players_behind_.erase(behind);
    } else if (!reset && player_databank && behind == players_behind_.end()) {
      players_behind_.push_back(player);
    }
  }
  return done;
}

void Turns::KeepRegistered() {
  if (registry_.IsRunning(game::kGameProgram)) {
    own_state_misses_ = 0;
    return;
  }
  // One reading may fall into another program's rewrite of the databank,
  // while its file is briefly missing; two in a row are meant.
  if (++own_state_misses_ < 2) return;
  own_state_misses_ = 0;
  registry_.RegisterApplication(game::kGameProgram);
  log_.Write(RegisteredAgainLine());
}

bool Turns::LookForClient(Clock::time_point now) {
  if (registry_.IsRunning(game::kClientName)) {
    if (client_gone_since_) log_.Write(ClientBackLine());
    client_gone_since_.reset();
    return true;
  }
  if (!client_gone_since_) {
    // The end waits for a second reading, for the same reason as above.
    client_gone_since_ = now;
    log_.Write(ClientGoneLine(settings_.client_gone));
    return true;
  }
  return now - *client_gone_since_ < settings_.client_gone;
}

void Turns::Attempt(const std::function<void()>& step,
                    std::vector<std::string>& problems) {
  try {
    step();
  } catch (const std::exception& error) {
    problems.push_back(error.what());
  }
}

void Turns::Report(const std::vector<std::string>& problems,
                   std::set<std::string>& told) {
  std::set<std::string> now;
  for (const std::string& problem : problems) {
    if (now.insert(problem).second && told.count(problem) == 0) {
      log_.Write(ProblemLine(problem));
    }
  }
  told = std::move(now);
}

}  // namespace demo
