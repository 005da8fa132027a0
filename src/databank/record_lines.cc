// Line parts, file presence and serial keys for the record operations.
#include "databank/record_lines.h"

#include "text/text.h"

namespace databank {

// Only the first "=" splits, so the value may hold more of them: "a=b=c" gives the key "a" and the
// value "b=c". A line that starts with "=" gives an empty key.
std::optional<LineParts> SplitLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return LineParts{line.substr(0, equals), line.substr(equals + 1)};
}

bool DatabankFileExists(platform::Platform& platform, const std::string& path) {
  // A directory path is refused before any status call, so no Stat is made for it.
  if (path.empty() || text::EndsWith(path, "\\")) return false;
  const platform::FileStatus status = platform.Stat(path);
  // A directory at the path counts as no databank even though something stands there.
  return status.exists && !status.is_directory;
}

std::string SerialKey(const std::string& base, std::int32_t number) {
  return base + text::Decimal(number);
}

std::optional<std::int32_t> SerialNumberOfKey(const std::string& base,
                                              std::string_view key) {
  // base+n trimmed keeps the base's trailing blanks, which stand before
  // the digits, and loses its leading ones.
  std::string_view left = base;
  while (!left.empty() && left.front() == ' ') left.remove_prefix(1);
  // The prefix is the base with leading blanks dropped, trailing kept, upper-cased: the base "
  // Item " gives "ITEM ", and the key "item 3" trims to "ITEM 3", leaving the digits "3".
  const std::string prefix = text::UpperCase(left);
  const std::string sought = text::TrimUpper(key);
  if (!text::StartsWith(sought, prefix)) return std::nullopt;
  const std::string_view digits =
      std::string_view(sought).substr(prefix.size());
  // A key equal to the base has no digits. A leading zero is refused, so "Item03" and "Item0" give
  // nullopt. Past ten digits no int32 fits.
  if (digits.empty() || digits.size() > 10 || digits.front() == '0') {
    return std::nullopt;
  }
  std::int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // Ten digits fit the int64 sum but may pass the int32 range: "Item2147483648" is refused.
  if (number > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

}  // namespace databank
