// What the four module logs share: the time stamp, the line format and the
// rule by which a log is started afresh.
#ifndef KORVAN_LOGS_LOG_FILE_H_
#define KORVAN_LOGS_LOG_FILE_H_

#include <string>

#include "platform/platform.h"

namespace logs {

// Month-day-year, a blank, hours:minutes:seconds and directly after it the
// fraction of the second without its leading zero ("12-11-2026 14:03:27.5");
// no fraction on a whole second.
std::string TimeStamp(const platform::ClockReading& reading);

// TimeStamp, "| ", the text and CR LF, from one reading of the clock.
std::string LogLine(const platform::ClockReading& reading,
                    const std::string& text);

// How a start treats the old files.
enum class StartFailures {
  kRaise,     // test for each file first; a present file that cannot be
              // deleted or renamed raises platform::Error
  kPassOver,  // delete and rename without testing; every failure passed over
};

// Starts the log at `log_path` (Windows form) afresh. Keep previous: the
// previous generation (`log_path` + ".x") is deleted and the log renamed to
// it. Otherwise the log is deleted and the previous generation left alone.
// The caller turns its switch on afterwards.
void StartLog(platform::Platform& platform, const std::string& log_path,
              bool keep_previous, StartFailures failures);

}  // namespace logs

#endif  // KORVAN_LOGS_LOG_FILE_H_
