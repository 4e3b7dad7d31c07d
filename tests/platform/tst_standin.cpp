// What the program relies on from the Win32 surface, asserted through the Win32 names alone, so
// that the same checks can be built with mingw-w64 and run against the real API. Message texts
// are not compared word for word here: other implementations word them differently.
#include "platform/win32.h"
#include "testHarness.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

using WideString = std::basic_string<WCHAR>;

// FORMAT_MESSAGE_IGNORE_INSERTS lets system texts that hold %1 format without arguments; without
// it they are refused, as formatMessageRefusesInsertsWithoutArguments shows.
constexpr DWORD systemFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// True only when the text ends in the two units \r\n; a bare \n does not count.
bool endsWithLineBreak(const WideString &text)
{
    return text.size() >= 2 && text[text.size() - 2] == WCHAR('\r') && text.back() == WCHAR('\n');
}

bool endsWithLineBreak(const std::string &text)
{
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

bool contains(const WideString &text, const WCHAR *part)
{
    return text.find(part) != WideString::npos;
}

// The length FormatMessageW returns excludes the terminator, and a failure returns 0, which yields
// an empty string.
WideString systemText(DWORD code, DWORD flags = systemFlags)
{
    WCHAR buffer[1024];
    const DWORD length = FormatMessageW(flags, nullptr, code, 0, buffer, 1024, nullptr);
    return WideString(buffer, length);
}

// Without FORMAT_MESSAGE_ARGUMENT_ARRAY the last parameter is read as a va_list, so this forwards
// its own variadic arguments; inserts default to !s!, so each must be a WCHAR string.
DWORD formatFromList(WCHAR *buffer, DWORD size, const WCHAR *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, size,
                                        &arguments);
    va_end(arguments);
    return length;
}

class TimeZoneOverride
{
public:
    explicit TimeZoneOverride(const char *zone)
    {
        const char *previous = std::getenv("TZ");
        m_hadPrevious = previous != nullptr;
        if (previous)
            m_previous = previous;
        // _tzset makes the C runtime read TZ again; without it _localtime64_s would keep the
        // earlier zone.
        _putenv_s("TZ", zone);
        _tzset();
    }

    ~TimeZoneOverride()
    {
        // With no earlier TZ the value is set to empty, which removes the variable, as
        // environmentNamesIgnoreCase shows for _putenv_s.
        _putenv_s("TZ", m_hadPrevious ? m_previous.c_str() : "");
        _tzset();
    }

private:
    bool m_hadPrevious = false;
    std::string m_previous;
};

bool allFieldsInvalid(const tm &value)
{
    return value.tm_sec == -1 && value.tm_min == -1 && value.tm_hour == -1 && value.tm_mday == -1
           && value.tm_mon == -1 && value.tm_year == -1 && value.tm_wday == -1
           && value.tm_yday == -1 && value.tm_isdst == -1;
}

// True only when _localtime64_s returns EINVAL and sets every field to -1.
bool invalidTimeRejected(__time64_t time)
{
    tm result;
    // Zeroing first means any -1 found afterwards was written by the call.
    std::memset(&result, 0, sizeof result);
    return _localtime64_s(&result, &time) == EINVAL && allFieldsInvalid(result);
}

} // namespace

ZQ_TEST(lastErrorIsPerThread)
{
    std::atomic<int> step{0};
    DWORD firstSaw = 0;
    DWORD secondSaw = 0;
    std::thread first([&] {
        SetLastError(7);
        // Only after this thread has set 7 may the other set 9, and this thread reads only after
        // that; a code shared by both threads would then read 9.
        step = 1;
        while (step.load() != 2)
            std::this_thread::yield();
        firstSaw = GetLastError();
    });
    std::thread second([&] {
        while (step.load() != 1)
            std::this_thread::yield();
        SetLastError(9);
        secondSaw = GetLastError();
        step = 2;
    });
    first.join();
    second.join();
    CHECK_EQUAL(firstSaw, DWORD(7));
    CHECK_EQUAL(secondSaw, DWORD(9));
}

ZQ_TEST(lastErrorStartsAtZeroInANewThread)
{
    // A non-zero code here would show up in the new thread if codes were inherited.
    SetLastError(1234);
    DWORD seen = 1;
    std::thread other([&] { seen = GetLastError(); });
    other.join();
    // Starting and joining a thread may itself change this thread's code, so only the new
    // thread's start is asserted.
    CHECK_EQUAL(seen, DWORD(0));
}

