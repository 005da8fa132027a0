// The log of korvan-turns: "korvan-turns.log" in its program's directory
// (or, where that folder may not be written, in the user's state folder), in
// the platform's log line format, the previous run's log kept beside it as
// "korvan-turns.log.x".
#ifndef KORVAN_DEMO_TURN_LOG_H_
#define KORVAN_DEMO_TURN_LOG_H_

#include <veq/program.h>

#include <ostream>
#include <string>

namespace demo {

inline constexpr char kTurnLogName[] = "korvan-turns.log";
// The folder of the user's state files that holds the log when the
// program's directory may not be written, under $XDG_STATE_HOME, else
// ~/.local/state.
inline constexpr char kStateFolderName[] = "korvan-world";

// Where the log goes, in Windows form: korvan-turns.log in the program's
// directory when this process may write there, else in the user's state
// folder, created when missing (an installed program's folder belongs to
// root). The program's directory when the state folder cannot be made
// either: then the log complains once and the program goes on.
std::string TurnLogPath(veq::Program& program);

enum class LogStart {
  kAfresh,  // the previous log becomes korvan-turns.log.x
  kGoOn,    // lines are added to the log as it stands
};

class TurnLog {
 public:
  // The log at `path` (Windows form), written through `files` (whose
  // Program must outlive the log); `complaints` hears, once, that the log
  // cannot be written.
  TurnLog(veq::Files files, std::string path, LogStart start,
          std::ostream& complaints);
  // A fresh log in the program's directory.
  TurnLog(veq::Files files, std::ostream& complaints);
  TurnLog(const TurnLog&) = delete;
  TurnLog& operator=(const TurnLog&) = delete;

  // Appends TimeStamp, "| ", the text and CR LF. A log that cannot be
  // written stops nothing: the game goes on without it.
  void Write(const std::string& text);

  const std::string& path() const { return path_; }

 private:
  veq::Files files_;
  std::ostream& complaints_;
  std::string path_;
  bool complained_ = false;
};

}  // namespace demo

#endif  // KORVAN_DEMO_TURN_LOG_H_
