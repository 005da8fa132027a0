// A multishot poll on an io_uring, set up and read with the kernel's own
// interface (linux/io_uring.h): one submission at a time, completions read
// from the mapped ring.
#include "platform/posix/readiness_ring.h"

#include <linux/io_uring.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t kPollData = 1;

pid_t ThisThread() {
  // Asked once per thread: a system call each time would undo the point.
  thread_local const pid_t thread = static_cast<pid_t>(::syscall(SYS_gettid));
  return thread;
}

std::uint32_t LoadAcquire(const std::uint32_t* at) {
  return std::atomic_ref<const std::uint32_t>(*at).load(
      std::memory_order_acquire);
}

void StoreRelease(std::uint32_t* at, std::uint32_t value) {
  std::atomic_ref<std::uint32_t>(*at).store(value, std::memory_order_release);
}

int Enter(int ring, unsigned submit, unsigned flags) {
  return static_cast<int>(
      ::syscall(__NR_io_uring_enter, ring, submit, 0, flags, nullptr, 0));
}

template <typename T>
T* At(void* base, std::uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

ReadinessRing::ReadinessRing(int fd) : fd_(fd), thread_(ThisThread()) {
  io_uring_params params;
  std::memset(&params, 0, sizeof params);
  ring_ = static_cast<int>(::syscall(__NR_io_uring_setup, 2, &params));
  if (ring_ < 0) return;
  if ((params.features & IORING_FEAT_SINGLE_MMAP) == 0) {
    Disable();
    return;
  }
  rings_size_ = std::max<std::size_t>(
      params.sq_off.array + params.sq_entries * sizeof(std::uint32_t),
      params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe));
  rings_ = ::mmap(nullptr, rings_size_, PROT_READ | PROT_WRITE,
                  MAP_SHARED | MAP_POPULATE, ring_, IORING_OFF_SQ_RING);
  entries_size_ = params.sq_entries * sizeof(io_uring_sqe);
  entries_ = ::mmap(nullptr, entries_size_, PROT_READ | PROT_WRITE,
                    MAP_SHARED | MAP_POPULATE, ring_, IORING_OFF_SQES);
  if (rings_ == MAP_FAILED || entries_ == MAP_FAILED) {
    if (rings_ == MAP_FAILED) rings_ = nullptr;
    if (entries_ == MAP_FAILED) entries_ = nullptr;
    Disable();
    return;
  }
  sq_tail_ = At<std::uint32_t>(rings_, params.sq_off.tail);
  sq_mask_ = At<std::uint32_t>(rings_, params.sq_off.ring_mask);
  sq_array_ = At<std::uint32_t>(rings_, params.sq_off.array);
  sq_flags_ = At<std::uint32_t>(rings_, params.sq_off.flags);
  cq_head_ = At<std::uint32_t>(rings_, params.cq_off.head);
  cq_tail_ = At<std::uint32_t>(rings_, params.cq_off.tail);
  cq_mask_ = At<std::uint32_t>(rings_, params.cq_off.ring_mask);
  cqes_ = At<void>(rings_, params.cq_off.cqes);
  Arm();
  // A kernel without multishot poll refuses it at once.
  Take();
}

ReadinessRing::~ReadinessRing() { Disable(); }

void ReadinessRing::Disable() {
  armed_ = false;
  if (entries_ != nullptr) ::munmap(entries_, entries_size_);
  if (rings_ != nullptr) ::munmap(rings_, rings_size_);
  entries_ = rings_ = nullptr;
  if (ring_ >= 0) ::close(ring_);
  ring_ = -1;
}

bool ReadinessRing::Quiet() const {
  if (!armed_ || ThisThread() != thread_) return false;
  // A completion that the kernel could not place (a full ring) waits in its
  // overflow list: not quiet either.
  return LoadAcquire(cq_tail_) == *cq_head_ &&
         (LoadAcquire(sq_flags_) & IORING_SQ_CQ_OVERFLOW) == 0;
}

void ReadinessRing::Take() {
  if (ring_ < 0 || ThisThread() != thread_) return;
  if ((LoadAcquire(sq_flags_) & IORING_SQ_CQ_OVERFLOW) != 0) {
    Enter(ring_, 0, IORING_ENTER_GETEVENTS);  // brings them into the ring
  }
  std::uint32_t head = *cq_head_;
  const std::uint32_t tail = LoadAcquire(cq_tail_);
  bool refused = false;
  for (; head != tail; ++head) {
    const auto* cqe =
        static_cast<const io_uring_cqe*>(cqes_) + (head & *cq_mask_);
    if (cqe->user_data != kPollData) continue;
    // The poll ends with a completion that promises no more (an error, a
    // full ring); one that failed is never armed again.
    if ((cqe->flags & IORING_CQE_F_MORE) == 0) armed_ = false;
    if (cqe->res < 0) refused = true;
  }
  StoreRelease(cq_head_, head);
  if (refused) {
    Disable();
    return;
  }
  if (!armed_) Arm();
}

void ReadinessRing::Arm() {
  const std::uint32_t tail = *sq_tail_;
  const std::uint32_t index = tail & *sq_mask_;
  auto* sqe = static_cast<io_uring_sqe*>(entries_) + index;
  std::memset(sqe, 0, sizeof *sqe);
  sqe->opcode = IORING_OP_POLL_ADD;
  sqe->fd = fd_;
  sqe->poll32_events = POLLIN;
  sqe->len = IORING_POLL_ADD_MULTI;
  sqe->user_data = kPollData;
  sq_array_[index] = index;
  StoreRelease(sq_tail_, tail + 1);
  armed_ = Enter(ring_, 1, 0) == 1;
  if (!armed_) Disable();
}

}  // namespace platform
