// A bound on a wait, counted on the monotonic clock, and the growing sleeps
// of a poll within it.
#ifndef KORVAN_PLATFORM_DEADLINE_H_
#define KORVAN_PLATFORM_DEADLINE_H_

#include <algorithm>
#include <chrono>
#include <string>

namespace platform {

// The moment a wait must end, fixed once when the wait begins. The
// monotonic clock neither jumps with the time of day nor restarts a wait
// that a signal interrupted: whatever wakes the waiter early, it waits only
// for what remains.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Deadline(std::chrono::milliseconds bound)
      : bound_(bound), end_(Clock::now() + bound) {}

  std::chrono::milliseconds bound() const { return bound_; }
  bool Passed() const { return Clock::now() >= end_; }
  // What remains of the wait; zero once it has passed.
  std::chrono::milliseconds Left() const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now());
    return std::max(left, std::chrono::milliseconds::zero());
  }

 private:
  std::chrono::milliseconds bound_;
  Clock::time_point end_;
};

// The sleeps between the attempts of a poll: short at first, so that a
// brief conflict costs a millisecond, then longer, so that a long one costs
// no processor (1, 2, 5, 10, 20, 50, then 100 ms each), never past the
// deadline.
class Backoff {
 public:
  std::chrono::milliseconds Next(const Deadline& deadline) {
    static constexpr int kSteps[] = {1, 2, 5, 10, 20, 50, 100};
    constexpr int kLast = sizeof kSteps / sizeof kSteps[0] - 1;
    const std::chrono::milliseconds step{kSteps[std::min(attempt_, kLast)]};
    ++attempt_;
    return std::min(step, deadline.Left());
  }

 private:
  int attempt_ = 0;
};

// A bound in whole seconds where it is one, for messages ("7 seconds").
inline std::string BoundText(std::chrono::milliseconds bound) {
  if (bound.count() % 1000 == 0) {
    const long seconds = static_cast<long>(bound.count() / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(bound.count()) + " ms";
}

}  // namespace platform

#endif  // KORVAN_PLATFORM_DEADLINE_H_
