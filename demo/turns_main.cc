// korvan-turns: the demo's game program, registered as "Korvan". The game
// window's start runs it (with no arguments, as the status registry starts
// programs); it begins a turn for every player at a fixed length and ends on
// SIGTERM, SIGINT or SIGHUP, or by itself once no game window has run for a
// while. Its log is korvan-turns.log in its program's directory (or in the
// user's state folder when that directory may not be written). One copy
// runs for one STATUS databank; a second one ends at once with status 3.
//
// It carries the platform's modules through libveq's public API alone, as
// any program of the platform outside this source tree would.
#include <signal.h>
#include <unistd.h>
#include <veq/program.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "demo/only_copy.h"
#include "demo/people.h"
#include "demo/signal_wait.h"
#include "demo/turn_log.h"
#include "demo/turns.h"

namespace {

// The exit status of a copy that found another one running.
constexpr int kAnotherCopyRuns = 3;

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  return "a signal";
}

std::string AnotherCopyLine(const demo::OnlyCopy& lock,
                            const std::string& status) {
  const std::string who = lock.holder().empty()
                              ? std::string("another korvan-turns")
                              : "korvan-turns process " + lock.holder();
  return who + " runs for the STATUS databank [" + status + "] (it holds [" +
         lock.path() + "]); this one ends.";
}

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::cerr << "usage: korvan-turns   (started by the game window; "
                 "settings in C:\\FileLoc, see docs/demo.md)\n";
    return 2;
  }
  // The session-end signals stay pending until the program waits for them
  // between beats, so that a write in progress always ends whole.
  sigset_t ends;
  sigemptyset(&ends);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ends, signal);
  ::sigprocmask(SIG_BLOCK, &ends, nullptr);

  try {
    veq::Options options;
    // The window starts it again from the path it registers: its own
    // folder, wherever VEQ_PROGRAM_DIR puts its files.
    options.register_executable_folder = true;
    veq::Program program(options);
    // Every player may replace his databank, and anyone who may write the
    // program's directory its log, by a link between the program's check of
    // a file and its write: it writes only files it opened at their names.
    program.SetWriteThroughLinks(false);
    const long process_id = static_cast<long>(::getpid());
    // One copy for one STATUS databank, decided before anything is written:
    // a second copy leaves the first one's log, registration and turns be.
    const std::string status = program.store().ResolveDatabankPath(
        program.registry().StatusDatabank());
    const std::string log_path = demo::TurnLogPath(program);
    std::optional<demo::OnlyCopy> only_copy;
    try {
      only_copy.emplace(program, status, process_id);
    } catch (const std::exception& error) {
      demo::TurnLog(program.files(), log_path, demo::LogStart::kGoOn, std::cerr)
          .Write("Cannot start: " + std::string(error.what()));
      throw;
    }
    if (!only_copy->held()) {
      const std::string line = AnotherCopyLine(*only_copy, status);
      demo::TurnLog(program.files(), log_path, demo::LogStart::kGoOn, std::cerr)
          .Write(line);
      std::cerr << "korvan-turns: " << line << "\n";
      return kAnotherCopyRuns;
    }
    demo::TurnLog log(program.files(), log_path, demo::LogStart::kAfresh,
                      std::cerr);
    // A copy that met the lock meanwhile writes its line into this log.
    only_copy->Started();
    demo::Turns turns(program, log, demo::HostRealPath(program));
    try {
      turns.Start(demo::Turns::Clock::now(), process_id);
    } catch (const std::exception& error) {
      log.Write("Cannot start: " + std::string(error.what()));
      throw;
    }
    std::string reason;
    for (;;) {
      std::optional<demo::Turns::Clock::duration> wait =
          turns.Beat(demo::Turns::Clock::now());
      if (!wait) {
        reason = "no game window has run for " +
                 demo::SecondsPhrase(turns.settings().client_gone);
        break;
      }
      if (int signal = demo::AwaitSignal(ends, *wait); signal != 0) {
        reason = std::string(SignalName(signal)) + " received";
        break;
      }
    }
    try {
      turns.Stop(reason);
    } catch (const std::exception& error) {
      log.Write("Cannot unregister: " + std::string(error.what()));
      throw;
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "korvan-turns: " << error.what() << "\n";
    return 1;
  }
}
