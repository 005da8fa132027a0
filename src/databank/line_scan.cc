// Splitting databank bytes into lines, chunk by chunk.
#include "databank/line_scan.h"

#include <algorithm>
#include <cstring>

namespace databank {

namespace {

// Small enough that the allocator hands the same block out again for every
// piece (no fresh pages to fault in), large enough that few lines span two.
constexpr std::int64_t kChunk = std::int64_t{1} << 16;

// Sets the flags of a line whose whole text is `text`.
void Describe(ScannedLine& line, std::string_view text) {
  const std::size_t equals = text.find('=');
  line.equals = equals == std::string_view::npos
                    ? 0
                    : static_cast<std::int64_t>(equals) + 1;
  const std::size_t first = text.find_first_not_of(' ');
  line.blank = first == std::string_view::npos;
  line.first_non_blank = line.blank ? 0 : text[first];
  line.value_blank =
      equals == std::string_view::npos ||
      text.find_first_not_of(' ', equals + 1) == std::string_view::npos;
}

}  // namespace

void LineSplitter::StartLine() {
  line_ = ScannedLine{};
  line_.begin = position_;
  line_.number = number_;
  buffer_.clear();
  open_ = true;
}

bool LineSplitter::Deliver(ScannedLine& line) {
  ++number_;
  if (!visit_(line)) stopped_ = true;
  return !stopped_;
}

// Adds text to the line in progress, keeping its flags for the whole line
// and at most kMaxLineText of its bytes.
void LineSplitter::AddText(std::string_view text) {
  if (text.empty()) return;
  const std::int64_t offset = line_.length;
  if (line_.equals == 0) {
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
      line_.equals = offset + static_cast<std::int64_t>(equals) + 1;
    }
  }
  if (line_.blank) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      line_.blank = false;
      line_.first_non_blank = text[first];
    }
  }
  if (line_.equals > 0 && line_.value_blank) {
    // The part of `text` that lies after the line's first "=".
    const std::int64_t after = std::max<std::int64_t>(line_.equals - offset, 0);
    if (after < static_cast<std::int64_t>(text.size()) &&
        text.find_first_not_of(' ', after) != std::string_view::npos) {
      line_.value_blank = false;
    }
  }
  const std::int64_t room =
      kMaxLineText - static_cast<std::int64_t>(buffer_.size());
  if (room > 0) {
    buffer_.append(text.substr(
        0,
        static_cast<std::size_t>(std::min<std::int64_t>(room, text.size()))));
  }
  line_.length += static_cast<std::int64_t>(text.size());
}

bool LineSplitter::Feed(std::string_view chunk) {
  if (stopped_) return false;
  std::size_t pos = 0;
  while (pos < chunk.size()) {
    const void* found =
        std::memchr(chunk.data() + pos, '\n', chunk.size() - pos);
    const std::size_t end =
        found == nullptr ? chunk.size()
                         : static_cast<std::size_t>(
                               static_cast<const char*>(found) - chunk.data());
    std::string_view segment = chunk.substr(pos, end - pos);
    if (found != nullptr && !open_) {
      // The common case: the whole line lies in this chunk.
      if (!segment.empty() && segment.back() == '\r') segment.remove_suffix(1);
      ScannedLine line;
      line.begin = position_;
      line.number = number_;
      line.length = static_cast<std::int64_t>(segment.size());
      line.text = segment;
      Describe(line, segment);
      position_ += static_cast<std::int64_t>(end - pos) + 1;
      if (!Deliver(line)) return false;
      pos = end + 1;
      continue;
    }
    if (!open_) StartLine();
    if (pending_cr_) {
      pending_cr_ = false;
      // A CR right before the LF belongs to the line end; anywhere else it
      // is text.
      if (found == nullptr || !segment.empty()) AddText("\r");
    }
    if (found != nullptr) {
      if (!segment.empty() && segment.back() == '\r') segment.remove_suffix(1);
      AddText(segment);
      position_ += static_cast<std::int64_t>(end - pos) + 1;
      open_ = false;
      line_.text = buffer_;
      line_.truncated =
          line_.length > static_cast<std::int64_t>(buffer_.size());
      if (!Deliver(line_)) return false;
      pos = end + 1;
      continue;
    }
    // The chunk ends inside the line. A CR at its very end may belong to a
    // CR LF that the next chunk completes.
    if (!segment.empty() && segment.back() == '\r') {
      segment.remove_suffix(1);
      pending_cr_ = true;
      position_ += 1;
    }
    AddText(segment);
    position_ += static_cast<std::int64_t>(segment.size());
    pos = end;
  }
  return true;
}

void LineSplitter::Finish() {
  if (stopped_ || !open_) return;
  // A CR right before the end of the file belongs to the line end.
  pending_cr_ = false;
  open_ = false;
  line_.text = buffer_;
  line_.truncated = line_.length > static_cast<std::int64_t>(buffer_.size());
  Deliver(line_);
}

platform::TailCheck ScanLines(platform::OpenFile& file,
                              const LineVisitor& visit) {
  // The lines of the file as it stands when the scan begins.
  return ScanLines(file, file.Status().length, visit);
}

platform::TailCheck ScanLines(platform::OpenFile& file, std::int64_t size,
                              const LineVisitor& visit) {
  LineSplitter splitter(visit);
  if (size <= 0) return platform::TailCheck{};
  // The first chunk holds the whole of most files, and so their tail too.
  std::string bytes = file.Read(0, std::min<std::int64_t>(kChunk, size));
  const platform::TailCheck tail =
      static_cast<std::int64_t>(bytes.size()) >= size
          ? platform::CheckTail(std::string_view(bytes).substr(0, size),
                                platform::Records::kLines)
          : platform::CheckTail(file, size, platform::Records::kLines);
  const std::int64_t end = tail.torn_from;
  for (std::int64_t offset = 0; offset < end;) {
    if (offset > 0) {
      bytes = file.Read(offset, std::min<std::int64_t>(kChunk, end - offset));
    }
    if (bytes.empty()) break;
    std::string_view piece(bytes);
    piece = piece.substr(
        0, static_cast<std::size_t>(std::min<std::int64_t>(
               static_cast<std::int64_t>(piece.size()), end - offset)));
    offset += static_cast<std::int64_t>(piece.size());
    if (!splitter.Feed(piece)) return tail;
  }
  splitter.Finish();
  return tail;
}

bool KeptByRewrite(const ScannedLine& line) {
  if (line.blank || line.first_non_blank == '=') return false;
  return !(line.is_entry() && line.value_blank);
}

}  // namespace databank
