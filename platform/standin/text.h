// Text conversions shared by the stand-in's calls. Not part of the Win32 surface: only the
// stand-in's own sources and its Linux-only tests include this.
//
// Host names are UTF-8 bytes with no guarantee of being valid. A byte that does not decode is
// carried as the lone surrogate U+DC80..U+DCFF and becomes that byte again on the way back, so a
// name read from the host always reaches the host again unchanged.
//
// The ANSI code page of the stand-in is Latin-1: the "A" calls see U+0000..U+00FF as one byte
// each and anything else as '?', as Windows does for characters its code page lacks.
#pragma once

#include "types.h"

#include <string>

namespace ZqStandin {

std::u16string utf16FromUtf8(const std::string &text);
std::string utf8FromUtf16(const std::u16string &text);

std::u16string utf16FromAnsi(const char *text);
std::string ansiFromUtf16(const std::u16string &text);

std::u16string utf16FromPointer(const WCHAR *text);

// A host path as Windows shows it: every '/' becomes '\'.
std::u16string windowsFormFromHost(const std::string &hostPath);

// The code points of UTF-8 text, each upper-cased by the simple Unicode mapping (or by ASCII only
// when the host lacks a UTF-8 locale). Bytes that do not decode stay distinct from any letter.
std::u32string foldedForComparison(const std::string &utf8Text);

// Whether two ASCII strings are equal, ignoring the case of a to z only.
bool asciiEqualNoCase(const std::string &a, const std::string &b);

// Windows path syntax, read the same way by the file calls and the folder listing.
bool isPathSeparator(char16_t c);
// Where the names of a path start: after a "\\?\" or "\\.\" prefix, whose '?' is no wildcard.
size_t namesStart(const std::u16string &path);
bool startsWithDrive(const std::u16string &path, size_t at);
// Characters Windows refuses anywhere in a name.
bool isInvalidNameCharacter(char16_t c);

} // namespace ZqStandin
