// korvan-turns: the demo's game program, registered as "Korvan". The game
// window's start runs it (with no arguments, as the status registry starts
// programs); it begins a turn for every player at a fixed length and ends on
// SIGTERM, SIGINT or SIGHUP, or by itself once no game window has run for a
// while. Its log is korvan-turns.log in its program's directory.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <iostream>

#include "databank/store.h"
#include "demo/program_folder.h"
#include "demo/turn_log.h"
#include "demo/turns.h"
#include "files/file_access.h"
#include "platform/host_platform.h"
#include "status/registry.h"

namespace {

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

// Waits up to `wait` for one of the session-end signals; 0 when none came.
int AwaitSignal(const sigset_t& ends, demo::Turns::Clock::duration wait) {
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
  timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                   static_cast<long>(nanoseconds % 1000000000)};
  for (;;) {
    int signal = ::sigtimedwait(&ends, nullptr, &timeout);
    if (signal > 0) return signal;
    // EINTR: another signal's handler ran; wait again (a little longer at
    // most, which the next beat corrects).
    if (errno != EINTR) return 0;
  }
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
    platform::HostPlatform host;
    databank::Store store(host);
    // Other programs write the same databanks at any moment: every value is
    // read from its file, not from a cache that trusts a stamp to the second.
    store.SetNoCaching(true);
    files::FileAccess files(host, store);
    demo::RegisteredWhereItLies registered(host);
    status::Registry registry(registered, store, files);
    demo::TurnLog log(host, std::cerr);
    demo::Turns turns(store, registry, log);
    try {
      turns.Start(demo::Turns::Clock::now(), static_cast<long>(::getpid()));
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
                 demo::SecondsText(turns.settings().client_gone) + " seconds";
        break;
      }
      if (int signal = AwaitSignal(ends, *wait); signal != 0) {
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
