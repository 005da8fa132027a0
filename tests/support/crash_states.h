// CrashStates: every state of the files that a crash during one recorded
// operation may leave, under two models of what a file system keeps after a
// power cut.
//
// - Ordered (a journaling file system that keeps data in order, with delayed
//   allocation): changes of folders (creations, renames, links, deletions)
//   and truncations persist in the order they were made; an append persists
//   page by page (4096 bytes) with its length, never as zeros, and never
//   before the folder changes made before it, though possibly after later
//   ones; an overwrite persists per 512-byte sector, in any subset; a rename
//   that replaces a file persists only with the data of the file renamed;
//   a flush of a file or a folder persists everything before it.
// - Weak (what POSIX promises): folder changes persist in order within each
//   folder only (a rename belongs to both of its folders); a write persists
//   per 512-byte block in any subset, and a file's new length may persist
//   without its data, which then reads as NUL bytes; a flush of a file
//   persists its bytes and length, not its names; a flush of a folder
//   persists that folder's changes.
// A kill is the clean cut: every call before it done, none after.
//
// The states built: the clean cut at every call; each call left out alone
// (with what the model makes depend on it); each write cut at every block
// (every page for the ordered model's appends), and for the weak model its
// length without its data; and a bounded number of random choices of what
// persisted since the last flush, at every call. Equal states are given once.
#ifndef KORVAN_TEST_SUPPORT_CRASH_STATES_H_
#define KORVAN_TEST_SUPPORT_CRASH_STATES_H_

#include <string>
#include <vector>

#include "crash_recorder.h"
#include "fs_image.h"

namespace test_support {

enum class Persistence { kOrdered, kWeak };

const char* PersistenceName(Persistence model);

struct CrashState {
  FsImage image;
  std::string how;  // which calls persisted, for messages
};

struct CrashStateOptions {
  // Random choices of what persisted, at every call.
  int random_per_call = 3;
  unsigned seed = 29;
};

std::vector<CrashState> CrashStates(const FsImage& start,
                                    const std::vector<FsOp>& ops,
                                    Persistence model,
                                    const CrashStateOptions& options = {});

// The image after every call persisted.
FsImage Completed(const FsImage& start, const std::vector<FsOp>& ops);

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_CRASH_STATES_H_