ZQ_TEST(formatMessageGivesSystemTexts)
{
    for (DWORD code : {DWORD(ERROR_FILE_NOT_FOUND), DWORD(ERROR_ACCESS_DENIED)}) {
        WCHAR buffer[512];
        const DWORD length = FormatMessageW(systemFlags, nullptr, code, 0, buffer, 512, nullptr);
        CHECK(length > 2);
        // The returned length excludes the terminator, which sits right at buffer[length].
        CHECK(buffer[length] == 0);
        CHECK(endsWithLineBreak(WideString(buffer)));
        // Equal sizes mean no 0 comes before the end of the text.
        CHECK_EQUAL(WideString(buffer).size(), size_t(length));
    }
}

ZQ_TEST(formatMessageAnsiGivesTheSameTexts)
{
    for (DWORD code : {DWORD(ERROR_FILE_NOT_FOUND), DWORD(ERROR_ACCESS_DENIED)}) {
        char buffer[512];
        const DWORD length = FormatMessageA(systemFlags, nullptr, code, 0, buffer, 512, nullptr);
        CHECK(length > 2);
        CHECK(endsWithLineBreak(std::string(buffer)));
        const WideString wide = systemText(code);
        CHECK_EQUAL(wide.size(), size_t(length));
        // Differing lengths start the comparison as false.
        bool same = wide.size() == length;
        for (size_t i = 0; same && i < wide.size(); ++i) {
            // Only ASCII units are compared: others may be encoded differently in the narrow code
            // page.
            if (wide[i] < 0x80)
                same = wide[i] == WCHAR(static_cast<unsigned char>(buffer[i]));
        }
        CHECK(same);
    }
}

