// How the bytes of a databank file become lines, read in bounded chunks so
// that memory never grows with the file.
//
// A line ends at LF, and a CR right before that LF (or right before the end
// of the file) belongs to the line end, not to the text. So CR LF, a lone LF
// and a missing final line end all read as line ends, a CR anywhere else is
// part of the text, and every line's `begin` is the byte position at which it
// really starts, whatever ended the line before it. NUL and bytes 0x80-0xFF
// are text like any other byte, but a scan of a file leaves out the torn
// tail a writer who died left at its end (platform/torn_tail.h). A line longer
// than kMaxLineText comes with only its first kMaxLineText bytes as text; its
// length, the place of its first "=" and its blank flags always describe the
// whole line.
#ifndef KORVAN_DATABANK_LINE_SCAN_H_
#define KORVAN_DATABANK_LINE_SCAN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/open_file.h"
#include "platform/torn_tail.h"

namespace databank {

inline constexpr std::int64_t kMaxLineText = std::int64_t{16} << 20;

struct ScannedLine {
  std::int64_t begin = 1;   // byte position of the line's first byte, from 1
  std::int64_t number = 1;  // from 1
  std::int64_t length = 0;  // bytes of text, without the line end
  // Position of the first "=" in the line, from 1; 0 when it has none.
  std::int64_t equals = 0;
  std::string_view text;    // valid only while the visit runs
  bool truncated = false;   // `text` holds only the line's beginning
  bool blank = true;        // nothing but spaces
  bool value_blank = true;  // nothing but spaces after the first "="
  char first_non_blank = 0;

  bool is_entry() const { return equals > 0; }
  // The text before the first "=", untrimmed; only when is_entry() and
  // has_key_text().
  bool has_key_text() const {
    return equals > 0 && equals - 1 <= static_cast<std::int64_t>(text.size());
  }
  std::string_view key_text() const { return text.substr(0, equals - 1); }
  // The text after the first "=", untrimmed; whole only when !truncated.
  std::string_view value_text() const {
    return has_key_text() ? text.substr(equals) : std::string_view();
  }
};

// Visits each line; returning false stops the scan.
using LineVisitor = std::function<bool(const ScannedLine&)>;

// Splits bytes fed in chunks into lines by the rule above.
class LineSplitter {
 public:
  explicit LineSplitter(LineVisitor visit) : visit_(std::move(visit)) {}

  // Takes the next bytes of the file; false once the visitor stopped.
  bool Feed(std::string_view chunk);
  // The end of the file: hands over a last line without its line end.
  void Finish();
  bool stopped() const { return stopped_; }

 private:
  void AddText(std::string_view text);
  bool Deliver(ScannedLine& line);
  void StartLine();

  LineVisitor visit_;
  bool stopped_ = false;
  std::int64_t position_ = 1;  // of the next byte fed
  std::int64_t number_ = 1;
  // The line in progress, when it began in an earlier chunk.
  bool open_ = false;
  bool pending_cr_ = false;
  ScannedLine line_;
  std::string buffer_;
};

// Feeds the whole file through a splitter, in chunks of the open file. A
// torn tail that a writer who died left (platform/torn_tail.h) is left out;
// the check of the tail is given back.
platform::TailCheck ScanLines(platform::OpenFile& file,
                              const LineVisitor& visit);
// The same for the first `size` bytes: those of a status the caller took.
platform::TailCheck ScanLines(platform::OpenFile& file, std::int64_t size,
                              const LineVisitor& visit);

// Whether a rewrite keeps the line: it drops blank lines, lines without a
// key and entries without a value (by their value: "a=b=" has the value
// "b=" and stays). The lines of the key being written go too; that is the
// caller's test.
bool KeptByRewrite(const ScannedLine& line);

}  // namespace databank

#endif  // KORVAN_DATABANK_LINE_SCAN_H_
