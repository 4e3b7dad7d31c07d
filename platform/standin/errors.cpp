/*
 * Provides the Win32 last-error and message-formatting calls for the host. The last error is one
 * value per thread. FormatMessageA and FormatMessageW check their flags and bring the caller's
 * string, or a text from the built-in English table, to UTF-16. MessageFormatter then expands
 * escapes, inserts and line breaks, and copyOut writes the result with a terminator into the
 * caller's buffer, narrowing it first for the A form. Module handles are the addresses of three
 * static tags, which GetModuleHandle hands out and the message lookup compares against;
 * zqWin32ErrorFromErrno maps host errno values to Win32 codes.
 */
#include "errors.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Thread-local, so a failure in one thread never overwrites what another thread reads; it starts
// at ERROR_SUCCESS.
thread_local DWORD threadLastError = ERROR_SUCCESS;

struct SystemMessage
{
    DWORD code;
    const char *text;
};

// The en-US texts exactly as FormatMessage gives them, line break included, so that what the
// program shows on Linux reads as it will on Windows.
const SystemMessage systemMessages[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {4, "The system cannot open the file.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {15, "The system cannot find the drive specified.\r\n"},
    {17, "The system cannot move the file to a different disk drive.\r\n"},
    {18, "There are no more files.\r\n"},
    {19, "The media is write protected.\r\n"},
    {21, "The device is not ready.\r\n"},
    {31, "A device attached to the system is not functioning.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {33, "The process cannot access the file because another process has locked a portion of "
         "the file.\r\n"},
    {38, "Reached the end of the file.\r\n"},
    {50, "The request is not supported.\r\n"},
    {53, "The network path was not found.\r\n"},
    {67, "The network name cannot be found.\r\n"},
    {80, "The file exists.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {109, "The pipe has been ended.\r\n"},
    {112, "There is not enough space on the disk.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {126, "The specified module could not be found.\r\n"},
    {145, "The directory is not empty.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {193, "%1 is not a valid Win32 application.\r\n"},
    {206, "The filename or extension is too long.\r\n"},
    {223, "The file size exceeds the limit allowed and cannot be saved.\r\n"},
    {232, "The pipe is being closed.\r\n"},
    {267, "The directory name is invalid.\r\n"},
    {317, "The system cannot find message text for message number 0x%1 in the message file for "
          "%2.\r\n"},
    {1201, "The device is not currently connected but it is a remembered connection.\r\n"},
    {1222, "The network is not present or not started.\r\n"},
    {1332, "No mapping between account names and security IDs was done.\r\n"},
    {1344, "No more memory is available for security information updates.\r\n"},
    {1346, "Either a required impersonation level was not provided, or the provided "
           "impersonation level is invalid.\r\n"},
    {1813, "The specified resource type cannot be found in the image file.\r\n"},
    {2250, "This network connection does not exist.\r\n"},
    {15100, "The specified resource language ID cannot be found in the image file.\r\n"},
};

const char *systemMessageText(DWORD code)
{
    // A linear search; a code not in the table gives null, which lookupMessage reports as
    // ERROR_MR_MID_NOT_FOUND.
    for (const SystemMessage &message : systemMessages) {
        if (message.code == code)
            return message.text;
    }
    return nullptr;
}

// Distinct addresses serve as module handles: callers only compare them and pass them back.
char programModuleTag;
char ntdllModuleTag;
char kernel32ModuleTag;

HMODULE moduleHandle(char *tag)
{
    // The tag's address itself is the handle value; nothing is loaded.
    return static_cast<HMODULE>(tag);
}

// Where a message id was looked for, and what Windows reports when it is not there.
struct Lookup
{
    // A null text means the id was not found, and error then says why.
    const char *text = nullptr;
    DWORD error = ERROR_SUCCESS;
};

Lookup lookupInModule(LPCVOID source)
{
    Lookup result;
    // No module here holds a text: every branch leaves text null, so FROM_HMODULE alone always
    // fails. A null source counts as the program's own module, and any other unknown value is an
    // invalid handle.
    if (source == moduleHandle(&ntdllModuleTag)) {
        // ntdll's table holds status texts only: no Win32 error code is in it.
        result.error = ERROR_MR_MID_NOT_FOUND;
    } else if (!source || source == moduleHandle(&programModuleTag)
               || source == moduleHandle(&kernel32ModuleTag)) {
        result.error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    } else {
        result.error = ERROR_INVALID_HANDLE;
    }
    return result;
}

bool languageAvailable(DWORD languageId)
{
    const WORD primary = PRIMARYLANGID(languageId);
    // Any sublanguage of English passes, and so do 0 and neutral; a French or German id fails.
    return languageId == 0 || primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

Lookup lookupMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId)
{
    Lookup result;
    // The language is checked before the module, so an unsupported language fails with
    // ERROR_RESOURCE_LANG_NOT_FOUND whatever the source.
    if (!languageAvailable(languageId)) {
        result.error = ERROR_RESOURCE_LANG_NOT_FOUND;
        return result;
    }
    if (flags & FORMAT_MESSAGE_FROM_HMODULE) {
        result = lookupInModule(source);
        // With FROM_HMODULE alone the module's error stands; with FROM_SYSTEM as well, the system
        // table is tried next.
        if (result.text || !(flags & FORMAT_MESSAGE_FROM_SYSTEM))
            return result;
    }
    result.text = systemMessageText(messageId);
    result.error = result.text ? ERROR_SUCCESS : ERROR_MR_MID_NOT_FOUND;
    return result;
}

// The caller's insert values: an array of pointer-sized values, or a va_list whose arguments each
// take one pointer-sized slot, as they do on 64-bit Windows.
struct InsertSource
{
    // In array mode this pointer is really the caller's array, cast back in value().
    va_list *arguments = nullptr;
    bool isArray = false;
    // True for FormatMessageW; decides whether a plain %s or %c reads a wide or a narrow argument.
    bool wideCall = false;

    uintptr_t value(int index) const
    {
        if (isArray)
            return reinterpret_cast<const DWORD_PTR *>(arguments)[index - 1];
        va_list copy;
        // Each call walks a fresh copy past index - 1 slots, so inserts can be used in any order
        // or more than once (%2 before %1, %1 twice) without consuming the caller's va_list.
        va_copy(copy, *arguments);
        for (int skipped = 1; skipped < index; ++skipped)
            (void)va_arg(copy, uintptr_t);
        const uintptr_t result = va_arg(copy, uintptr_t);
        va_end(copy);
        return result;
    }
};

struct InsertFormat
{
    // Flags, width and precision are kept as written so formatNumber can hand them to snprintf;
    // precision includes its '.'.
    std::string flags;
    std::string width;
    std::string precision;
    // Whether a string or character insert is read as UTF-16.
    bool wideArgument = false;
    // Whether a number uses all 64 bits of its slot or only the low 32.
    bool sixtyFourBits = false;
    char conversion = 's';
};

bool parseInsertFormat(const std::u16string &pattern, bool wideCall, InsertFormat *format)
{
    const std::string text = ZqStandin::ansiFromUtf16(pattern);
    size_t i = 0;
    // Example: "-08.3I64d" gives flags "-0", width "8", precision ".3", the 64-bit prefix and
    // conversion 'd'.
    while (i < text.size() && std::string("-+ #0").find(text[i]) != std::string::npos)
        format->flags += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        format->width += text[i++];
    if (i < text.size() && text[i] == '.') {
        format->precision += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            format->precision += text[i++];
    }
    bool narrowPrefix = false;
    bool widePrefix = false;
    // "I64" and "I32" are tested before a bare 'I', and "ll" before a bare 'l', so the longer
    // prefix wins.
    if (text.compare(i, 3, "I64") == 0) {
        format->sixtyFourBits = true;
        i += 3;
    } else if (text.compare(i, 3, "I32") == 0) {
        i += 3;
    } else if (text.compare(i, 2, "ll") == 0) {
        format->sixtyFourBits = true;
        i += 2;
    } else if (i < text.size() && text[i] == 'I') {
        format->sixtyFourBits = true; // pointer-sized
        ++i;
    } else if (i < text.size() && (text[i] == 'l' || text[i] == 'w')) {
        widePrefix = true;
        ++i;
    } else if (i < text.size() && text[i] == 'h') {
        narrowPrefix = true;
        ++i;
    }
    // The conversion must be the last character: "d" and "08X" pass, while "dx", "q" or an empty
    // pattern fail, which insert reports as ERROR_INVALID_PARAMETER.
    if (i + 1 != text.size() || std::string("diuxXocCsSp").find(text[i]) == std::string::npos)
        return false;
    format->conversion = text[i];
    const bool upper = format->conversion == 'S' || format->conversion == 'C';
    // Without a size prefix, %s and %c take the call's own width and %S and %C the other one:
    // FormatMessageW's %s and FormatMessageA's %S both read wide strings; 'h' forces narrow, 'l'
    // or 'w' wide.
    format->wideArgument = widePrefix || (!narrowPrefix && (wideCall != upper));
    return true;
}

// Widths and precisions are short digit runs; a silly one is capped rather than trusted.
size_t parseCount(const std::string &digits)
{
    size_t count = 0;
    for (char digit : digits) {
        if (digit >= '0' && digit <= '9')
            count = std::min<size_t>(count * 10 + static_cast<size_t>(digit - '0'), 0xFFFF);
    }
    return count;
}

std::u16string padded(std::u16string text, const InsertFormat &format)
{
    // Only a '.' followed by digits truncates: with "%1!.3s!", "abcdef" becomes "abc", while "."
    // alone keeps the whole text; the count is in UTF-16 units.
    if (format.precision.size() > 1) {
        const size_t limit = parseCount(format.precision);
        if (text.size() > limit)
            text.resize(limit);
    }
    const size_t width = parseCount(format.width);
    // Padding is with spaces, on the left unless the '-' flag is given: "%1!5s!" of "ab" gives "
    // ab", "%1!-5s!" gives "ab   ".
    if (text.size() < width) {
        const std::u16string fill(width - text.size(), u' ');
        text = format.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
}

std::u16string formatNumber(uintptr_t value, const InsertFormat &format)
{
    std::string pattern = "%" + format.flags + format.width + format.precision;
    char buffer[128];
    const char conversion = format.conversion == 'p' ? 'X' : format.conversion;
    // "ll" is always added, so snprintf always receives a long long; the flags, width and
    // precision reach it unchanged, so "%1!05d!" pads as printf does.
    pattern += "ll";
    pattern += conversion;
    const bool isSigned = conversion == 'd' || conversion == 'i';
    // %p ignores flags, width and precision and prints 16 upper-case hex digits: 255 gives
    // 00000000000000FF.
    if (format.conversion == 'p') {
        std::snprintf(buffer, sizeof buffer, "%016llX", static_cast<unsigned long long>(value));
    } else if (isSigned) {
        // Without a 64-bit prefix only the low 32 bits count: 0xFFFFFFFF prints as -1 with d and
        // 4294967295 with u, and with I64d as 4294967295.
        const long long number = format.sixtyFourBits
                                     ? static_cast<long long>(value)
                                     : static_cast<long long>(static_cast<int32_t>(value));
        std::snprintf(buffer, sizeof buffer, pattern.c_str(), number);
    } else {
        const unsigned long long number = format.sixtyFourBits
                                              ? static_cast<unsigned long long>(value)
                                              : static_cast<uint32_t>(value);
        std::snprintf(buffer, sizeof buffer, pattern.c_str(), number);
    }
    return ZqStandin::utf16FromAnsi(buffer);
}

std::u16string formatInsert(uintptr_t value, const InsertFormat &format)
{
    switch (format.conversion) {
    case 's':
    case 'S': {
        // A null pointer gives "(null)", padded like any other string.
        if (value == 0)
            return padded(u"(null)", format);
        if (format.wideArgument)
            return padded(reinterpret_cast<const WCHAR *>(value), format);
        return padded(ZqStandin::utf16FromAnsi(reinterpret_cast<const char *>(value)), format);
    }
    case 'c':
    case 'C': {
        // A wide character keeps the low 16 bits and a narrow one the low 8: 0x141 as a narrow %c
        // gives 0x41.
        const char16_t unit = format.wideArgument ? static_cast<char16_t>(value & 0xFFFF)
                                                  : static_cast<char16_t>(value & 0xFF);
        return padded(std::u16string(1, unit), format);
    }
    default:
        return formatNumber(value, format);
    }
}

bool isDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Turns a message text into its output: escapes, inserts and line breaks, as FormatMessage does.
class MessageFormatter
{
public:
    // The text is kept by reference; formatMessage builds and runs the formatter in one
    // expression, while its text is still alive.
    MessageFormatter(const std::u16string &text, DWORD flags, const InsertSource &inserts)
        : m_text(text), m_flags(flags), m_inserts(inserts)
    {
    }

    bool run(std::u16string *out, DWORD *error)
    {
        size_t i = 0;
        // The text is walked unit by unit, and the output is appended to *out, which is not
        // cleared first.
        while (i < m_text.size()) {
            const char16_t unit = m_text[i];
            if (unit == u'%') {
                // escape returns false both at %0 and on an error; the error decides the result,
                // so %0 ends the output with success.
                if (!escape(&i, out, error))
                    return *error == ERROR_SUCCESS;
            } else if (unit == u'\r' || unit == u'\n') {
                lineBreak(&i, out);
            } else {
                out->push_back(unit);
                ++i;
            }
        }
        return true;
    }

private:
    // Returns false when the output ends here: at %0 (error stays 0) or on a bad insert.
    bool escape(size_t *i, std::u16string *out, DWORD *error)
    {
        *error = ERROR_SUCCESS;
        // A lone '%' at the very end is kept as a literal.
        if (*i + 1 >= m_text.size()) {
            out->push_back(u'%');
            ++*i;
            return true;
        }
        const char16_t next = m_text[*i + 1];
        // Digits 1 to 9 start an insert; '0' is handled in the switch below.
        if (next >= u'1' && next <= u'9')
            return insert(i, out, error);
        *i += 2;
        switch (next) {
        case u'0':
            return false;
        // %n gives CRLF even when a width flag turns the text's own line breaks into spaces.
        case u'n':
            out->append(u"\r\n");
            break;
        case u'r':
            out->push_back(u'\r');
            break;
        case u't':
            out->push_back(u'\t');
            break;
        // Any other character after '%' is written without the '%': "%%" gives "%", "%." gives
        // ".", "%x" gives "x".
        default:
            out->push_back(next);
            break;
        }
        return true;
    }

    bool insert(size_t *i, std::u16string *out, DWORD *error)
    {
        const size_t start = *i;
        size_t end = start + 1;
        // One or two digits form the number: "%12" is insert 12, and "%1x" is insert 1 followed by
        // "x"; a third digit stays text, so "%123" is insert 12 and then "3".
        int index = m_text[end++] - u'0';
        if (end < m_text.size() && isDigit(m_text[end]))
            index = index * 10 + (m_text[end++] - u'0');
        std::u16string pattern = u"s";
        // A "!format!" after the number is the insert's format, otherwise "s"; a '!' without a
        // closing '!' fails with ERROR_INVALID_PARAMETER even when inserts are ignored.
        if (end < m_text.size() && m_text[end] == u'!') {
            const size_t close = m_text.find(u'!', end + 1);
            if (close == std::u16string::npos) {
                *error = ERROR_INVALID_PARAMETER;
                return false;
            }
            pattern = m_text.substr(end + 1, close - end - 1);
            end = close + 1;
        }
        *i = end;
        if (m_flags & FORMAT_MESSAGE_IGNORE_INSERTS) {
            // With IGNORE_INSERTS the insert is copied verbatim, format included: "%1!d!" stays
            // "%1!d!".
            out->append(m_text, start, end - start);
            return true;
        }
        InsertFormat format;
        // Null arguments fail even when the format itself is valid.
        if (!m_inserts.arguments || !parseInsertFormat(pattern, m_inserts.wideCall, &format)) {
            *error = ERROR_INVALID_PARAMETER;
            return false;
        }
        out->append(formatInsert(m_inserts.value(index), format));
        return true;
    }

    // A width of 0 keeps the text's own line breaks; any other width joins its lines, one space
    // standing for each break (lines are not re-wrapped to the width).
    void lineBreak(size_t *i, std::u16string *out)
    {
        // "\r\n" counts as one break, and a lone '\r' or '\n' as one each; with a width,
        // "a\r\n\nb" gives "a  b".
        const bool pair = m_text[*i] == u'\r' && *i + 1 < m_text.size() && m_text[*i + 1] == u'\n';
        const size_t length = pair ? 2 : 1;
        if (m_flags & FORMAT_MESSAGE_MAX_WIDTH_MASK)
            out->push_back(u' ');
        else
            out->append(m_text, *i, length);
        *i += length;
    }

    const std::u16string &m_text;
    DWORD m_flags;
    InsertSource m_inserts;
};

bool validFlags(DWORD flags)
{
    // At least one source flag is needed, and FROM_STRING must stand alone; FROM_HMODULE with
    // FROM_SYSTEM is allowed. ALLOCATE_BUFFER is refused because the text is only ever written
    // into the caller's buffer.
    const DWORD sources = flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE
                                   | FORMAT_MESSAGE_FROM_SYSTEM);
    if (sources == 0)
        return false;
    if ((flags & FORMAT_MESSAGE_FROM_STRING) && sources != FORMAT_MESSAGE_FROM_STRING)
        return false;
    return !(flags & FORMAT_MESSAGE_ALLOCATE_BUFFER);
}

// The shared body of both forms: the message text in UTF-16, or 0 with the last error set.
bool formatMessage(DWORD flags, const std::u16string *stringSource, LPCVOID source,
                   DWORD messageId, DWORD languageId, const InsertSource &inserts,
                   std::u16string *out)
{
    std::u16string text;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        text = *stringSource;
    } else {
        // On a miss the lookup's error becomes the last error: an unknown id with FROM_SYSTEM
        // gives ERROR_MR_MID_NOT_FOUND, and a French language id gives
        // ERROR_RESOURCE_LANG_NOT_FOUND.
        const Lookup lookup = lookupMessage(flags, source, messageId, languageId);
        if (!lookup.text) {
            SetLastError(lookup.error);
            return false;
        }
        text = ZqStandin::utf16FromAnsi(lookup.text);
    }
    DWORD error = ERROR_SUCCESS;
    // The formatter's own error becomes the last error; out may already hold partial text, but the
    // caller returns 0.
    if (!MessageFormatter(text, flags, inserts).run(out, &error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

template<typename Char>
bool checkArguments(DWORD flags, LPCVOID source, Char *buffer)
{
    // Bad flags, a null buffer, or FROM_STRING with a null source all give ERROR_INVALID_PARAMETER
    // before anything is read.
    if (!validFlags(flags) || !buffer || ((flags & FORMAT_MESSAGE_FROM_STRING) && !source)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

template<typename Char, typename Text>
DWORD copyOut(const Text &text, Char *buffer, DWORD size)
{
    // Room is needed for the terminator, so a 10-unit text needs a size of at least 11. On
    // shortage nothing is written; on success the count excludes the terminator.
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<Char>(text[i]);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

bool sameModuleName(const std::u16string &requested, const char *known)
{
    std::u16string name = requested;
    // Both separators count, so "C:\Windows\System32\ntdll.dll" and "x/ntdll.dll" are judged by
    // their last component.
    const size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string::npos)
        name.erase(0, slash + 1);
    if (!name.empty() && name.back() == u'.')
        name.pop_back(); // a trailing dot stands for "no extension"
    else if (name.find(u'.') == std::u16string::npos)
        name += u".dll";
    return ZqStandin::asciiEqualNoCase(ZqStandin::utf8FromUtf16(name), known);
}

HMODULE moduleHandleFor(const std::u16string *name)
{
    // A null name asks for the program's own module.
    if (!name)
        return moduleHandle(&programModuleTag);
    if (sameModuleName(*name, "ntdll.dll"))
        return moduleHandle(&ntdllModuleTag);
    if (sameModuleName(*name, "kernel32.dll"))
        return moduleHandle(&kernel32ModuleTag);
    // An unknown name gives null with ERROR_MOD_NOT_FOUND.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

} // namespace

DWORD GetLastError()
{
    // Each thread reads only its own value.
    return threadLastError;
}

void SetLastError(DWORD errorCode)
{
    threadLastError = errorCode;
}

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, va_list *arguments)
{
    if (!checkArguments(flags, source, buffer))
        return 0;
    // source is read as a wide string only with FROM_STRING; otherwise stringSource is empty and
    // unused.
    const std::u16string stringSource =
        (flags & FORMAT_MESSAGE_FROM_STRING) ? static_cast<const WCHAR *>(source) : u"";
    InsertSource inserts;
    inserts.arguments = arguments;
    // With ARGUMENT_ARRAY, arguments is an array of DWORD_PTR values rather than a va_list
    // pointer.
    inserts.isArray = flags & FORMAT_MESSAGE_ARGUMENT_ARRAY;
    inserts.wideCall = true;
    std::u16string text;
    if (!formatMessage(flags, &stringSource, source, messageId, languageId, inserts, &text))
        return 0;
    return copyOut(text, buffer, size);
}

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, va_list *arguments)
{
    if (!checkArguments(flags, source, buffer))
        return 0;
    // The ANSI source is widened so that both forms format the same UTF-16 text.
    const std::u16string stringSource =
        (flags & FORMAT_MESSAGE_FROM_STRING)
            ? ZqStandin::utf16FromAnsi(static_cast<const char *>(source))
            : std::u16string();
    InsertSource inserts;
    inserts.arguments = arguments;
    inserts.isArray = flags & FORMAT_MESSAGE_ARGUMENT_ARRAY;
    inserts.wideCall = false;
    std::u16string text;
    if (!formatMessage(flags, &stringSource, source, messageId, languageId, inserts, &text))
        return 0;
    // The result is narrowed to ANSI before copying, so size is compared with the narrowed length
    // in bytes.
    return copyOut(ZqStandin::ansiFromUtf16(text), buffer, size);
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    // A null name gives the program's handle; any other name is widened and matched against ntdll
    // and kernel32.
    if (!moduleName)
        return moduleHandleFor(nullptr);
    const std::u16string name = ZqStandin::utf16FromAnsi(moduleName);
    return moduleHandleFor(&name);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName)
        return moduleHandleFor(nullptr);
    const std::u16string name = moduleName;
    return moduleHandleFor(&name);
}

DWORD zqWin32ErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    // A component that is not a folder makes the path, not the file, the missing part.
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    // Any errno not listed above gives ERROR_GEN_FAILURE.
    default:
        return ERROR_GEN_FAILURE;
    }
}