ZQ_TEST(formatMessageFailsForAnUnknownCode)
{
    WCHAR wide[256];
    SetLastError(0);
    // The code passed has no system text, so both forms return 0 and set ERROR_MR_MID_NOT_FOUND.
    CHECK_EQUAL(FormatMessageW(systemFlags, nullptr, 0x2FFFFFFF, 0, wide, 256, nullptr), DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    char narrow[256];
    SetLastError(0);
    CHECK_EQUAL(FormatMessageA(systemFlags, nullptr, 0x2FFFFFFF, 0, narrow, 256, nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

ZQ_TEST(formatMessageKeepsIgnoredInserts)
{
    const WideString text = systemText(ERROR_BAD_EXE_FORMAT);
    // With inserts ignored the %1 stays in the text literally.
    CHECK(contains(text, ZQ_W("%1")));
    CHECK(endsWithLineBreak(text));
}

ZQ_TEST(formatMessageRefusesInsertsWithoutArguments)
{
    WCHAR buffer[512];
    SetLastError(0);
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_BAD_EXE_FORMAT,
                                        0, buffer, 512, nullptr);
    CHECK_EQUAL(length, DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
}

ZQ_TEST(formatMessageFillsInsertsFromAnArray)
{
    // With FORMAT_MESSAGE_ARGUMENT_ARRAY the arguments are an array of DWORD_PTR, one per insert,
    // here a string pointer, cast to va_list * only to fit the parameter.
    const DWORD_PTR wideArguments[] = {reinterpret_cast<DWORD_PTR>(ZQ_W("zqProbe.exe"))};
    WCHAR wide[512];
    const DWORD wideLength =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                       ERROR_BAD_EXE_FORMAT, 0, wide, 512,
                       reinterpret_cast<va_list *>(const_cast<DWORD_PTR *>(wideArguments)));
    CHECK(wideLength > 0);
    CHECK(contains(WideString(wide, wideLength), ZQ_W("zqProbe.exe")));
    CHECK(!contains(WideString(wide, wideLength), ZQ_W("%1")));

    const DWORD_PTR narrowArguments[] = {reinterpret_cast<DWORD_PTR>("zqProbe.exe")};
    char narrow[512];
    const DWORD narrowLength =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                       ERROR_BAD_EXE_FORMAT, 0, narrow, 512,
                       reinterpret_cast<va_list *>(const_cast<DWORD_PTR *>(narrowArguments)));
    CHECK(narrowLength > 0);
    CHECK(std::string(narrow).find("zqProbe.exe") != std::string::npos);
}

ZQ_TEST(formatMessageFormatsAStringSource)
{
    // %1!d! formats 3 as a decimal, %% gives one percent sign and %n a \r\n, so 3 and x give Size
    // 3 of x, 100% followed by \r\n.
    const DWORD_PTR arguments[] = {3, reinterpret_cast<DWORD_PTR>(ZQ_W("x"))};
    WCHAR buffer[128];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                       ZQ_W("Size %1!d! of %2!s!, 100%%%n"), 0, 0, buffer, 128,
                       reinterpret_cast<va_list *>(const_cast<DWORD_PTR *>(arguments)));
    CHECK(WideString(buffer, length) == ZQ_W("Size 3 of x, 100%\r\n"));

    // Inserts may be used out of order: %2 takes the second argument, so one, two gives two and
    // one.
    const DWORD listLength = formatFromList(buffer, 128, ZQ_W("%2 and %1"), ZQ_W("one"),
                                            ZQ_W("two"));
    CHECK(WideString(buffer, listLength) == ZQ_W("two and one"));
}

ZQ_TEST(formatMessageFailsForASmallBuffer)
{
    const WideString text = systemText(ERROR_FILE_NOT_FOUND);
    CHECK(text.size() > 5);
    WCHAR buffer[512];
    SetLastError(0);
    CHECK_EQUAL(FormatMessageW(systemFlags, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, 5, nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    const auto exact = static_cast<DWORD>(text.size());
    SetLastError(0);
    // The size must count the terminator: a text of N units fails with size N and succeeds with N
    // + 1, returning N.
    CHECK_EQUAL(FormatMessageW(systemFlags, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, exact,
                               nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    CHECK_EQUAL(FormatMessageW(systemFlags, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, exact + 1,
                               nullptr),
                exact);
    char narrow[8];
    SetLastError(0);
    CHECK_EQUAL(FormatMessageA(systemFlags, nullptr, ERROR_FILE_NOT_FOUND, 0, narrow, 8, nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

ZQ_TEST(formatMessageMaximumWidthDropsLineBreaks)
{
    // FORMAT_MESSAGE_MAX_WIDTH_MASK drops the text's line breaks, the trailing \r\n included.
    const WideString text =
        systemText(ERROR_FILE_NOT_FOUND, systemFlags | FORMAT_MESSAGE_MAX_WIDTH_MASK);
    CHECK(!text.empty());
    CHECK(text.find(WCHAR('\r')) == WideString::npos);
    CHECK(text.find(WCHAR('\n')) == WideString::npos);
}

ZQ_TEST(formatMessageFromModuleFallsBackToSystem)
{
    HMODULE ntdll = GetModuleHandleW(ZQ_W("ntdll.dll"));
    WCHAR buffer[512];
    // Both the module and the system are named as sources; only a non-empty answer is required.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | systemFlags, ntdll,
                                        ERROR_ACCESS_DENIED, 0, buffer, 512, nullptr);
    CHECK(length > 0);
}

ZQ_TEST(moduleHandlesOfKnownModules)
{
    HMODULE ntdll = GetModuleHandleW(ZQ_W("ntdll.dll"));
    CHECK(ntdll != nullptr);
    CHECK(GetModuleHandleW(ZQ_W("NTDLL.DLL")) == ntdll);
    // Module names match regardless of case, and a name without extension is taken as a .dll.
    CHECK(GetModuleHandleA("ntdll") == ntdll);
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    CHECK(kernel32 != nullptr);
    CHECK(kernel32 != ntdll);
    // A null name gives the running program's own module, distinct from both system modules.
    HMODULE program = GetModuleHandleW(nullptr);
    CHECK(program != nullptr);
    CHECK(program != ntdll && program != kernel32);
    SetLastError(0);
    CHECK(GetModuleHandleW(ZQ_W("zqNoSuchModule.dll")) == nullptr);
    CHECK_EQUAL(GetLastError(), ERROR_MOD_NOT_FOUND);
}

ZQ_TEST(moduleFileNameIsAWindowsPath)
{
    WCHAR buffer[4096];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 4096);
    CHECK(length > 0 && length < 4096);
    // As with FormatMessageW, the length excludes the terminator written after it.
    CHECK(buffer[length] == 0);
    const WideString path(buffer, length);
    CHECK(path.find(WCHAR('\\')) != WideString::npos);
    CHECK(path.find(WCHAR('/')) == WideString::npos);
    CHECK(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, 4096) == length);

    char narrow[4096];
    // The narrow name is expected to have the same length as the wide one.
    CHECK_EQUAL(GetModuleFileNameA(nullptr, narrow, 4096), length);
}

ZQ_TEST(moduleFileNameIsTruncatedToTheBuffer)
{
    WCHAR full[4096];
    const DWORD length = GetModuleFileNameW(nullptr, full, 4096);
    CHECK(length > 4);
    // Half the full length forces a cut: a 40-unit name is asked for in 20 units, its first 19 are
    // compared and unit 20 must still be #.
    const DWORD size = length / 2;
    WCHAR small[4096];
    for (WCHAR &unit : small)
        unit = WCHAR('#');
    SetLastError(0);
    CHECK_EQUAL(GetModuleFileNameW(nullptr, small, size), size);
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Whether the cut name ends in a 0 differs between Windows versions (and Wine leaves it
    // unterminated); what they share is the text before that last place.
    CHECK(WideString(small, size - 1) == WideString(full, size - 1));
    CHECK(small[size] == WCHAR('#'));

    char narrow[4096];
    SetLastError(0);
    CHECK_EQUAL(GetModuleFileNameA(nullptr, narrow, size), size);
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

ZQ_TEST(currentDirectoryReportsTheSizeItNeeds)
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    CHECK(needed > 1);
    WCHAR buffer[4096];
    CHECK(needed <= 4096);
    // With room for the terminator the length without it comes back, one less than needed: C:\x
    // needs 5 and returns 4.
    CHECK_EQUAL(GetCurrentDirectoryW(needed, buffer), needed - 1);
    CHECK(buffer[needed - 1] == 0);
    CHECK(WideString(buffer).find(WCHAR('\\')) != WideString::npos);

    WCHAR untouched[4096];
    for (WCHAR &unit : untouched)
        unit = WCHAR('#');
    // Too small a buffer returns the size needed and writes nothing, so the # fill survives.
    CHECK_EQUAL(GetCurrentDirectoryW(needed - 1, untouched), needed);
    CHECK(untouched[0] == WCHAR('#') && untouched[needed - 2] == WCHAR('#'));

    char narrow[4096];
    CHECK_EQUAL(GetCurrentDirectoryA(0, nullptr), needed);
    CHECK_EQUAL(GetCurrentDirectoryA(needed, narrow), needed - 1);
    CHECK_EQUAL(GetCurrentDirectoryA(needed - 1, narrow), needed);
}

ZQ_TEST(environmentNamesIgnoreCase)
{
    CHECK_EQUAL(_putenv_s("ZQ_STANDIN_PROBE", "Value 1"), 0);
    WCHAR *value = nullptr;
    size_t count = 0;
    CHECK_EQUAL(_wdupenv_s(&value, &count, ZQ_W("zq_Standin_probe")), 0);
    CHECK(value != nullptr && WideString(value) == ZQ_W("Value 1"));
    // 8 counts the seven units of Value 1 plus the terminator.
    CHECK_EQUAL(count, size_t(8));
    free(value);

    CHECK_EQUAL(_putenv_s("zq_standin_PROBE", "Second"), 0);
    value = nullptr;
    CHECK_EQUAL(_wdupenv_s(&value, &count, ZQ_W("ZQ_STANDIN_PROBE")), 0);
    CHECK(value != nullptr && WideString(value) == ZQ_W("Second"));
    free(value);

    CHECK_EQUAL(_putenv_s("ZQ_STANDIN_PROBE", ""), 0);
    // The value pointer and count are first set to non-null and 99, so the null and 0 afterwards
    // must have come from the call.
    value = reinterpret_cast<WCHAR *>(&count);
    count = 99;
    CHECK_EQUAL(_wdupenv_s(&value, &count, ZQ_W("zq_standin_probe")), 0);
    CHECK(value == nullptr);
    CHECK_EQUAL(count, size_t(0));
}

ZQ_TEST(unsetVariableGivesNothing)
{
    // The value pointer and count start non-null and 5, so the result proves an unset name clears
    // both.
    WCHAR *value = reinterpret_cast<WCHAR *>(1);
    size_t count = 5;
    CHECK_EQUAL(_wdupenv_s(&value, &count, ZQ_W("ZQ_STANDIN_NEVER_SET_ANYWHERE")), 0);
    CHECK(value == nullptr);
    CHECK_EQUAL(count, size_t(0));
}

ZQ_TEST(time64FollowsTheClock)
{
    const time_t before = time(nullptr);
    __time64_t stored = 0;
    // The result is also stored through the pointer, and must fall between the two time()
    // readings.
    const __time64_t now = _time64(&stored);
    const time_t after = time(nullptr);
    CHECK_EQUAL(stored, now);
    CHECK(now >= static_cast<__time64_t>(before) && now <= static_cast<__time64_t>(after));
    CHECK(_time64(nullptr) >= now);
}

ZQ_TEST(localtimeRejectsTimesOutOfRange)
{
    // -1, one second before 1970, counts as out of range.
    CHECK(invalidTimeRejected(-1));
    // The documented end is 3000-12-31 23:59:59 UTC; Wine lets a few hours past it through, so
    // the shared ground starts a day later.
    CHECK(invalidTimeRejected(32535215999LL + 86400));
    // Ten times the first value past the end, far outside any range.
    CHECK(invalidTimeRejected(32535216000LL * 10));
}

ZQ_TEST(localtimeConvertsInTheZoneSet)
{
    {
        TimeZoneOverride zone("UTC0");
        tm result;
        const __time64_t epoch = 0;
        CHECK_EQUAL(_localtime64_s(&result, &epoch), 0);
        // tm_year counts from 1900 and tm_mon from 0, so 70, 0, 1 is 1970-01-01; that day was a
        // Thursday, tm_wday 4.
        CHECK(result.tm_year == 70 && result.tm_mon == 0 && result.tm_mday == 1);
        CHECK(result.tm_hour == 0 && result.tm_min == 0 && result.tm_sec == 0);
        CHECK(result.tm_wday == 4 && result.tm_yday == 0 && result.tm_isdst == 0);

        const __time64_t latest = 32535215999LL;
        CHECK_EQUAL(_localtime64_s(&result, &latest), 0);
        // 1100 years after 1900 is 3000, and tm_mon 11 is December.
        CHECK(result.tm_year == 1100 && result.tm_mon == 11 && result.tm_mday == 31);
        CHECK(result.tm_hour == 23 && result.tm_min == 59 && result.tm_sec == 59);
    }
    {
        TimeZoneOverride zone("EST5");
        tm result;
        const __time64_t day = 86400;
        CHECK_EQUAL(_localtime64_s(&result, &day), 0);
        CHECK(result.tm_year == 70 && result.tm_mon == 0 && result.tm_mday == 1);
        // 86400 is 1970-01-02 00:00 UTC; five hours behind in EST5 it is 19:00 on Thursday,
        // January 1.
        CHECK(result.tm_hour == 19 && result.tm_wday == 4);
    }
}

ZQ_TEST(stdHandlesAndBadArguments)
{
    CHECK(GetStdHandle(STD_OUTPUT_HANDLE) != INVALID_HANDLE_VALUE);
    CHECK(GetStdHandle(STD_ERROR_HANDLE) != INVALID_HANDLE_VALUE);
    SetLastError(0);
    // 12345 matches no standard handle, so INVALID_HANDLE_VALUE comes back with
    // ERROR_INVALID_HANDLE.
    CHECK(GetStdHandle(12345) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_HANDLE);

    BY_HANDLE_FILE_INFORMATION information;
    SetLastError(0);
    // A null handle fails the same way.
    CHECK(!GetFileInformationByHandle(nullptr, &information));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_HANDLE);
}

ZQ_TEST(stricmpFoldsAsciiLettersOnly)
{
    CHECK_EQUAL(_stricmp("Hello, World", "hELLO, wORLD"), 0);
    CHECK_EQUAL(_stricmp("", ""), 0);
    // After folding, a sorts before b, whatever the case of either.
    CHECK(_stricmp("apple", "Banana") < 0);
    CHECK(_stricmp("Cherry", "banana") > 0);
    // abc is a prefix of abcd, so the shorter string sorts first.
    CHECK(_stricmp("abc", "ABCD") < 0);
    // Folding goes to lower case, so '_' (0x5F) sorts before every letter.
    CHECK(_stricmp("_", "A") < 0);
    CHECK(_stricmp("Z", "_") > 0);
    // Bytes above 127 are never folded. Their order against letters differs between Windows and
    // Wine, and the program only asks for equality.
    CHECK(_stricmp("\xE9", "\xC9") != 0);
}

ZQ_TEST(sleepAndTicksMove)
{
    const ULONGLONG before = GetTickCount64();
    Sleep(40);
    const ULONGLONG after = GetTickCount64();
    // Only 15 of the 40 milliseconds are required, leaving room for a coarse tick.
    CHECK(after >= before + 15);
    const DWORD low = GetTickCount();
    // GetTickCount gives the low 32 bits of the count, so unsigned subtraction stays small even
    // across a 32-bit wrap.
    CHECK(static_cast<DWORD>(low - static_cast<DWORD>(after)) < 10000);
}

int main()
{
    // The result of zqRunTests becomes the program's exit status.
    return zqRunTests();
}
