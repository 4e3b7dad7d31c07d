/*
 * Supplies process-level Windows calls on a Linux host. The program's path comes from
 * /proc/self/exe and the current folder from getcwd; both are put in Windows form and copied out
 * under the two buffer contracts Windows uses. Environment reads and writes walk environ with
 * caseless names. Sleep and the tick counts use the monotonic clock, and _stricmp folds ASCII
 * only. Once a report file is named, Sleep keeps a process-wide total of the time slept, which is
 * written to that file at exit.
 */
#include "process.h"
#include "errors.h"
#include "hostPathInternals.h"
#include "text.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

// Walked afresh on each look-up, since setenv and unsetenv change the array it points to.
extern char **environ;

namespace {

bool readProgramPath(std::string *path)
{
    std::vector<char> buffer(256);
    for (;;) {
        // readlink neither terminates nor reports truncation, so a result that fills the whole
        // buffer may be cut. The buffer is doubled (256, 512, ...) until the length comes back
        // smaller than it.
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            SetLastError(zqWin32ErrorFromErrno(errno));
            return false;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            path->assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool readCurrentDirectory(std::string *path)
{
    // With a null buffer and size 0, getcwd allocates a buffer of the needed size (a glibc
    // extension), which is released with free.
    char *current = getcwd(nullptr, 0);
    if (!current) {
        SetLastError(zqWin32ErrorFromErrno(errno));
        return false;
    }
    path->assign(current);
    free(current);
    return true;
}

// GetModuleFileName's contract: a name that does not fit is cut to size - 1 characters and
// terminated, and the call returns size with ERROR_INSUFFICIENT_BUFFER.
template<typename Char, typename Text>
DWORD copyTruncating(const Text &text, Char *buffer, DWORD size)
{
    // A zero size or a null buffer leaves no room even for the terminator, so nothing is written
    // and 0 is returned.
    if (size == 0 || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const bool fits = text.size() < size;
    // Example: text "abcdef" into size 4 gives fits false and count 3, so the buffer holds "abc"
    // and 4 is returned.
    const size_t count = fits ? text.size() : size - 1;
    for (size_t i = 0; i < count; ++i)
        buffer[i] = static_cast<Char>(text[i]);
    buffer[count] = 0;
    if (fits)
        return static_cast<DWORD>(count);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// GetCurrentDirectory's contract: a name that does not fit leaves the buffer alone and the call
// returns the size it needs, terminator included.
template<typename Char, typename Text>
DWORD copyOrRequire(const Text &text, Char *buffer, DWORD size)
{
    // Example: a 10-character name with size 10 returns 11 and leaves the buffer untouched; with
    // size 11 it is copied and 10 is returned. A null buffer always gets the needed size.
    if (!buffer || text.size() >= size)
        return static_cast<DWORD>(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<Char>(text[i]);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

bool isProgramModule(HMODULE module)
{
    // A null module and the handle of the running program are the same module; any other handle is
    // unknown here.
    return !module || module == GetModuleHandleW(nullptr);
}

bool programPathInWindowsForm(HMODULE module, std::u16string *path)
{
    if (!isProgramModule(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    std::string hostPath;
    if (!readProgramPath(&hostPath))
        return false;
    *path = ZqStandin::windowsFormFromHost(hostPath);
    return true;
}

bool currentDirectoryInWindowsForm(std::u16string *path)
{
    std::string hostPath;
    if (!readCurrentDirectory(&hostPath))
        return false;
    *path = ZqStandin::windowsFormFromHost(hostPath);
    return true;
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

int asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
}

// The name part of an environ entry, or empty for a malformed one.
std::string entryName(const char *entry)
{
    // An entry without '=' gives an empty name, which matches no nonempty name by either
    // comparison.
    const char *equals = strchr(entry, '=');
    return equals ? std::string(entry, static_cast<size_t>(equals - entry)) : std::string();
}

bool sameVariableName(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold; bytes of UTF-8 sequences compare as they are.
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    }
    return true;
}

// The value of the variable Windows would find under this name: names differ only in case on
// Linux too, so an exact match is preferred over the first caseless one.
const char *findVariable(const std::string &name)
{
    const char *caseless = nullptr;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string candidate = entryName(*entry);
        // The value starts just past the '=' that follows candidate.size() bytes of name.
        if (candidate == name)
            return *entry + candidate.size() + 1;
        // Only the first caseless match is kept, and the walk goes on in case an exact spelling
        // appears later: with Path=a and PATH=b, a look-up of PATH gives b.
        if (!caseless && sameVariableName(candidate, name))
            caseless = *entry + candidate.size() + 1;
    }
    return caseless;
}

// Windows has one variable per caseless name; every Linux spelling of it goes.
void removeVariables(const std::string &name)
{
    // Names are gathered first and removed afterwards, since unsetenv changes environ while it is
    // being walked.
    std::vector<std::string> names;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string candidate = entryName(*entry);
        if (sameVariableName(candidate, name))
            names.push_back(candidate);
    }
    for (const std::string &found : names)
        unsetenv(found.c_str());
}

// Benchmarks take the program's deliberate pauses out of the times they compare: with
// ZQSETUP_SLEEP_REPORT naming a file, the program appends the milliseconds it really spent in
// Sleep to it when it exits. A program that never slept appends nothing.
const char sleepReportVariable[] = "ZQSETUP_SLEEP_REPORT";
// Shared by every thread that calls Sleep; the atomic sum keeps concurrent additions from being
// lost.
std::atomic<unsigned long long> sleptNanoseconds{ 0 };
std::atomic<bool> sleepReportRegistered{ false };

void appendSleepReport()
{
    const char *reportPath = getenv(sleepReportVariable);
    if (!reportPath || !*reportPath)
        return;
    FILE *report = fopen(reportPath, "a");
    if (!report)
        return;
    // Nanoseconds are rounded to the nearest millisecond: 1,499,999 ns gives 1 and 1,500,000 gives
    // 2.
    fprintf(report, "%llu\n", (sleptNanoseconds.load() + 500000ULL) / 1000000ULL);
    fclose(report);
}

bool sleepReportWanted()
{
    // Once registered, the answer stays yes without reading the variable again, even if it is
    // later unset. The variable is read again at exit, where an unset one writes nothing.
    if (sleepReportRegistered.load(std::memory_order_relaxed))
        return true;
    const char *reportPath = getenv(sleepReportVariable);
    if (!reportPath || !*reportPath)
        return false;
    // exchange lets only the first thread that sees the variable register the handler, so the line
    // is appended once.
    if (!sleepReportRegistered.exchange(true))
        atexit(appendSleepReport);
    return true;
}

unsigned long long monotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL +
           static_cast<unsigned long long>(now.tv_nsec);
}

void sleepFor(DWORD milliseconds)
{
    timespec remaining;
    // Example: 1500 ms gives 1 s and 500,000,000 ns.
    remaining.tv_sec = static_cast<time_t>(milliseconds / 1000);
    remaining.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // When a signal interrupts nanosleep, it writes what is left into remaining, so the loop
    // resumes with only the rest of the pause; any other failure ends the sleep.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {}
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    std::u16string path;
    if (!programPathInWindowsForm(module, &path))
        return 0;
    // The ANSI form is measured and cut in its own characters, so its length can differ from the
    // UTF-16 path's.
    return copyTruncating(ZqStandin::ansiFromUtf16(path), fileName, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    std::u16string path;
    if (!programPathInWindowsForm(module, &path))
        return 0;
    return copyTruncating(path, fileName, size);
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer)
{
    std::u16string path;
    if (!currentDirectoryInWindowsForm(&path))
        return 0;
    return copyOrRequire(ZqStandin::ansiFromUtf16(path), buffer, bufferLength);
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    std::u16string path;
    if (!currentDirectoryInWindowsForm(&path))
        return 0;
    return copyOrRequire(path, buffer, bufferLength);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR *filePart)
{
    // Cleared first so that every failure path leaves it null.
    if (filePart)
        *filePart = nullptr;
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string current;
    if (!currentDirectoryInWindowsForm(&current))
        return 0;
    const std::u16string full = ZqStandin::fullWindowsPath(fileName, current);
    const DWORD result = copyOrRequire(full, buffer, bufferLength);
    const size_t lastSeparator = full.find_last_of(u'\\');
    // filePart is set only when the path was copied (result below bufferLength) and something
    // follows the last '\'; for "C:\a\" it stays null.
    if (filePart && buffer && result < bufferLength && lastSeparator + 1 < full.size())
        *filePart = buffer + lastSeparator + 1;
    return result;
}

errno_t _wdupenv_s(WCHAR **buffer, size_t *numberOfElements, const WCHAR *varname)
{
    if (!buffer || !varname)
        return EINVAL;
    *buffer = nullptr;
    if (numberOfElements)
        *numberOfElements = 0;
    // The UTF-16 name is matched in UTF-8, the form of the host environment.
    const char *value = findVariable(ZqStandin::utf8FromUtf16(varname));
    if (!value)
        return 0;
    const std::u16string wide = ZqStandin::utf16FromUtf8(value);
    // The caller owns this allocation and releases it with free; numberOfElements counts the
    // terminator.
    auto *copy = static_cast<WCHAR *>(malloc((wide.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return ENOMEM;
    wide.copy(copy, wide.size());
    copy[wide.size()] = 0;
    *buffer = copy;
    if (numberOfElements)
        *numberOfElements = wide.size() + 1;
    return 0;
}

errno_t _putenv_s(const char *name, const char *value)
{
    // An empty name, or one containing '=', cannot name a variable.
    if (!name || !value || !*name || strchr(name, '='))
        return EINVAL;
    // The name passes through UTF-16 so that ANSI text reaches the host environment as UTF-8.
    const std::string hostName = ZqStandin::utf8FromUtf16(ZqStandin::utf16FromAnsi(name));
    // Every caseless spelling goes first, so setting PATH after Path leaves only PATH. An empty
    // value stops after this removal.
    removeVariables(hostName);
    if (!*value)
        return 0;
    const std::string hostValue = ZqStandin::utf8FromUtf16(ZqStandin::utf16FromAnsi(value));
    return setenv(hostName.c_str(), hostValue.c_str(), 1) == 0 ? 0 : errno;
}

void Sleep(DWORD milliseconds)
{
    // INFINITE never returns: pause waits for a signal, and the loop waits again after each one
    // handled.
    if (milliseconds == INFINITE) {
        for (;;)
            pause();
    }
    // Without a report wanted, the clock is not read at all.
    if (!sleepReportWanted()) {
        sleepFor(milliseconds);
        return;
    }
    const unsigned long long start = monotonicNanoseconds();
    sleepFor(milliseconds);
    // The measured time is added rather than the requested one, so time the process waited beyond
    // the request counts too.
    sleptNanoseconds += monotonicNanoseconds() - start;
}

DWORD GetTickCount()
{
    // The 64-bit count is cut to its low 32 bits, so it wraps after about 49.7 days.
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds from the monotonic clock, which never goes back; the nanoseconds are truncated.
    return static_cast<ULONGLONG>(now.tv_sec) * 1000ULL +
           static_cast<ULONGLONG>(now.tv_nsec) / 1000000ULL;
}

int _stricmp(const char *a, const char *b)
{
    if (!a || !b) {
        errno = EINVAL;
        return INT_MAX; // _NLSCMPERROR
    }
    const auto *left = reinterpret_cast<const unsigned char *>(a);
    const auto *right = reinterpret_cast<const unsigned char *>(b);
    int difference = 0;
    do {
        // Bytes compare as unsigned after folding A..Z, so "abc" against "ABD" gives 'c' - 'd' =
        // -1. The loop stops at the first difference or at the terminator both strings share.
        difference = asciiLower(*left) - asciiLower(*right);
    } while (difference == 0 && *left++ && *right++);
    return difference;
}
