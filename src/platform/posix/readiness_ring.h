// Whether a descriptor may have turned readable, told without a system call:
// a multishot poll of the descriptor on an io_uring, whose completions the
// kernel posts into memory this process maps.
//
// The kernel posts a completion as work of the thread that armed the poll,
// which it runs before that thread returns from any system call. So when
// that thread asks Quiet() right after a system call of its own (a status
// call, say), every readiness that began before that call returned is
// already posted: an empty ring proves that none did. This is what lets the
// path memo take a watched folder's changes without reading the watches'
// queue after each status call, where that read would cost as much as the
// status call itself.
//
// Where the kernel offers no io_uring or no multishot poll (older kernels,
// sandboxes that refuse it), or for any other thread, Quiet() is false and
// the caller reads the descriptor as it would without the ring.
#ifndef KORVAN_PLATFORM_POSIX_READINESS_RING_H_
#define KORVAN_PLATFORM_POSIX_READINESS_RING_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform {

class ReadinessRing {
 public:
  // Polls `fd`, which must stay open while the ring lives.
  explicit ReadinessRing(int fd);
  ReadinessRing(const ReadinessRing&) = delete;
  ReadinessRing& operator=(const ReadinessRing&) = delete;
  ~ReadinessRing();

  // True only when, for the calling thread, nothing turned the descriptor
  // readable since the last Take(): the ring works, the calling thread is
  // the one that made it, the poll is armed and no completion waits.
  bool Quiet() const;
  // Takes the completions posted so far and arms the poll again where it
  // ended. Call it before reading the descriptor, never after: a readiness
  // that begins after the read must show at the next Quiet().
  void Take();

 private:
  void Arm();
  void Disable();

  int fd_;
  int ring_ = -1;
  pid_t thread_ = 0;  // the thread that made the ring and arms its poll
  bool armed_ = false;
  void* rings_ = nullptr;  // the submission and completion rings
  std::size_t rings_size_ = 0;
  void* entries_ = nullptr;  // the submission entries
  std::size_t entries_size_ = 0;
  // Within the mapped rings.
  std::uint32_t* sq_tail_ = nullptr;
  std::uint32_t* sq_mask_ = nullptr;
  std::uint32_t* sq_array_ = nullptr;
  std::uint32_t* sq_flags_ = nullptr;
  std::uint32_t* cq_head_ = nullptr;
  std::uint32_t* cq_tail_ = nullptr;
  std::uint32_t* cq_mask_ = nullptr;
  void* cqes_ = nullptr;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_POSIX_READINESS_RING_H_
