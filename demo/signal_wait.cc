// Waiting for a session-end signal until a deadline.
#include "demo/signal_wait.h"

#include <cerrno>
#include <ctime>

namespace demo {

int AwaitSignal(const sigset_t& ends,
                std::chrono::steady_clock::duration wait) {
  using std::chrono::steady_clock;
  const steady_clock::time_point deadline = steady_clock::now() + wait;
  for (;;) {
    const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(
        deadline - steady_clock::now());
    const long long nanoseconds = remaining.count() > 0 ? remaining.count() : 0;
    const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                           static_cast<long>(nanoseconds % 1000000000)};
    const int signal = ::sigtimedwait(&ends, nullptr, &timeout);
    if (signal > 0) return signal;
    // EINTR: another signal's handler ran; wait for what remains (a signal
    // of `ends` that came meanwhile is still pending, even at the deadline).
    if (errno != EINTR || nanoseconds == 0) return 0;
  }
}

}  // namespace demo
