// The requests a counting file system (counting_fs) has answered, by kind:
// the layout of the counts file that the file system and the programs that
// read its counts both map, and the counts as a value.
#ifndef KORVAN_BENCH_COUNTING_FS_REQUEST_COUNTS_H_
#define KORVAN_BENCH_COUNTING_FS_REQUEST_COUNTS_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace counting_fs {

// One slot per FUSE opcode below kSlots; slot 0 takes any other.
inline constexpr int kSlots = 64;
inline constexpr std::uint64_t kMagic = 0x4b52'5651'434e'5431;  // "KRVQCNT1"

// The counts file: written by the file system, read and reset by the
// program under measurement; both map it shared.
struct SharedCounts {
  std::uint64_t magic;
  std::atomic<std::uint64_t> by_opcode[kSlots];
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "the counts are shared between processes");

// The slot of a FUSE opcode.
inline int SlotOf(std::uint32_t opcode) {
  return opcode < kSlots ? static_cast<int>(opcode) : 0;
}

// The kernel's name of a request kind in small letters ("lookup",
// "getattr" ...); "other" for slot 0 and unknown opcodes.
const char* KindName(int slot);

// Whether a kind is a round trip to the server: FORGET and BATCH_FORGET (the
// client dropping an inode, answered by nothing), INTERRUPT, and the
// mount's own INIT and DESTROY are counted apart and not in a total.
bool IsRoundTrip(int slot);

// Counts by kind, as read at one moment.
class RequestCounts {
 public:
  RequestCounts() { counts_.fill(0); }
  static RequestCounts Read(const SharedCounts& shared);

  std::uint64_t Of(int slot) const { return counts_[slot]; }
  void Add(int slot, std::uint64_t count) { counts_[slot] += count; }
  // The round trips: every request but those IsRoundTrip leaves out.
  std::uint64_t Total() const;
  // The kinds counted, "lookup 11, getattr 12, ..." in the order of the
  // opcodes; "none" when nothing was counted.
  std::string Text() const;
  RequestCounts operator-(const RequestCounts& earlier) const;
  RequestCounts& operator+=(const RequestCounts& other);

 private:
  std::array<std::uint64_t, kSlots> counts_;
};

}  // namespace counting_fs

#endif  // KORVAN_BENCH_COUNTING_FS_REQUEST_COUNTS_H_
