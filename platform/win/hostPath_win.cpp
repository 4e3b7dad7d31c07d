// On Windows the program's paths are already the file system's: the mapping is the identity.
// Kept free of Windows calls so that it reads the same under any compiler.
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

} // namespace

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
    return path;
}

std::string zqHostPathNarrow(const WCHAR *windowsPath, DWORD *error)
{
    return utf8From(zqHostPath(windowsPath, error));
}
