/** @file
 * Interface files: programs append entries at the end of a file, and the
 * program that owns the file takes them from the top, oldest first.
 *
 * An entry is a header line ("--- Entry by ZEF Default on " and the time
 * stamp) followed by the text's lines, each ended by CR LF. Entries that
 * other programs append while the owner takes one are neither lost nor put
 * before older ones.
 */
#ifndef VEQ_INTERFACE_FILES_H_
#define VEQ_INTERFACE_FILES_H_

#include <string>

#include "veq/export.h"

namespace veq {

namespace detail {
struct Modules;
}  // namespace detail

/** A text with the address of the computer it came from. */
struct SourcedText {
  /** The sender's address. */
  std::string source;
  /** The text without its source line. */
  std::string text;
};

/** A handle on the interface files of a Program
 * (Program::interface_files()). Errors are thrown as veq::Error. */
class VEQ_EXPORT InterfaceFiles {
 public:
  /** Appends one entry; nothing when the text or the name is blank. */
  void WriteEntry(const std::string& file_name, const std::string& text);
  /** The body of the top entry, every line ended by CR LF; empty for an
   * empty file. Throws Error kFile for a missing file. */
  std::string ReadTopEntry(const std::string& file_name) const;
  /** Removes the top entry; an empty file is left alone, a missing one
   * throws Error kFile. */
  void DeleteTopEntry(const std::string& file_name);
  /** "SET SOURCE = ", the address, CR LF and the text: a text that says
   * which computer it came from. A blank address or "0.0.0.0" is replaced
   * by the local ID. */
  std::string AddSourceLine(const std::string& address,
                            const std::string& text) const;
  /** Splits a text made by AddSourceLine into its address and its text;
   * any other text comes back whole with the local ID as its source. */
  SourcedText SplitSourceLine(const std::string& text) const;

 private:
  friend class Program;
  explicit InterfaceFiles(detail::Modules* modules) noexcept
      : modules_(modules) {}
  detail::Modules* modules_;
};

}  // namespace veq

#endif  // VEQ_INTERFACE_FILES_H_
