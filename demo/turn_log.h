// The log of korvan-turns: "korvan-turns.log" in its program's directory,
// in the platform's log line format, the previous run's log kept beside it
// as "korvan-turns.log.x".
#ifndef KORVAN_DEMO_TURN_LOG_H_
#define KORVAN_DEMO_TURN_LOG_H_

#include <ostream>
#include <string>

#include "platform/platform.h"

namespace demo {

inline constexpr char kTurnLogName[] = "korvan-turns.log";

class TurnLog {
 public:
  // Starts the log afresh. `platform` must outlive the log; `complaints`
  // hears, once, that the log cannot be written.
  TurnLog(platform::Platform& platform, std::ostream& complaints);
  TurnLog(const TurnLog&) = delete;
  TurnLog& operator=(const TurnLog&) = delete;

  // Appends TimeStamp, "| ", the text and CR LF. A log that cannot be
  // written stops nothing: the game goes on without it.
  void Write(const std::string& text);

  const std::string& path() const { return path_; }

 private:
  platform::Platform& platform_;
  std::ostream& complaints_;
  std::string path_;
  bool complained_ = false;
};

}  // namespace demo

#endif  // KORVAN_DEMO_TURN_LOG_H_
