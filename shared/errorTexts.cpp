#include "errorTexts.h"

#include <algorithm>
#include <cstdio>

namespace {

struct CodeText
{
    quint32 code;
    const char *text;
};

// Readable texts for the exceptions a crash meets most; other codes get ntdll's message table.
const CodeText exceptionTexts[] = {
    { 0x80000002,
      "EXCEPTION: The thread tried to read or write data that is misaligned on hardware "
      "that does not provide alignment. For example, 16-bit values must be aligned on "
      "2-byte boundaries; 32-bit values on 4-byte boundaries, and so on." },
    { 0x80000003, "EXCEPTION: A breakpoint was encountered." },
    { 0x80000004, "EXCEPTION: A trace trap or other single-instruction mechanism signaled that one "
                  "instruction has been executed." },
    { 0xC0000005,
      "EXCEPTION: The thread tried to read from or write to a virtual address for which "
      "it does not have the appropriate access. (Possible NULL Pointer)" },
    { 0xC0000006,
      "EXCEPTION: The thread tried to access a page that was not present, and the system "
      "was unable to load the page. For example, this exception might occur if a "
      "network connection is lost while running a program over the network." },
    { 0xC000001D, "EXCEPTION: The thread tried to execute an invalid instruction." },
    { 0xC0000025, "EXCEPTION: The thread tried to continue execution after a noncontinuable "
                  "exception occurred." },
    { 0xC0000026,
      "EXCEPTION: An exception handler returned an invalid disposition to the exception "
      "dispatcher. Programmers using a high-level language such as C should never "
      "encounter this exception." },
    { 0xC000008C,
      "EXCEPTION: The thread tried to access an array element that is out of bounds and "
      "the underlying hardware supports bounds checking." },
    { 0xC000008D, "EXCEPTION: One of the operands in a floating-point operation is denormal. A "
                  "denormal value is one that is too small to represent as a standard "
                  "floating-point value." },
    { 0xC000008E,
      "EXCEPTION: The thread tried to divide a floating-point value by a floating-point "
      "divisor of zero." },
    { 0xC000008F,
      "EXCEPTION: The result of a floating-point operation cannot be represented exactly "
      "as a decimal fraction." },
    { 0xC0000090, "EXCEPTION: This exception represents any floating-point exception not included "
                  "in this list." },
    { 0xC0000091, "EXCEPTION: The exponent of a floating-point operation is greater than the "
                  "magnitude allowed by the corresponding type." },
    { 0xC0000092,
      "EXCEPTION: The stack overflowed or underflowed as the result of a floating-point "
      "operation." },
    { 0xC0000093,
      "EXCEPTION: The exponent of a floating-point operation is less than the magnitude "
      "allowed by the corresponding type." },
    { 0xC0000094, "EXCEPTION: The thread tried to divide an integer value by an integer divisor of "
                  "zero." },
    { 0xC0000095, "EXCEPTION: The result of an integer operation caused a carry out of the most "
                  "significant bit of the result." },
    { 0xC0000096, "EXCEPTION: The thread tried to execute an instruction whose operation is not "
                  "allowed in the current machine mode." },
    { 0xC00000FD, "EXCEPTION: The thread used up its stack." },
    { 0xC06D007E, "EXCEPTION: Required module (DLL library) not found." },
};

// Texts that must not depend on the system's message table or on its language.
const CodeText fixedErrorTexts[] = {
    { ERROR_SUCCESS, "No Error." },
    { ERROR_MOD_NOT_FOUND, "A DLL is missing." },
    { ERROR_BAD_IMPERSONATION_LEVEL, "Either a required impersonation level was not provided, or "
                                     "the provided impersonation level is invalid." },
};

const char *textOf(const CodeText *begin, const CodeText *end, quint32 code)
{
    const CodeText *entry = std::find_if(
            begin, end, [code](const CodeText &candidate) { return candidate.code == code; });
    return entry != end ? entry->text : nullptr;
}

const char *fixedErrorText(int code)
{
    return textOf(std::begin(fixedErrorTexts), std::end(fixedErrorTexts),
                  static_cast<quint32>(code));
}

constexpr DWORD defaultLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
// Inserts are ignored so that a message holding "%1" still comes back rather than failing.
constexpr DWORD systemMessageFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
constexpr DWORD messageCapacity = 500;

// Messages end in CR LF; only that one line end goes, inner line breaks are left for later.
template<typename Char>
int lengthWithoutLineEnd(const Char *text, int length)
{
    if (length > 0 && text[length - 1] == '\n')
        --length;
    if (length > 0 && text[length - 1] == '\r')
        --length;
    return length;
}

int clampedMessageLength(DWORD length)
{
    return static_cast<int>(std::min(length, messageCapacity));
}

} // namespace

