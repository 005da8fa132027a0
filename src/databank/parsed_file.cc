// Parsed copies of databank files, so that a lookup that no cache answers
// need not read the file again while it is unchanged.
#include "databank/parsed_file.h"

#include <algorithm>

#include "databank/store.h"
#include "text/text.h"

namespace databank {

const ParsedLine* ParsedFile::FindKey(const std::string& upper_key) const {
  auto found = first_line_of_key.find(upper_key);
  return found == first_line_of_key.end() ? nullptr : &lines[found->second];
}

std::vector<ParsedLine> SplitDatabankLines(std::string_view bytes) {
  std::vector<ParsedLine> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t line_feed = bytes.find('\n', pos);
    std::size_t next =
        line_feed == std::string_view::npos ? bytes.size() : line_feed + 1;
    std::size_t end =
        line_feed == std::string_view::npos ? bytes.size() : line_feed;
    if (end > pos && bytes[end - 1] == '\r') --end;
    ParsedLine line;
    line.begin = static_cast<std::int64_t>(pos) + 1;
    line.text = std::string(bytes.substr(pos, end - pos));
    std::size_t equals = line.text.find('=');
    line.equals = equals == std::string::npos ? 0 : equals + 1;
    lines.push_back(std::move(line));
    pos = next;
  }
  return lines;
}

std::shared_ptr<ParsedFile> ParseDatabank(std::string_view bytes,
                                          const platform::FileIdentity& id) {
  auto file = std::make_shared<ParsedFile>();
  file->identity = id;
  file->lines = SplitDatabankLines(bytes);
  file->first_line_of_key.reserve(file->lines.size());
  for (std::size_t i = 0; i < file->lines.size(); ++i) {
    const ParsedLine& line = file->lines[i];
    if (line.equals == 0) continue;
    // emplace keeps the first line of a key.
    file->first_line_of_key.emplace(
        text::TrimUpper(std::string_view(line.text).substr(0, line.equals - 1)),
        i);
  }
  return file;
}

std::shared_ptr<const ParsedFile> ParsedFileCache::Find(
    const std::string& path, const platform::FileIdentity& identity) {
  for (auto it = copies_.begin(); it != copies_.end(); ++it) {
    if (it->first != path) continue;
    if (it->second->identity != identity) {
      copies_.erase(it);
      return nullptr;
    }
    std::rotate(it, it + 1, copies_.end());
    return copies_.back().second;
  }
  return nullptr;
}

void ParsedFileCache::Keep(const std::string& path,
                           std::shared_ptr<const ParsedFile> copy) {
  std::erase_if(copies_, [&](const auto& kept) { return kept.first == path; });
  if (copies_.size() >= kCopies) copies_.erase(copies_.begin());
  copies_.emplace_back(path, std::move(copy));
}

std::shared_ptr<const ParsedFile> Store::ParsedCopy(
    const std::string& path, const platform::FileStatus& status) {
  if (auto kept = parsed_files_.Find(path, status.identity)) return kept;
  std::string bytes;
  try {
    bytes = platform_.ReadAll(path);
  } catch (const platform::Error&) {
    if (!IsFile(platform_.Stat(path))) return nullptr;  // vanished meanwhile
    throw;
  }
  // The copy is kept only when the file stood still while it was read.
  platform::FileStatus after = platform_.Stat(path);
  auto copy = ParseDatabank(bytes, status.identity);
  if (IsFile(after) && after.identity == status.identity) {
    parsed_files_.Keep(path, copy);
  }
  return copy;
}

std::shared_ptr<const ParsedFile> Store::ReadLines(const std::string& path) {
  platform::FileStatus status = platform_.Stat(path);
  if (!IsFile(status)) return nullptr;
  return ParsedCopy(path, status);
}

void Store::ForgetParsedCopy(const std::string& /*path*/) {
  parsed_files_.ForgetAll();
}

}  // namespace databank
