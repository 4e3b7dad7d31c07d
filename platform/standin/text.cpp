/*
 * Converts text between the host's UTF-8 bytes, Windows UTF-16 and a Latin-1 ANSI page, and reads
 * Windows path syntax. Every UTF-8 read goes through decodeOne, which accepts only well-formed
 * sequences. A byte it rejects becomes U+DC00 plus that byte, and utf8FromUtf16 turns that unit
 * back into the byte, so any host name comes back unchanged. foldedForComparison uses the same
 * decoder but upper-cases each code point through a UTF-8 locale made once per process. It gives
 * undecodable bytes values above U+10FFFF.
 */
#include "text.h"
#include "platform/utf8.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace ZqStandin {

namespace {

// A byte that fails to decode is always 0x80 or above, because ASCII always decodes, so escapes
// fall in U+DC80..U+DCFF: byte 0xFF becomes U+DCFF.
constexpr char32_t replacementEscapeBase = 0xDC00;
// Folded undecodable bytes land above the Unicode range, so they never equal a real letter.
constexpr char32_t foldedByteBase = 0x110000;

bool isContinuation(unsigned char byte)
{
    // Continuation bytes have the form 10xxxxxx, that is 0x80..0xBF.
    return (byte & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it does not decode
// (truncated, overlong, a surrogate, or beyond U+10FFFF).
size_t decodeOne(const std::string &text, size_t i, char32_t *codePoint)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text fails as a whole; the caller then escapes only its
    // lead byte and tries again from the next byte.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(byte))
            return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    // Example: C0 80 decodes to 0, which is below minimum 0x80, so the overlong form fails; ED A0
    // 80 decodes to U+D800, a surrogate, and fails too.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

void appendUtf16(std::u16string *out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out->push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give 0xD83D and its low ten
    // bits, 0x200, give 0xDE00.
    codePoint -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Created once and kept for the life of the process: folding needs it on every path look-up.
locale_t utf8Locale()
{
    // As a function-local static the locale is made once, even with several threads. If neither
    // locale name exists it stays null, and foldCodePoint then changes ASCII only.
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!made)
            made = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return made;
    }();
    return locale;
}

char32_t foldCodePoint(char32_t codePoint)
{
    if (codePoint < 0x80)
        return (codePoint >= 'a' && codePoint <= 'z') ? codePoint - 0x20 : codePoint;
    const locale_t locale = utf8Locale();
    if (!locale)
        return codePoint;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(codePoint), locale));
}

} // namespace

std::u16string utf16FromUtf8(const std::string &text)
{
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit (a four-byte sequence yields two), so this
    // reservation is always enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t codePoint = 0;
        const size_t length = decodeOne(text, i, &codePoint);
        if (length == 0) {
            out.push_back(static_cast<char16_t>(replacementEscapeBase
                                                + static_cast<unsigned char>(text[i])));
            ++i;
            continue;
        }
        appendUtf16(&out, codePoint);
        i += length;
    }
    return out;
}

std::string utf8FromUtf16(const std::u16string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10)
                                       + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            zqAppendUtf8(&out, codePoint);
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - replacementEscapeBase));
        } else {
            // Other lone surrogates keep their three-byte form: Windows names may hold them.
            zqAppendUtf8(&out, unit);
        }
    }
    return out;
}

std::u16string utf16FromAnsi(const char *text)
{
    std::u16string out;
    if (!text)
        return out;
    // Each byte is its own code point under Latin-1: byte 0xE9 becomes U+00E9.
    for (; *text; ++text)
        out.push_back(static_cast<unsigned char>(*text));
    return out;
}

std::string ansiFromUtf16(const std::u16string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit <= 0xFF) {
            out.push_back(static_cast<char>(unit));
        } else {
            // A surrogate pair is one character, and so one '?'.
            if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
                ++i;
            out.push_back('?');
        }
    }
    return out;
}

std::u16string utf16FromPointer(const WCHAR *text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::u16string windowsFormFromHost(const std::string &hostPath)
{
    std::u16string out = utf16FromUtf8(hostPath);
    for (char16_t &unit : out) {
        // Only '/' changes; a backslash that is already part of a host name stays, and reads as a
        // separator on the Windows side.
        if (unit == u'/')
            unit = u'\\';
    }
    return out;
}

std::u32string foldedForComparison(const std::string &utf8Text)
{
    std::u32string out;
    out.reserve(utf8Text.size());
    size_t i = 0;
    while (i < utf8Text.size()) {
        char32_t codePoint = 0;
        const size_t length = decodeOne(utf8Text, i, &codePoint);
        if (length == 0) {
            // Example: a lone byte 0xC3 becomes 0x1100C3. No folded letter can equal it, and it
            // differs from every other undecodable byte.
            out.push_back(foldedByteBase + static_cast<unsigned char>(utf8Text[i]));
            ++i;
            continue;
        }
        out.push_back(foldCodePoint(codePoint));
        i += length;
    }
    return out;
}

bool asciiEqualNoCase(const std::string &a, const std::string &b)
{
    // Strings of different byte lengths are unequal before any byte is compared.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Bytes of 0x80 and above, the pieces of multibyte characters, must match exactly.
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 0x20);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 0x20);
        if (x != y)
            return false;
    }
    return true;
}

bool isPathSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

size_t namesStart(const std::u16string &path)
{
    // Example: "\\?\C:\x" and "//./pipe" both give 4, since either separator counts; anything
    // shorter than four units gives 0.
    const bool prefixed = path.size() >= 4 && isPathSeparator(path[0]) &&
                          isPathSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
                          isPathSeparator(path[3]);
    return prefixed ? 4 : 0;
}

bool startsWithDrive(const std::u16string &path, size_t at)
{
    // at is where a drive letter would stand, usually namesStart's result: "C:" at 0, "\\?\C:" at
    // 4. The size check keeps path[at + 1] in range.
    if (path.size() < at + 2 || path[at + 1] != u':')
        return false;
    const char16_t letter = path[at];
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

bool isInvalidNameCharacter(char16_t c)
{
    // Separators, ':' and '.' are not refused here; everything below 32, NUL included, is.
    return c < 32 || c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'"' || c == u'|';
}

} // namespace ZqStandin
