// How the characters of a name travel between the system's texts and the
// host's file names.
//
// Texts are bytes. What the platform's Windows programs write (databanks,
// interface files) is in the Windows-1252 code page; what a user types in a
// terminal, and the names a Linux host gives its files (a Windows share
// mounted on Linux too), are UTF-8. A name is therefore read as UTF-8 when
// its bytes are well-formed UTF-8, and as Windows-1252 otherwise (there
// every byte is a character; the five bytes the code page leaves unassigned
// stand for the control characters of the same number). ASCII reads the
// same either way. A Windows-1252 name with letters beyond ASCII is almost
// never well-formed UTF-8: that takes a letter from 0xC2 to 0xF4 followed
// by the right number of bytes from 0x80 to 0xBF, such as "Ã¶".
//
// The mapping between Windows-1252 and Unicode, and the upper case by which
// names are compared, are kept here and nowhere else.
#ifndef KORVAN_TEXT_NAMES_H_
#define KORVAN_TEXT_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The character of a Windows-1252 byte.
char32_t Windows1252Character(unsigned char byte);
// The Windows-1252 byte of a character; nullopt when the code page has none.
std::optional<unsigned char> Windows1252Byte(char32_t character);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsUtf8(std::string_view bytes);
// Appends the UTF-8 form of a character.
void AppendUtf8(char32_t character, std::string& out);

// The characters a name stands for: UTF-8 when well-formed, else
// Windows-1252.
std::u32string NameCharacters(std::string_view name);
// The form in which the host names the file: the name's characters in
// UTF-8 (the name itself when it is well-formed UTF-8).
std::string HostName(std::string_view name);
// The form a host's name takes in the system's texts: its Windows-1252
// bytes when every character has one and those bytes cannot be read as
// UTF-8; else the host's bytes as they are. Either way HostName gives the
// host's name back, so a name read from a folder names the same file again.
std::string TextName(std::string_view host_name);

// The upper case of a character: the simple upper-case mapping of Unicode
// 14 for the characters of the Basic Multilingual Plane whose upper case is
// one character ("ö" is "Ö", "я" is "Я", "ÿ" is "Ÿ", "ß" stays "ß");
// any other character is its own upper case.
char32_t UpperCaseCharacter(char32_t character);
// The name's characters in upper case: two names match without regard to
// case when these are equal. Never compares bytes: "К" (D0 9A) and "Њ"
// (D0 8A) do not match.
std::u32string FoldedName(std::string_view name);
// Whether two names match without regard to case.
bool NamesMatch(std::string_view a, std::string_view b);

}  // namespace text

#endif  // KORVAN_TEXT_NAMES_H_
