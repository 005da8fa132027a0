// Reading the turn length and the client's grace from the locator.
#include "demo/turn_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/text.h"

namespace demo {

namespace {

// Reads one setting into `into`, or leaves the default and adds a problem.
void ReadSetting(databank::Store& store, const char* key, bool zero_allowed,
                 std::chrono::milliseconds& into,
                 std::vector<std::string>& problems) {
  const std::string value = store.Query(databank::kLocator, key);
  if (value.empty()) return;
  if (std::optional<std::chrono::milliseconds> parsed =
          ParseSeconds(value, zero_allowed)) {
    into = *parsed;
    return;
  }
  problems.push_back(std::string(databank::kLocator) + " \"" + key + "\" is [" +
                     value + "], not a number of seconds " +
                     (zero_allowed ? "from 0" : "above 0") + " to " +
                     SecondsText(kLongestSetting) + "; " + SecondsText(into) +
                     " seconds it is.");
}

}  // namespace

std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view value,
                                                      bool zero_allowed) {
  const std::string trimmed = text::Trim(value);
  const char* end = trimmed.data() + trimmed.size();
  double seconds = 0;
  auto [stop, error] =
      std::from_chars(trimmed.data(), end, seconds, std::chars_format::fixed);
  if (trimmed.empty() || error != std::errc() || stop != end ||
      !std::isfinite(seconds) || seconds < 0 ||
      (seconds == 0 && !zero_allowed) ||
      seconds * 1000 > static_cast<double>(kLongestSetting.count())) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::string SecondsText(std::chrono::milliseconds duration) {
  std::string seconds = text::Decimal(duration.count() / 1000);
  if (const long long rest = duration.count() % 1000; rest != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03lld", rest);
    std::string digits = fraction;
    seconds += digits.substr(0, digits.find_last_not_of('0') + 1);
  }
  return seconds;
}

TurnSettings ReadTurnSettings(databank::Store& store) {
  TurnSettings settings;
  ReadSetting(store, kTurnSecondsKey, false, settings.turn, settings.problems);
  ReadSetting(store, kClientGoneSecondsKey, true, settings.client_gone,
              settings.problems);
  settings.turn = std::max(settings.turn, std::chrono::milliseconds(1));
  return settings;
}

}  // namespace demo
