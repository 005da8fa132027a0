// The wait of korvan-turns between two beats: for one of its session-end
// signals, at most for a given time.
#ifndef KORVAN_DEMO_SIGNAL_WAIT_H_
#define KORVAN_DEMO_SIGNAL_WAIT_H_

#include <signal.h>

#include <chrono>

namespace demo {

// Waits for one of the signals of `ends` (which the calling thread must
// block) until `wait` has passed on the monotonic clock, and gives the
// signal, or 0 when none came. Other signals whose handlers run meanwhile
// (the path memo's folder watches send one at every change) shorten
// nothing and lengthen nothing: the deadline is taken once, and each wait
// after an interruption is for the time that remains.
int AwaitSignal(const sigset_t& ends, std::chrono::steady_clock::duration wait);

}  // namespace demo

#endif  // KORVAN_DEMO_SIGNAL_WAIT_H_
