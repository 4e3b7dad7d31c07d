// On Windows the program's paths are already the file system's: the mapping only takes off the
// long-path prefix. Kept free of Windows calls so that it reads the same under any compiler.
#include "platform/win32.h"
#include "platform/utf8.h"

namespace {

std::string utf8From(const std::u16string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            zqAppendUtf8(&out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            zqAppendUtf8(&out, 0xFFFD); // a lone surrogate has no UTF-8 form
        } else {
            zqAppendUtf8(&out, unit);
        }
    }
    return out;
}

bool startsWithNoCase(const std::u16string &text, const char *prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 0x20);
        if (c != static_cast<char16_t>(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

// Qt's file classes take a "\\?\" path for a relative one ("\\?\UNC\srv\..." became a folder
// "UNC" under the current one) and add the prefix themselves where a path needs it: they get the
// path without it, "\\?\UNC\srv\share" as "\\srv\share".
std::u16string zqHostPath(const WCHAR *windowsPath, DWORD *error)
{
    if (error)
        *error = ERROR_SUCCESS;
    if (!windowsPath) {
        if (error)
            *error = ERROR_INVALID_PARAMETER;
        return std::u16string();
    }
    std::u16string path;
    for (const WCHAR *unit = windowsPath; *unit; ++unit)
        path.push_back(static_cast<char16_t>(*unit));
    if (startsWithNoCase(path, "\\\\?\\UNC\\"))
        return u"\\\\" + path.substr(8);
    if (startsWithNoCase(path, "\\\\?\\"))
        return path.substr(4);
    return path;
}

std::string zqHostPathNarrow(const WCHAR *windowsPath, DWORD *error)
{
    return utf8From(zqHostPath(windowsPath, error));
}
