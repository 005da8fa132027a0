#include "logs/log_file.h"

#include <cmath>
#include <cstdio>

namespace logs {

namespace {

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// The fraction of the second in at most seven significant digits, fixed
// notation, without its leading zero and trailing zeros; empty for 0.
std::string Fraction(float seconds_since_midnight) {
  float fraction = seconds_since_midnight - std::floor(seconds_since_midnight);
  if (!(fraction > 0.0f)) return "";
  // Seven significant digits: the first non-zero digit sets the scale.
  int leading_zeros = static_cast<int>(std::floor(-std::log10(fraction)));
  int decimals = leading_zeros + 7;
  if (decimals > 40) decimals = 40;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals,
                static_cast<double>(fraction));
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') return "";
  if (text.rfind("0.", 0) == 0) return text.substr(1);
  return "";  // rounded up to a whole second
}

}  // namespace

std::string TimeStamp(const platform::ClockReading& r) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", r.year);
  return TwoDigits(r.month) + "-" + TwoDigits(r.day) + "-" + year + " " +
         TwoDigits(r.hour) + ":" + TwoDigits(r.minute) + ":" +
         TwoDigits(r.second) + Fraction(r.seconds_since_midnight);
}

std::string LogLine(const platform::ClockReading& reading,
                    const std::string& text) {
  return TimeStamp(reading) + "| " + text + "\r\n";
}

void StartLog(platform::Platform& platform, const std::string& log_path,
              bool keep_previous, StartFailures failures) {
  const std::string previous = log_path + ".x";
  auto exists = [&](const std::string& path) {
    return platform.ListedName(path).has_value();
  };
  auto attempt = [&](auto action) {
    if (failures == StartFailures::kRaise) {
      action();
      return;
    }
    try {
      action();
    } catch (const platform::Error&) {
      // A start that passes failures over goes on with its next step.
    }
  };
  bool test_first = failures == StartFailures::kRaise;
  if (keep_previous) {
    if (!test_first || exists(previous)) {
      attempt([&] { platform.Delete(previous); });
    }
    if (!test_first || exists(log_path)) {
      attempt([&] { platform.Rename(log_path, previous); });
    }
  } else if (!test_first || exists(log_path)) {
    attempt([&] { platform.Delete(log_path); });
  }
}

}  // namespace logs
