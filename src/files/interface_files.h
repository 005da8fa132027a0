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

  // Appends one entry whose header carries the current TimeStamp. Does
  // nothing when the text or the file name is empty or only blanks.
  void WriteEntry(const std::string& file_name, const std::string& text);

  // The body of the top entry, every line followed by CR LF, with any lines
  // that stand before the first header; empty for an empty or blank name or
  // a file of length 0. Throws for a missing file. The file is not changed.
  std::string ReadTopEntry(const std::string& file_name);

  // Removes the top entry (and any lines before it). A file of length 0 is
  // left alone; a missing file throws. The file is moved to a swap file in
  // TempDir while the remaining entries are put back, so the emptied file
  // stays behind with length 0. Entries that other programs append
  // meanwhile are neither lost nor put before older ones.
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
  // Puts `rest` back at `path` ahead of whatever writers appended there
  // since the file was moved away.
  void PutBack(const std::string& path, const std::string& rest);
  // Deletes a file that was moved aside after reading `read_length` bytes
  // of it; bytes a late writer added are appended to `path` first.
  void DropMovedAside(const std::string& aside, std::size_t read_length,
                      const std::string& path);

  platform::Platform& platform_;
  FileAccess& file_access_;
  LocalIdSource local_id_;
  std::minstd_rand random_;
  bool seeded_ = false;
};

}  // namespace files

#endif  // KORVAN_FILES_INTERFACE_FILES_H_