CFixedString500 exceptionCodeText(quint32 code)
{
    if (const char *text = textOf(std::begin(exceptionTexts), std::end(exceptionTexts), code))
        return CFixedString500(text);

    char message[messageCapacity + 1] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        GetModuleHandleA("ntdll.dll"), code, defaultLanguage,
                                        message, messageCapacity, nullptr);
    if (length > 0) {
        message[lengthWithoutLineEnd(message, clampedMessageLength(length))] = '\0';
        return CFixedString500(message);
    }
    std::snprintf(message, sizeof message, "ERROR code %d. (No system message found)",
                  static_cast<int>(code));
    return CFixedString500(message);
}

QString zqErrorTexts::composeErrorText(int code, const QString &systemText, int capacity)
{
    const QString message =
            systemText.left(lengthWithoutLineEnd(systemText.constData(), systemText.size()));
    QString text;
    if (!message.isEmpty())
        text = QStringLiteral("Error %1: %2.").arg(QString::number(code), message);
    else
        text = exceptionCodeText(static_cast<quint32>(code)).toQString();
    if (text.isEmpty())
        text = QStringLiteral("Error %1.").arg(code);
    text.truncate(capacity);
    // Error texts go into single log lines and message boxes.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

CFixedStringW500 errorTextW(int code)
{
    if (code == -1)
        code = static_cast<int>(GetLastError());
    if (const char *fixed = fixedErrorText(code))
        return CFixedStringW500(fixed);

    WCHAR message[messageCapacity + 1] = {};
    const DWORD length = FormatMessageW(systemMessageFlags, nullptr, static_cast<DWORD>(code),
                                        defaultLanguage, message, messageCapacity, nullptr);
    const QString systemText = QString::fromUtf16(reinterpret_cast<const ushort *>(message),
                                                  clampedMessageLength(length));
    return CFixedStringW500(
            zqErrorTexts::composeErrorText(code, systemText, CFixedStringW500::capacity));
}

QString systemMessageText(quint32 code)
{
    WCHAR message[messageCapacity + 1] = {};
    const DWORD length = FormatMessageW(systemMessageFlags, nullptr, code, defaultLanguage, message,
                                        messageCapacity, nullptr);
    const int kept = lengthWithoutLineEnd(message, clampedMessageLength(length));
    if (kept == 0)
        return QStringLiteral("Unknown error 0x%1.").arg(code, 8, 16, QLatin1Char('0'));
    return QString::fromUtf16(reinterpret_cast<const ushort *>(message), kept);
}

CFixedString250 lastErrorText()
{
    const int code = static_cast<int>(GetLastError());
    if (const char *fixed = fixedErrorText(code))
        return CFixedString250(fixed);

    char message[messageCapacity + 1] = {};
    const DWORD length = FormatMessageA(systemMessageFlags, nullptr, static_cast<DWORD>(code),
                                        defaultLanguage, message, messageCapacity, nullptr);
    // Latin-1 carries the code page's bytes through QString and back unchanged.
    const QString systemText = QString::fromLatin1(message, clampedMessageLength(length));
    return CFixedString250(
            zqErrorTexts::composeErrorText(code, systemText, CFixedString250::capacity));
}
