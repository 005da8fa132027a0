// Names of the request kinds and the counts as a value.
#include "counting_fs/request_counts.h"

namespace counting_fs {

namespace {

// The FUSE opcodes (linux/fuse.h), by number.
constexpr const char* kNames[kSlots] = {
    "other",        "lookup",        "forget",       "getattr",
    "setattr",      "readlink",      "symlink",      "opcode 7",
    "mknod",        "mkdir",         "unlink",       "rmdir",
    "rename",       "link",          "open",         "read",
    "write",        "statfs",        "release",      "opcode 19",
    "fsync",        "setxattr",      "getxattr",     "listxattr",
    "removexattr",  "flush",         "init",         "opendir",
    "readdir",      "releasedir",    "fsyncdir",     "getlk",
    "setlk",        "setlkw",        "access",       "create",
    "interrupt",    "bmap",          "destroy",      "ioctl",
    "poll",         "notify_reply",  "batch_forget", "fallocate",
    "readdirplus",  "rename2",       "lseek",        "copy_file_range",
    "setupmapping", "removemapping", "syncfs",       "tmpfile",
    "statx",        "opcode 53",     "opcode 54",    "opcode 55",
    "opcode 56",    "opcode 57",     "opcode 58",    "opcode 59",
    "opcode 60",    "opcode 61",     "opcode 62",    "opcode 63",
};

// The slots that IsRoundTrip leaves out, numbered as their FUSE opcodes and as their places in
// kNames.
constexpr int kForget = 2, kInit = 26, kInterrupt = 36, kDestroy = 38,
              kBatchForget = 42;

}  // namespace

const char* KindName(int slot) {
  // Slot 0 and any number outside 1 to kSlots - 1 give "other".
  return slot > 0 && slot < kSlots ? kNames[slot] : kNames[0];
}

bool IsRoundTrip(int slot) {
  return slot != kForget && slot != kBatchForget && slot != kInterrupt &&
         slot != kInit && slot != kDestroy;
}

// Each slot is loaded on its own with acquire, which pairs with the release add in counting_fs. A
// request counted during the loop may show in a later slot but not in an earlier one.
RequestCounts RequestCounts::Read(const SharedCounts& shared) {
  RequestCounts counts;
  for (int slot = 0; slot < kSlots; ++slot) {
    counts.counts_[slot] =
        shared.by_opcode[slot].load(std::memory_order_acquire);
  }
  return counts;
}

std::uint64_t RequestCounts::Total() const {
  std::uint64_t total = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    // Forget, batch forget, interrupt, init and destroy are read and shown by Text, but left out
    // of this sum.
    if (IsRoundTrip(slot)) total += counts_[slot];
  }
  return total;
}

std::string RequestCounts::Text() const {
  std::string text;
  for (int slot = 1; slot <= kSlots; ++slot) {
    // The loop runs from 1 to kSlots and takes the remainder, so kinds 1 to 63 come first and slot
    // 0 comes last (64 % 64 = 0).
    const int kind = slot % kSlots;  // "other" last
    if (counts_[kind] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::string(KindName(kind)) + " " + std::to_string(counts_[kind]);
  }
  return text.empty() ? "none" : text;
}

// Subtracts slot by slot in unsigned arithmetic. Taking an earlier Read from a later one of the
// same file gives the requests answered between the two.
RequestCounts RequestCounts::operator-(const RequestCounts& earlier) const {
  RequestCounts difference;
  for (int slot = 0; slot < kSlots; ++slot) {
    difference.counts_[slot] = counts_[slot] - earlier.counts_[slot];
  }
  return difference;
}

RequestCounts& RequestCounts::operator+=(const RequestCounts& other) {
  for (int slot = 0; slot < kSlots; ++slot)
    counts_[slot] += other.counts_[slot];
  return *this;
}

}  // namespace counting_fs
