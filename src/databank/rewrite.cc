// Set's standard method: the databank moves to its swap file and is copied
// back line by line, without the key's lines and without lines that hold no
// entry, and the entry is appended at the end.
#include "databank/log_lines.h"
#include "databank/store.h"
#include "text/text.h"

namespace databank {

namespace {

// Whether a rewrite copies `line`. It drops blank lines, lines without a
// key, entries without a value and every line of the key being set. An
// entry whose value merely ends in "=" ("a=b=") has a value and stays.
bool KeptByRewrite(const ParsedLine& line, const std::string& upper_key) {
  const std::string trimmed = text::Trim(line.text);
  if (trimmed.empty() || trimmed.front() == '=') return false;
  if (line.equals >= 2) {
    if (text::Trim(std::string_view(line.text).substr(line.equals)).empty()) {
      return false;
    }
    if (text::UpperCase(Store::KeyOfLine(line.text)) == upper_key) return false;
  }
  return true;
}

}  // namespace

void Store::Rewrite(const std::string& databank, const std::string& path,
                    const std::string& key, const std::string& value,
                    SetReport& report) {
  report.methods += log_lines::kStandardMethod;
  const std::string swap = AllocateSwap(databank);
  if (!IsFile(platform_.Stat(path))) return;  // a removal from no file
  ForgetParsedCopy(path);
  // The platform's rename copies, then deletes, across file systems; either
  // way no file stands at `path` once it returns.
  platform_.Rename(path, swap);
  try {
    platform::FileNumber new_file(platform_.file_numbers());
    report.new_file_number = new_file.number();
    platform_.Append(path, "");  // the new, empty databank
    platform::FileNumber swap_file(platform_.file_numbers());
    report.swap_file_number = swap_file.number();
    const std::string upper_key = text::TrimUpper(key);
    std::string kept;
    for (const ParsedLine& line : SplitDatabankLines(platform_.ReadAll(swap))) {
      if (KeptByRewrite(line, upper_key)) kept += line.text + "\r\n";
    }
    if (!text::Trim(value).empty()) {
      kept += text::Trim(key) + "=" + text::Trim(value) + "\r\n";
    }
    platform_.Append(path, kept);
  } catch (...) {
    // The swap file holds the only whole copy of the databank: put it back
    // in place of the partial file this rewrite began.
    try {
      if (IsFile(platform_.Stat(path))) platform_.Delete(path);
      MoveSwapBack(swap, path);
    } catch (const platform::Error&) {
      // The first failure is the one to report; the swap file stays.
    }
    throw;
  }
  platform_.Delete(swap);
}

bool Store::MoveSwapBack(const std::string& swap, const std::string& path) {
  if (path.empty() || path.back() == '\\') return false;
  if (platform_.Stat(path).exists) return false;
  platform_.Rename(swap, path);
  ForgetParsedCopy(path);
  return true;
}

}  // namespace databank
