// The turns of the demo's game program.
#include "demo/turns.h"

#include <algorithm>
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
std::string ProblemLine(const std::string& problem) {
  return "Problem: " + problem;
}
std::string EndingLine(const std::string& reason) {
  return "Ending: " + reason + "; writing \"No\" as the running state.";
}

}  // namespace

Turns::Turns(veq::Program& program, TurnLog& log, RealPath real_path)
    : program_(program),
      store_(program.store()),
      registry_(program.registry()),
      log_(log),
      real_path_(std::move(real_path)) {}

void Turns::Start(Clock::time_point now, long process_id) {
  log_.Write(StartedLine(process_id));
  LookAfresh();
  veq::Store::View view(store_);
  std::vector<std::string> problems;
  Attempt([&] { ReadSettings(problems); }, problems);
  Report(problems, beat_problems_told_);
  BeginTurn(now);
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
  if (!players_behind_.empty()) {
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
  Report(problems, beat_problems_told_);
  if (!client_runs) return std::nullopt;

  if (now - turn_began_ >= settings_.turn) BeginTurn(now);
  Clock::duration wait =
      std::min<Clock::duration>(pulse_, turn_began_ + settings_.turn - now);
  if (client_gone_since_) {
    wait = std::min(wait, *client_gone_since_ + settings_.client_gone - now);
  }
  return std::max<Clock::duration>(wait, milliseconds(1));
}

void Turns::LookAfresh() {
  // Other programs write the same databanks at any moment: each beat reads
  // every databank anew from its file rather than trusting a cached stamp.
  store_.ClearCaches();
}

void Turns::Stop(const std::string& reason) {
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
        People people = ListPeople(program_, real_path_);
        problems.insert(problems.end(), people.problems.begin(),
                        people.problems.end());
        players = ResetMoves(people.players, false, problems);
        players_behind_.insert(players_behind_.end(), people.unreadable.begin(),
                               people.unreadable.end());
      },
      problems);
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
