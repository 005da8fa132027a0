/*
 * Converts between the modules' text and the UTF-16 strings of the Windows wide calls, and decides
 * whether one name can stand on Windows. Characters above U+FFFF travel as surrogate pairs, and
 * NameProblem explains a refusal in words that the callers' errors carry.
 */
#include "platform/windows/wide_names.h"

#include <algorithm>
#include <array>

#include "text/names.h"

namespace platform {

std::wstring WideFromText(std::string_view text) {
  std::wstring wide;
  for (char32_t character : text::NameCharacters(text)) {
    if (character >= 0x10000) {
      // U+1F600 leaves 0xF600 and gives the pair 0xD83D, 0xDE00.
      const char32_t rest = character - 0x10000;
      wide.push_back(static_cast<wchar_t>(0xD800 + (rest >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + (rest & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(character));
    }
  }
  return wide;
}

std::string TextFromWide(std::wstring_view wide) {
  std::string utf8;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    // The cast to char16_t reads each unit as unsigned 16 bits.
    char32_t character = static_cast<char16_t>(wide[i]);
    if (character >= 0xD800 && character < 0xDC00 && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        // The pair 0xD83D, 0xDE00 gives back U+1F600 and uses up both units.
        character = 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // A lone surrogate has no UTF-8 form: the replacement character.
    if (character >= 0xD800 && character < 0xE000) character = 0xFFFD;
    text::AppendUtf8(character, utf8);
  }
  return text::TextName(utf8);
}

std::optional<std::string> NameProblem(std::string_view name) {
  // An empty name, "." or ".." is accepted, since path splitting yields them between separators.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  for (unsigned char c : name) {
    if (c < 0x20 || std::string_view("<>:\"|?*").find(static_cast<char>(c)) !=
                        std::string_view::npos) {
      return "the character '" +
             (c < 0x20 ? "\\x" + std::to_string(c) : std::string(1, c)) +
             "' cannot stand in a name on Windows";
    }
  }
  if (name.back() == '.' || name.back() == ' ') {
    return "a name that ends in a dot or a blank cannot stand on Windows";
  }
  // A device's name, also with an extension ("nul.txt") and blanks before
  // the dot ("CON .db"): Windows opens the device, not a file.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN",
                                                               "AUX", "NUL"};
  bool device =
      std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end();
  // COM1 to COM9 and LPT1 to LPT9 are devices; "COM0" and "COM10" are not.
  if (stem.size() == 4 &&
      (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
      stem[3] <= '9') {
    device = true;
  }
  if (device) {
    return "\"" + std::string(name) +
           "\" is the name of a device on Windows, never a file's";
  }
  return std::nullopt;
}

std::wstring LongPathForm(const std::wstring& full) {
  if (full.starts_with(L"\\\\?\\")) return full;
  // "\\srv\share\x" becomes "\\?\UNC\srv\share\x"; a path already in "\\?\" form stays unchanged.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace platform
