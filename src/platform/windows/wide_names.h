// Names between the modules' text and the wide-character calls of Windows:
// the one place where a path's bytes become UTF-16 and back.
#ifndef KORVAN_PLATFORM_WINDOWS_WIDE_NAMES_H_
#define KORVAN_PLATFORM_WINDOWS_WIDE_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The characters of a text name (UTF-8 when its bytes are well-formed
// UTF-8, else Windows-1252: text::NameCharacters) in UTF-16.
std::wstring WideFromText(std::string_view text);
// A name the system gives in UTF-16 as the modules' text: Windows-1252 where
// every character has a byte there and those bytes cannot be read as UTF-8,
// else UTF-8 (text::TextName), so that the text names the same file again.
std::string TextFromWide(std::wstring_view wide);

// Why a name of a path cannot stand on Windows, or nullopt when it can: a
// device's name (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, also with an
// extension, any case), a name that ends in a dot or a blank (Windows drops
// them, so the name would reach another file), or a character that Windows
// refuses in names (< > : " | ? * and the control characters).
std::optional<std::string> NameProblem(std::string_view name);

// A full path (drive or \\server\share) in the form the wide calls take
// beyond 260 characters: "\\?\C:\..." or "\\?\UNC\server\share\...".
std::wstring LongPathForm(const std::wstring& full);

}  // namespace platform

#endif  // KORVAN_PLATFORM_WINDOWS_WIDE_NAMES_H_
