// Appends that a crash leaves whole or absent.
#ifndef KORVAN_PLATFORM_WHOLE_APPEND_H_
#define KORVAN_PLATFORM_WHOLE_APPEND_H_

#include <string>

#include "platform/open_file.h"
#include "platform/platform.h"
#include "platform/torn_tail.h"

namespace platform {

// Appends `bytes`, whole records each ended by a line end, to `file`, which
// its writer's lock holds, so that a crash at any point leaves them whole or
// absent to every reader (torn_tail.h):
// - the torn tail that a writer who died left is cut off first;
// - a last line that a person left without its line end is ended first, and
//   that line end is flushed before the records follow, so that no torn
//   record can join the person's line;
// - entries (Records::kEntries) that cross a boundary of the disk's 512-byte
//   blocks, of which a power cut could keep some lines and lose others, go in
//   three steps: written with the first byte of each entry NUL, so that every
//   state a crash leaves shows them torn; flushed; then those bytes put
//   right, one write each, flushed in between. An entry within one block
//   persists whole, or as NUL bytes where its length persisted alone.
// Lines (Records::kLines) need no more: a power cut that keeps whole lines of
// several keeps each of them whole.
void AppendWhole(OpenFile& file, const std::string& bytes, Records records);
// The same with the check of the file's tail already made, for a file of
// `length` bytes (a writer that has just read the whole file).
void AppendWhole(OpenFile& file, const std::string& bytes, Records records,
                 std::int64_t length, const TailCheck& tail);

// Opens the file at `path` for writing (creating it) and appends whole
// records: the appends of logs and interface files.
void AppendToFile(Platform& platform, const std::string& path,
                  const std::string& bytes, Records records);

// Whether `bytes` written at `offset` cross a boundary of the disk's blocks,
// so that a power cut could keep some of them without the others.
bool CrossesBlocks(std::int64_t offset, const std::string& bytes);

}  // namespace platform

#endif  // KORVAN_PLATFORM_WHOLE_APPEND_H_
