// The two settings of korvan-turns, kept in the locator databank beside the
// other entries that say where the game is: how long a turn lasts, and how
// long the program goes on once no game window runs.
#ifndef KORVAN_DEMO_TURN_SETTINGS_H_
#define KORVAN_DEMO_TURN_SETTINGS_H_

#include <veq/store.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// Locator keys; each value is a number of seconds, a fraction allowed.
inline constexpr char kTurnSecondsKey[] = "Korvan turn seconds";
inline constexpr char kClientGoneSecondsKey[] = "Korvan client gone seconds";
inline constexpr std::chrono::milliseconds kDefaultTurn{20000};
inline constexpr std::chrono::milliseconds kDefaultClientGone{10000};
// The shortest turn: every turn rewrites each player databank and writes a
// log line, so a turn of a millisecond would flood the shared disk and the
// log while no player could make a move in it.
inline constexpr std::chrono::milliseconds kShortestTurn{1000};
// The longest value either setting takes: a day.
inline constexpr std::chrono::milliseconds kLongestSetting{24 * 60 * 60 * 1000};

struct TurnSettings {
  std::chrono::milliseconds turn = kDefaultTurn;
  std::chrono::milliseconds client_gone = kDefaultClientGone;
  // One sentence for each value that was not a number of seconds (and so
  // gave way to its default) or lay outside its range (and so gave way to
  // the nearest end of it).
  std::vector<std::string> problems;

  bool operator==(const TurnSettings& other) const {
    return turn == other.turn && client_gone == other.client_gone;
  }
};

// A setting's value: a plain decimal number of seconds ("20", "0.5", ".25";
// blanks around it allowed), rounded to the millisecond; a number too large
// for milliseconds gives milliseconds::max(). nullopt for anything else (a
// sign, an exponent, a unit, "nan").
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view value);

// Seconds as a log line shows them: "20", "0.25".
std::string SecondsText(std::chrono::milliseconds duration);
// The same with its unit: "1 second", "0.25 seconds".
std::string SecondsPhrase(std::chrono::milliseconds duration);

// Reads both settings from the locator. An absent value gives the default
// (20 s a turn, 10 s without a client); a value that ParseSeconds refuses
// gives the default and a problem naming the key and the value. A number
// below the range (a turn shorter than kShortestTurn) or above it (a day)
// gives the nearest end of the range and a problem.
TurnSettings ReadTurnSettings(veq::Store store);

}  // namespace demo

#endif  // KORVAN_DEMO_TURN_SETTINGS_H_
