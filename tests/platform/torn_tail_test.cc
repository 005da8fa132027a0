// What a crash left at the end of a file: the torn tail that readers leave
// out and the next writer cuts off, and a person's last line kept.
#include "platform/torn_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

constexpr char kHeader[] =
    "--- Entry by ZEF Default on 12-11-2026 14:03:27\r\n";

std::string Nul(std::size_t count) { return std::string(count, '\0'); }

// `length` bytes of whole lines "x...x\r\n" of 64 bytes, the last shorter.
std::string Lines(std::size_t length) {
  std::string bytes;
  while (bytes.size() + 64 <= length) bytes += std::string(62, 'x') + "\r\n";
  if (bytes.size() < length) {
    bytes += std::string(length - bytes.size() - 2, 'y') + "\r\n";
  }
  return bytes;
}

struct Case {
  const char* name;
  std::string content;
  Records records;
  std::size_t torn_from;  // content.size(): nothing torn
  bool open_line = false;
};

TEST(TornTailTest, RecognisesWhatACrashLeftAndWhatAPersonWrote) {
  const std::string whole = "A=1\r\nB=2\r\n";
  const std::string entry = std::string(kHeader) + "SET SOURCE = Bob\r\nhi\r\n";
  const std::string page_cut = Lines(4096 - 10) + "Fresh=fres";
  const Case cases[] = {
      {"whole lines", whole, Records::kLines, whole.size()},
      {"a person's last line", whole + "C=3", Records::kLines, whole.size() + 3,
       true},
      {"a person's last line ending in CR", whole + "C=3\r", Records::kLines,
       whole.size() + 4, true},
      {"a line cut at a page boundary", page_cut, Records::kLines, 4086},
      {"a length kept without its bytes", whole + Nul(12), Records::kLines,
       whole.size()},
      {"a line whose last block was lost", whole + "C=3" + Nul(5) + "\r\n",
       Records::kLines, whole.size()},
      {"NUL lines at the end, one run", whole + Nul(3) + "\r\n" + Nul(2),
       Records::kLines, whole.size()},
      {"a NUL line before whole ones stays", Nul(3) + "\r\n" + whole,
       Records::kLines, whole.size() + 5},
      {"whole entries", entry + entry, Records::kEntries, 2 * entry.size()},
      {"an entry whose body was lost", entry + kHeader + Nul(9),
       Records::kEntries, entry.size()},
      {"an entry whose first bytes were lost",
       entry + Nul(20) + "SET SOURCE = Bob\r\nhe\r\n", Records::kEntries,
       entry.size()},
      {"an entry whose middle was lost",
       entry + kHeader + "SET SOURCE" + Nul(7) + "\r\nhello\r\n",
       Records::kEntries, entry.size()},
      {"an entry cut at a page boundary after a whole line",
       Lines(4096 - 49 - 7) + kHeader + "SET SOU", Records::kEntries,
       4096 - 49 - 7},
      {"an entry's text with a line that begins with ---",
       entry + kHeader + "A\r\n--- B\r\n" + Nul(4), Records::kEntries,
       entry.size() + std::string(kHeader).size() + 3},
      {"a file of one torn entry", Nul(30), Records::kEntries, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TailCheck check = CheckTail(c.content, c.records);
    EXPECT_EQ(check.torn_from, static_cast<std::int64_t>(c.torn_from));
    EXPECT_EQ(check.open_line, c.open_line);
    // Read from the end as a writer reads it: the same answer.
    const TailCheck read = CheckTail(
        [&](std::int64_t offset, std::int64_t count) {
          return c.content.substr(static_cast<std::size_t>(offset),
                                  static_cast<std::size_t>(count));
        },
        static_cast<std::int64_t>(c.content.size()), c.records);
    EXPECT_EQ(read.torn_from, check.torn_from);
  }
}

// The NUL bytes of a torn entry are looked for back to a page of whole
// content, however far back the entry began.
TEST(TornTailTest, ALongTornEntryIsFoundFromItsFirstByte) {
  const std::string before = Lines(10000);
  const std::string torn = Nul(1) + std::string(kHeader).substr(1) +
                           std::string(9000, 'b') + "\r\n" + Nul(600);
  const TailCheck check = CheckTail(before + torn, Records::kEntries);
  EXPECT_EQ(check.torn_from, static_cast<std::int64_t>(before.size()));
}

}  // namespace
}  // namespace platform
