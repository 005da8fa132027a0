// Reading the turn length and the client's grace from the locator.
#include "demo/turn_settings.h"

#include <algorithm>
#include <cstdio>

namespace demo {

namespace {

using std::chrono::milliseconds;

// Reads one setting into `into`, held within [shortest, kLongestSetting],
// or leaves the default; either way a value it cannot take as it stands
// adds a problem.
void ReadSetting(veq::Store& store, const char* key, milliseconds shortest,
                 milliseconds& into, std::vector<std::string>& problems) {
  const std::string value = store.Query(veq::kLocator, key);
  if (value.empty()) return;
  const std::string named =
      std::string(veq::kLocator) + " \"" + key + "\" is [" + value + "], ";
  std::optional<milliseconds> parsed = ParseSeconds(value);
  if (!parsed) {
    problems.push_back(named + "not a number of seconds; " +
                       SecondsPhrase(into) + " it is.");
    return;
  }
  into = std::clamp(*parsed, shortest, kLongestSetting);
  if (*parsed < shortest) {
    problems.push_back(named + "below the shortest of " +
                       SecondsPhrase(shortest) + ", which it is.");
  } else if (*parsed > kLongestSetting) {
    problems.push_back(named + "above the longest of " +
                       SecondsPhrase(kLongestSetting) + ", which it is.");
  }
}

// The text without the blanks around it.
std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
}

}  // namespace

std::optional<milliseconds> ParseSeconds(std::string_view value) {
  const std::string_view trimmed = Trimmed(value);
  const std::size_t point = trimmed.find('.');
  const std::string_view whole = trimmed.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos
                                        ? std::string_view()
                                        : trimmed.substr(point + 1);
  auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!digits(whole) || !digits(fraction)) return std::nullopt;
  // Whole seconds in digits, so that no number is too long to read: beyond
  // twelve digits (leading zeros aside) it is larger than any setting.
  const std::string_view significant =
      whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
  if (significant.size() > 12) return milliseconds::max();
  long long ms = 0;
  for (char c : significant) ms = ms * 10 + (c - '0');
  ms *= 1000;
  long long thousandths = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    thousandths =
        thousandths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  const bool round_up = fraction.size() > 3 && fraction[3] >= '5';
  return milliseconds(ms + thousandths + (round_up ? 1 : 0));
}

std::string SecondsPhrase(milliseconds duration) {
  return SecondsText(duration) +
         (duration == std::chrono::seconds(1) ? " second" : " seconds");
}

std::string SecondsText(milliseconds duration) {
  std::string seconds = std::to_string(duration.count() / 1000);
  if (const long long rest = duration.count() % 1000; rest != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03lld", rest);
    std::string digits = fraction;
    seconds += digits.substr(0, digits.find_last_not_of('0') + 1);
  }
  return seconds;
}

TurnSettings ReadTurnSettings(veq::Store store) {
  TurnSettings settings;
  ReadSetting(store, kTurnSecondsKey, kShortestTurn, settings.turn,
              settings.problems);
  ReadSetting(store, kClientGoneSecondsKey, milliseconds(0),
              settings.client_gone, settings.problems);
  return settings;
}

}  // namespace demo
