// Interface files: programs append entries at the end of a file, and the
// program that owns the file takes them from the top, oldest first.
#ifndef KORVAN_FILES_INTERFACE_FILES_H_
#define KORVAN_FILES_INTERFACE_FILES_H_

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "files/file_access.h"
#include "files/sourced_text.h"
#include "platform/platform.h"

namespace files {

// An entry is a header line ("--- Entry by ZEF Default on " and TimeStamp)
// followed by the text's lines; every line ends with CR LF. On reading, any
// line that begins with "---" is a header. Names without ":" lie in the
// program's directory (FileAccess::ResolveFilePath). While FileLogOn is on,
// the file operations log to "ZEF_use.log". No operation catches errors.
class InterfaceFiles {
 public:
  // Gives this computer's address (the registry's GetLocalID). It is passed
  // in rather than the registry itself because the registry logs through
  // FileAccess, so the registry's library builds on this one.
  using LocalIdSource = std::function<std::string()>;

  // `platform` and `file_access` must outlive this object.
  InterfaceFiles(platform::Platform& platform, FileAccess& file_access,
                 LocalIdSource local_id);
  InterfaceFiles(const InterfaceFiles&) = delete;
  InterfaceFiles& operator=(const InterfaceFiles&) = delete;

  // Appends one entry whose header carries the current TimeStamp, so that a
  // crash leaves it whole or not at all (platform/whole_append.h). Does
  // nothing when the text or the file name is empty or only blanks; a text
  // with a NUL byte, which marks an entry a crash tore, is refused.
  void WriteEntry(const std::string& file_name, const std::string& text);

  // The body of the top entry, every line followed by CR LF, with any lines
  // that stand before the first header; empty for an empty or blank name or
  // a file of length 0. An entry that a crash tore at the end of the file is
  // no entry. Throws for a missing file. The file is not changed.
  std::string ReadTopEntry(const std::string& file_name);

  // Removes the top entry (and any lines before it). A file of length 0 is
  // left alone; a missing file throws. Under the file's lock the remaining
  // entries are written to a staging file beside it ("ZEF.<name>.NEW", on
  // a mount with lock files the writer's own name, platform/own_names.h),
  // flushed, and put in its place by one atomic rename, so that a crash at
  // any point leaves the file with its top entry or without it, never less;
  // the emptied file stays behind with length 0. Writers of ours wait for
  // the lock and then write to the new file; bytes that a program without
  // the lock appended meanwhile follow the remaining entries.
  void DeleteTopEntry(const std::string& file_name);

  // A path in TempDir at which nothing stands: "ZEF.", the file name of
  // `path`, ".", an attempt counter from 1, ".", a random number from 0 to
  // 4095 and ".TMP", the numbers in upper-case hexadecimal.
  std::string NewSwapName(const std::string& path);

  // "SET SOURCE = ", the address, CR LF and the text; empty for an empty or
  // blank text. An address that is blank or "0.0.0.0" is first replaced, in
  // the caller's variable too, by the local ID.
  std::string AddSourceLine(std::string& address, const std::string& text);

  // Splits a text that begins with "SET SOURCE" (any case) into the address
  // on its first line (after the line's first "=", else the whole line) and
  // the rest without outer blanks and one leading and one trailing CR LF.
  // Any other text comes back whole, with the local ID as its source.
  SourcedText SplitSourceLine(const std::string& text);

  // The text without one leading and one trailing CR LF and outer blanks.
  static std::string TrimLineBreaks(const std::string& text);

 private:
  // Length of the file at `path`; throws when no file stands there.
  std::int64_t Length(const std::string& path);
  void SeedFromClock();
  // A free "ZEF." name for the file of `path` inside `folder`.
  std::string FreeSwapName(const std::string& folder, const std::string& path);

  platform::Platform& platform_;
  FileAccess& file_access_;
  LocalIdSource local_id_;
  std::minstd_rand random_;
  bool seeded_ = false;
};

}  // namespace files

#endif  // KORVAN_FILES_INTERFACE_FILES_H_
