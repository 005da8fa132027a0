// What a writer that died in the middle of an append leaves at the end of a
// file, and how readers and the next writer recognise it.
//
// Every writer of ours adds records at the end of a file, each ended by a
// line end: lines (databanks, logs) or entries that begin at a line starting
// with "---" (interface files). A kill between two system calls leaves whole
// records. A power cut can leave less:
// - the file systems that keep data in order write an append back page by
//   page with its length, so a record can end at a page boundary without its
//   line end;
// - the others may keep a new length without its data, which reads as NUL
//   bytes, or any of its 512-byte blocks without the others.
// So a record at the end of the file is torn when it holds a NUL byte, or
// when it is the last one, lacks its line end and the file's length is a
// whole number of pages. For lines, the torn tail is the run of torn lines at
// the end. An entry is written in one append that may keep some of its lines
// and lose others, so its torn tail begins with the entry that holds the
// first NUL byte of the file's end (the NUL bytes of a torn append lie
// together: a page without any before them is taken for whole content), or
// with the last entry when the file ends in a line cut at a page boundary;
// an entry begins at a line starting with "---", or with a NUL byte where a
// crash lost its first bytes. Readers leave the torn tail out and the next
// writer cuts it off, under its lock, before it writes. A last line without its
// line end anywhere else is taken for a person's edit (an editor that saves
// without a final line end): it is read as it stands, and the next append ends
// it first.
#ifndef KORVAN_PLATFORM_TORN_TAIL_H_
#define KORVAN_PLATFORM_TORN_TAIL_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class OpenFile;

// A file system writes an append back in pages of this size.
inline constexpr std::int64_t kPageBytes = 4096;
// A disk writes blocks of this size whole, and no more.
inline constexpr std::int64_t kSectorBytes = 512;

// What the records of a file are.
enum class Records {
  kLines,    // every line (databanks, logs)
  kEntries,  // from a line beginning with "---" to the next (interface files)
};

struct TailCheck {
  // Where the torn tail begins, in bytes from the file's start; the file's
  // length when nothing is torn.
  std::int64_t torn_from = 0;
  // Nothing is torn, but the last line lacks its line end (a person's edit):
  // an append ends it first, with LF after a CR and CR LF otherwise.
  bool open_line = false;
  bool open_line_ends_in_cr = false;
};

// Reads `count` bytes of a file from `offset`.
using ReadBytes =
    std::function<std::string(std::int64_t offset, std::int64_t count)>;
// The check of a file of `length` bytes, reading from its end as far as
// needed: one read of a page for a file that ends in a whole record.
TailCheck CheckTail(const ReadBytes& read, std::int64_t length,
                    Records records);
TailCheck CheckTail(OpenFile& file, std::int64_t length, Records records);
// The same for a file's whole content in memory: the same answer, whatever
// of it the check looks at.
TailCheck CheckTail(std::string_view content, Records records);

// Whether a record begins with this line (a line without its line end).
bool BeginsRecord(std::string_view line, Records records);

}  // namespace platform

#endif  // KORVAN_PLATFORM_TORN_TAIL_H_
