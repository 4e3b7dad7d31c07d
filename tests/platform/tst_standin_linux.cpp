// The stand-in's own behaviour where it meets the host: its path mapping, its reading of the
// share map and the mount table, and how standard streams redirected by the host look through
// the Win32 calls. Built only where the stand-in is.
#include "platform/win32.h"
#include "platform/standin/hostPathInternals.h"
#include "platform/standin/text.h"
#include "testHarness.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ZqStandin::utf16FromUtf8;

// Callback for nftw. It returns remove()'s result, and a nonzero value stops the walk. It can
// remove folders because the walk runs with FTW_DEPTH, which visits every entry before the folder
// that holds it, so each folder is already empty when its turn comes.
int removeEntry(const char *path, const struct stat *, int, FTW *)
{
    return remove(path);
}

// A scratch tree under /tmp, gone again when the test ends.
class ScratchTree
{
public:
    ScratchTree()
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/zqStandinXXXXXX";
        const char *made = mkdtemp(pattern);
        // An empty root records that mkdtemp failed; the destructor then removes nothing.
        m_root = made ? made : "";
    }

    ~ScratchTree()
    {
        if (!m_root.empty())
            nftw(m_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    const std::string &root() const { return m_root; }

    bool makeFolder(const std::string &relative) const
    {
        // True only when mkdir itself succeeds, so a folder that already exists reports false
        // (EEXIST).
        return mkdir((m_root + "/" + relative).c_str(), 0755) == 0;
    }

    bool makeFile(const std::string &relative, const std::string &content) const
    {
        FILE *file = fopen((m_root + "/" + relative).c_str(), "w");
        if (!file)
            return false;
        const bool written = fwrite(content.data(), 1, content.size(), file) == content.size();
        // fclose is evaluated before the write result, so the stream is closed even after a short
        // write. True needs both a full write and a clean close.
        return fclose(file) == 0 && written;
    }

private:
    // Absolute path of the scratch folder, or empty when creation failed.
    std::string m_root;
};

// The share map and the current folder as a test sets them, put back when it ends.
class EnvironmentGuard
{
public:
    EnvironmentGuard()
    {
        // The share map variable may be unset or set to an empty string. These are two different
        // states, and the destructor must restore the one that was found.
        const char *shares = getenv(zqShareMapVariable);
        m_hadShares = shares != nullptr;
        if (shares)
            m_shares = shares;
        char *current = getcwd(nullptr, 0);
        // getcwd with a null buffer allocates the string, hence the free below. If it fails, "/"
        // is restored instead.
        m_folder = current ? current : "/";
        free(current);
    }

    ~EnvironmentGuard()
    {
        if (m_hadShares)
            setenv(zqShareMapVariable, m_shares.c_str(), 1);
        else
            unsetenv(zqShareMapVariable);
        // A destructor cannot fail the test, so a failed return to the old folder is only
        // reported.
        if (chdir(m_folder.c_str()) != 0)
            perror("chdir");
    }

private:
    // Tells an unset variable apart from one set to an empty value, which m_shares alone cannot
    // do.
    bool m_hadShares = false;
    std::string m_shares;
    std::string m_folder;
};

// A tree with a share folder holding names of mixed case, in and beyond ASCII.
struct ShareFixture
{
    // Members are destroyed in reverse order, so the guard puts back the current folder and the
    // share map before the tree is deleted. This matters to tests that chdir into the tree.
    ScratchTree tree;
    EnvironmentGuard guard;
    std::string share;

    ShareFixture()
    {
        share = tree.root() + "/Share";
        tree.makeFolder("Share");
        tree.makeFolder("Share/Sub Dir");
        tree.makeFile("Share/Sub Dir/File.TXT", "hello");
        tree.makeFolder("Share/Другой");
        tree.makeFolder("Share/Élan");
        tree.makeFolder("Share/dup");
        tree.makeFolder("Share/dup/Case");
        tree.makeFolder("Share/dup/CASE");
        // Entries are "name=folder" separated by ';'. The first two have an empty name and an
        // empty folder, and unmappedNamesFailAsWindowsDoes shows the second maps nothing. The
        // drive entry has a trailing slash, yet "z:\" maps to the share without one. //Other/Place
        // uses forward slashes and points one level up. The last entry repeats \\farm\zq in other
        // case with another folder, and the tests show the earlier entry wins.
        const std::string map = "=/nothing;\\\\empty\\share=;\\\\Farm\\ZQ=" + share
                                + ";z:=" + share + "/;//Other/Place=" + tree.root()
                                + ";\\\\farm\\zq=/elsewhere";
        setenv(zqShareMapVariable, map.c_str(), 1);
    }
};

std::string mapped(const char16_t *windowsPath, DWORD *error = nullptr)
{
    DWORD ignored = 0;
    // Callers that don't care about the error still pass a real DWORD.
    return zqHostPathNarrow(windowsPath, error ? error : &ignored);
}

DWORD mappingError(const char16_t *windowsPath)
{
    DWORD error = 0;
    const std::string result = zqHostPathNarrow(windowsPath, &error);
    // The error counts only when mapping yielded nothing; a non-empty result gives 0 whatever was
    // written.
    return result.empty() ? error : 0;
}

// Puts one standard descriptor somewhere else for the length of a test.
class RedirectedDescriptor
{
public:
    explicit RedirectedDescriptor(int fd) : m_fd(fd)
    {
        // Flushing before the swap sends output already buffered in stdio to the old target, not
        // the new one.
        fflush(stdout);
        fflush(stderr);
        // Keeps a duplicate of the original descriptor, so the destructor can put it back with
        // dup2.
        m_saved = dup(fd);
    }

    ~RedirectedDescriptor()
    {
        fflush(stdout);
        fflush(stderr);
        // Also reopens the descriptor after closeIt, since dup2 onto a closed number simply reuses
        // it.
        dup2(m_saved, m_fd);
        close(m_saved);
    }

    // After dup2 the standard descriptor holds its own reference, so the caller may close `other`
    // at once.
    void pointAt(int other) const { dup2(other, m_fd); }
    void closeIt() const { close(m_fd); }

private:
    int m_fd;
    int m_saved;
};

// A pseudo-terminal's far end, a terminal without needing one around the test.
int openTerminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // grantpt and unlockpt must succeed before the terminal end can be opened by name.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const char *name = ptsname(master);
    // O_NOCTTY keeps the test process from taking this terminal as its controlling terminal.
    const int terminal = name ? open(name, O_RDWR | O_NOCTTY) : -1;
    // The master stays open for the life of the test program: closing it would hang up the
    // terminal end.
    return terminal;
}

DWORD inputInformationError()
{
    BY_HANDLE_FILE_INFORMATION information;
    // Clearing the last error first means the value returned reflects only this call; 0 means
    // success.
    SetLastError(0);
    return GetFileInformationByHandle(GetStdHandle(STD_INPUT_HANDLE), &information)
               ? 0
               : GetLastError();
}

std::u16string windowsText(DWORD code, DWORD flags)
{
    WCHAR buffer[1024];
    const DWORD length = FormatMessageW(flags, nullptr, code, 0, buffer, 1024, nullptr);
    // FormatMessageW returns the count of characters written without the terminator, and 0 on
    // failure, which yields an empty string.
    return std::u16string(buffer, length);
}

// Ignoring inserts keeps texts such as the one for 193 with "%1" literal, as the test expects.
constexpr DWORD systemFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

} // namespace

// Several errno values share one Win32 code: EACCES, EPERM and EROFS all give 5; EBUSY and ETXTBSY
// give 32; ENOSPC and EDQUOT give 112.
ZQ_TEST(errnoValuesMapToWindowsCodes)
{
    CHECK_EQUAL(zqWin32ErrorFromErrno(ENOENT), DWORD(2));
    CHECK_EQUAL(zqWin32ErrorFromErrno(ENOTDIR), DWORD(3));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EACCES), DWORD(5));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EPERM), DWORD(5));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EROFS), DWORD(5));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EBUSY), DWORD(32));
    CHECK_EQUAL(zqWin32ErrorFromErrno(ETXTBSY), DWORD(32));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EEXIST), DWORD(80));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EINVAL), DWORD(87));
    CHECK_EQUAL(zqWin32ErrorFromErrno(ENOSPC), DWORD(112));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EDQUOT), DWORD(112));
    CHECK_EQUAL(zqWin32ErrorFromErrno(ENOTEMPTY), DWORD(145));
    CHECK_EQUAL(zqWin32ErrorFromErrno(ENAMETOOLONG), DWORD(206));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EMFILE), DWORD(4));
    CHECK_EQUAL(zqWin32ErrorFromErrno(ENOMEM), DWORD(8));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EBADF), DWORD(6));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EXDEV), DWORD(17));
    CHECK_EQUAL(zqWin32ErrorFromErrno(EPIPE), DWORD(31));
}

ZQ_TEST(systemTextsAreWindowsOwn)
{
    // Language 0 is accepted, and the texts carry a trailing CRLF.
    CHECK(windowsText(0, systemFlags) == u"The operation completed successfully.\r\n");
    CHECK(windowsText(2, systemFlags) == u"The system cannot find the file specified.\r\n");
    CHECK(windowsText(126, systemFlags) == u"The specified module could not be found.\r\n");
    CHECK(windowsText(193, systemFlags) == u"%1 is not a valid Win32 application.\r\n");
    const DWORD codes[] = {0,   1,   2,   3,   4,   5,   6,    8,    15,   17,   18,   19,  21,
                           31,  32,  33,  38,  50,  53,  67,   80,   87,   112,  122,  123, 126,
                           145, 183, 193, 206, 267, 317, 1201, 1222, 1332, 1344, 1346, 1813, 2250};
    for (DWORD code : codes) {
        const std::u16string text = windowsText(code, systemFlags);
        // Requiring more than two characters rules out a text that is only the line end.
        CHECK(text.size() > 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0);
        char narrow[1024];
        const DWORD length = FormatMessageA(systemFlags, nullptr, code, 0, narrow, 1024, nullptr);
        // Equal length means every system text here has one ANSI byte per UTF-16 unit, and the
        // narrow form converts back to exactly the wide one.
        CHECK(ZqStandin::utf16FromAnsi(narrow) == text && length == text.size());
    }
}

ZQ_TEST(maximumWidthJoinsLinesWithASpace)
{
    // With the width mask the trailing CRLF turns into a single space instead of being kept.
    CHECK(windowsText(2, systemFlags | FORMAT_MESSAGE_MAX_WIDTH_MASK)
          == u"The system cannot find the file specified. ");
}

ZQ_TEST(moduleSourcesHaveNoWin32Texts)
{
    WCHAR buffer[256];
    SetLastError(0);
    CHECK_EQUAL(FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                               GetModuleHandleW(u"ntdll.dll"), 2, 0, buffer, 256, nullptr),
                DWORD(0));
    // A module handle to ntdll.dll is accepted but holds no message texts.
    CHECK_EQUAL(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    SetLastError(0);
    // A null module with FROM_HMODULE fails differently from a real module, with
    // ERROR_RESOURCE_TYPE_NOT_FOUND.
    CHECK_EQUAL(FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE, nullptr, 2, 0, buffer, 256, nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

ZQ_TEST(formatMessageRefusesWhatItCannotDo)
{
    WCHAR buffer[256];
    SetLastError(0);
    // A specific language other than US English is refused rather than falling back to English.
    CHECK_EQUAL(FormatMessageW(systemFlags, nullptr, 2, MAKELANGID(0x07, 0x01), buffer, 256,
                               nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
    CHECK(FormatMessageW(systemFlags, nullptr, 2, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                         buffer, 256, nullptr)
          > 0);
    SetLastError(0);
    // Allocating a buffer for the caller is refused here.
    CHECK_EQUAL(FormatMessageW(systemFlags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 2, 0,
                               buffer, 256, nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // FROM_STRING together with FROM_SYSTEM names two sources and is refused.
    CHECK_EQUAL(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_SYSTEM, u"x", 2,
                               0, buffer, 256, nullptr),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    CHECK_EQUAL(FormatMessageW(systemFlags, nullptr, 2, 0, nullptr, 256, nullptr), DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
}

ZQ_TEST(formatMessageInsertFormats)
{
    // Arguments are passed as an array of pointer-sized values, read as a va_list through
    // FORMAT_MESSAGE_ARGUMENT_ARRAY. The 64-bit value and the -5 cast fill whole slots.
    const DWORD_PTR arguments[] = {7, reinterpret_cast<DWORD_PTR>("ab"), 255, 123456789012ULL,
                                   static_cast<DWORD_PTR>(-5)};
    char buffer[256];
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
        "%1!5d!|%2!-4s!|%3!x!|%4!I64u!|%5!d!|%2!.1s!%0 never", 0, 0, buffer, 256,
        reinterpret_cast<va_list *>(const_cast<DWORD_PTR *>(arguments)));
    // Traced: 7 padded to width 5 is "    7". "ab" left-justified to 4 is "ab  ". 255 in hex is
    // "ff". -5 read as %d stays "-5". Precision 1 on "ab" gives "a". %0 ends the output, so "
    // never" and any line end are dropped.
    CHECK(std::string(buffer, length) == "    7|ab  |ff|123456789012|-5|a");

    const DWORD ignored = FormatMessageA(FORMAT_MESSAGE_FROM_STRING
                                             | FORMAT_MESSAGE_IGNORE_INSERTS,
                                         "%1!d! and %2%t", 0, 0, buffer, 256, nullptr);
    // Without inserts, %1!d! and %2 stay literal while the %t escape still becomes a tab.
    CHECK(std::string(buffer, ignored) == "%1!d! and %2\t");

    SetLastError(0);
    // An insert whose format lacks its closing '!' fails the whole call.
    CHECK_EQUAL(FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                               "%1!d", 0, 0, buffer, 256,
                               reinterpret_cast<va_list *>(const_cast<DWORD_PTR *>(arguments))),
                DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
}

ZQ_TEST(moduleFileNameIsTheRunningProgram)
{
    char host[PATH_MAX];
    // readlink writes no terminator, so one byte is kept free and the end is set by hand; a
    // failure (-1) terminates at index 0.
    const ssize_t length = readlink("/proc/self/exe", host, sizeof host - 1);
    CHECK(length > 0);
    host[length > 0 ? length : 0] = 0;
    WCHAR buffer[PATH_MAX];
    const DWORD written = GetModuleFileNameW(nullptr, buffer, PATH_MAX);
    CHECK(std::u16string(buffer, written) == ZqStandin::windowsFormFromHost(host));
    SetLastError(0);
    // Only the program's own module (null) has a file name; ntdll.dll answers ERROR_MOD_NOT_FOUND.
    CHECK_EQUAL(GetModuleFileNameW(GetModuleHandleW(u"ntdll.dll"), buffer, PATH_MAX), DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_MOD_NOT_FOUND);
    SetLastError(0);
    // A zero-sized buffer reports ERROR_INSUFFICIENT_BUFFER instead of writing anything.
    CHECK_EQUAL(GetModuleFileNameW(nullptr, buffer, 0), DWORD(0));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

ZQ_TEST(currentDirectoryBeyondAscii)
{
    ScratchTree tree;
    EnvironmentGuard guard;
    CHECK(tree.makeFolder("Dossier é€"));
    CHECK_EQUAL(chdir((tree.root() + "/Dossier é€").c_str()), 0);
    WCHAR wide[PATH_MAX];
    const DWORD wideLength = GetCurrentDirectoryW(PATH_MAX, wide);
    CHECK(std::u16string(wide, wideLength)
          == ZqStandin::windowsFormFromHost(tree.root() + "/Dossier é€"));
    char narrow[PATH_MAX];
    const DWORD narrowLength = GetCurrentDirectoryA(PATH_MAX, narrow);
    // The ANSI form has one byte per UTF-16 unit, so its length equals the wide one.
    CHECK_EQUAL(narrowLength, wideLength);
    // é keeps a single byte in the narrow form, while €, which has no narrow byte here, becomes
    // '?'. Only the tail is compared because the scratch root varies.
    const std::string expected = "\\Dossier \xE9?";
    CHECK(std::string(narrow, narrowLength).compare(narrowLength - expected.size(),
                                                     expected.size(), expected)
          == 0);
}

ZQ_TEST(environmentDetails)
{
    // The host keeps both names as separate variables; each lookup below returns the exact-case
    // one.
    setenv("ZQ_Mixed_Probe", "upper", 1);
    setenv("zq_mixed_probe", "lower", 1);
    WCHAR *value = nullptr;
    size_t count = 0;
    CHECK_EQUAL(_wdupenv_s(&value, &count, u"zq_mixed_probe"), 0);
    CHECK(value && std::u16string(value) == u"lower");
    free(value);
    // The count pointer may be null.
    CHECK_EQUAL(_wdupenv_s(&value, nullptr, u"ZQ_Mixed_Probe"), 0);
    CHECK(value && std::u16string(value) == u"upper");
    free(value);
    // Setting through the narrow call with another case removes both mixed-case variants and
    // leaves just the new name.
    CHECK_EQUAL(_putenv_s("ZQ_MIXED_PROBE", "one"), 0);
    CHECK(getenv("ZQ_Mixed_Probe") == nullptr && getenv("zq_mixed_probe") == nullptr);
    CHECK(getenv("ZQ_MIXED_PROBE") && std::string(getenv("ZQ_MIXED_PROBE")) == "one");
    // Cleans up by setting an empty value.
    _putenv_s("ZQ_MIXED_PROBE", "");

    setenv("ZQ_UTF8_PROBE", "\xC3\xA9\xE2\x82\xAC", 1);
    CHECK_EQUAL(_wdupenv_s(&value, &count, u"zq_utf8_probe"), 0);
    CHECK(value && std::u16string(value) == u"é€");
    // The count includes the terminator: two UTF-16 units for é and € plus one.
    CHECK_EQUAL(count, size_t(3));
    free(value);
    unsetenv("ZQ_UTF8_PROBE");

    CHECK_EQUAL(_putenv_s("ZQ_ANSI_PROBE", "\xE9"), 0);
    // The narrow value is taken as ANSI and stored on the host as UTF-8, so the single byte
    // becomes two.
    CHECK(getenv("ZQ_ANSI_PROBE") && std::string(getenv("ZQ_ANSI_PROBE")) == "\xC3\xA9");
    _putenv_s("ZQ_ANSI_PROBE", "");

    CHECK_EQUAL(_wdupenv_s(nullptr, &count, u"PATH"), EINVAL);
    CHECK_EQUAL(_wdupenv_s(&value, &count, nullptr), EINVAL);
    CHECK_EQUAL(_putenv_s(nullptr, "x"), EINVAL);
    // A name holding '=' is refused, as is an empty one.
    CHECK_EQUAL(_putenv_s("A=B", "x"), EINVAL);
    CHECK_EQUAL(_putenv_s("", "x"), EINVAL);
}

ZQ_TEST(localtimeRejectsNullArguments)
{
    const __time64_t zero = 0;
    CHECK_EQUAL(_localtime64_s(nullptr, &zero), EINVAL);
    tm result;
    std::memset(&result, 0, sizeof result);
    CHECK_EQUAL(_localtime64_s(&result, nullptr), EINVAL);
    // A null time still fills the result with -1, in these checked fields at least, before
    // returning EINVAL.
    CHECK(result.tm_year == -1 && result.tm_mday == -1 && result.tm_isdst == -1);
}

ZQ_TEST(stricmpRejectsNull)
{
    // Null on either side returns INT_MAX instead of a comparison result.
    CHECK_EQUAL(_stricmp(nullptr, "a"), INT_MAX);
    CHECK_EQUAL(_stricmp("a", nullptr), INT_MAX);
}

ZQ_TEST(inputRedirectedToAFileIsAFile)
{
    ScratchTree tree;
    CHECK(tree.makeFile("input.txt", "12345"));
    const std::string path = tree.root() + "/input.txt";
    const int file = open(path.c_str(), O_RDONLY);
    CHECK(file >= 0);
    RedirectedDescriptor input(STDIN_FILENO);
    input.pointAt(file);
    // Standard input now holds its own reference to the file, so this descriptor can go.
    close(file);

    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    CHECK(handle != nullptr && handle != INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION information;
    std::memset(&information, 0, sizeof information);
    CHECK(GetFileInformationByHandle(handle, &information));
    struct stat status;
    CHECK_EQUAL(stat(path.c_str(), &status), 0);
    CHECK_EQUAL(information.nFileSizeLow, DWORD(5));
    CHECK_EQUAL(information.nFileSizeHigh, DWORD(0));
    CHECK(information.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE);
    CHECK(!(information.dwFileAttributes & FILE_ATTRIBUTE_READONLY));
    CHECK_EQUAL(information.nNumberOfLinks, DWORD(1));
    // Only the low 32 bits of the inode are compared, since nFileIndexLow is a DWORD.
    CHECK_EQUAL(information.nFileIndexLow, DWORD(status.st_ino & 0xFFFFFFFFu));
    const uint64_t written = (uint64_t(information.ftLastWriteTime.dwHighDateTime) << 32)
                             | information.ftLastWriteTime.dwLowDateTime;
    // A FILETIME counts 100 ns steps from 1601; 11644473600 seconds separate 1601 from 1970. An
    // mtime of 0 s, 0 ns gives 116444736000000000.
    const uint64_t expected = (uint64_t(status.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL
                              + uint64_t(status.st_mtim.tv_nsec) / 100;
    CHECK_EQUAL(written, expected);

    // Changing the mode after the first query shows the information is read anew on each call,
    // since read-only now appears.
    chmod(path.c_str(), 0444);
    CHECK(GetFileInformationByHandle(handle, &information));
    CHECK(information.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

ZQ_TEST(inputFromAPipeOrDeviceIsNoFile)
{
    RedirectedDescriptor input(STDIN_FILENO);
    int ends[2];
    CHECK_EQUAL(pipe(ends), 0);
    input.pointAt(ends[0]);
    close(ends[0]);
    // Standard input keeps the read end open after both copies here are closed. With the write end
    // gone, the pipe is at end of file.
    close(ends[1]);
    // A pipe, the null device and a terminal all refuse file information with
    // ERROR_INVALID_FUNCTION.
    CHECK_EQUAL(inputInformationError(), ERROR_INVALID_FUNCTION);

    const int null = open("/dev/null", O_RDONLY);
    input.pointAt(null);
    close(null);
    CHECK_EQUAL(inputInformationError(), ERROR_INVALID_FUNCTION);

    const int terminal = openTerminal();
    CHECK(terminal >= 0);
    if (terminal >= 0) {
        input.pointAt(terminal);
        close(terminal);
        CHECK_EQUAL(inputInformationError(), ERROR_INVALID_FUNCTION);
    }
}

// What a program's standard input leads to, told by its kind: a terminal is the parent's console.
ZQ_TEST(standardHandlesTellTheirKind)
{
    RedirectedDescriptor input(STDIN_FILENO);
    ScratchTree tree;
    CHECK(tree.makeFile("input.txt", "12345"));
    const int file = open((tree.root() + "/input.txt").c_str(), O_RDONLY);
    input.pointAt(file);
    close(file);
    CHECK_EQUAL(GetFileType(GetStdHandle(STD_INPUT_HANDLE)), DWORD(FILE_TYPE_DISK));

    int ends[2];
    CHECK_EQUAL(pipe(ends), 0);
    input.pointAt(ends[0]);
    close(ends[0]);
    close(ends[1]);
    CHECK_EQUAL(GetFileType(GetStdHandle(STD_INPUT_HANDLE)), DWORD(FILE_TYPE_PIPE));

    const int terminal = openTerminal();
    CHECK(terminal >= 0);
    if (terminal >= 0) {
        input.pointAt(terminal);
        close(terminal);
        CHECK_EQUAL(GetFileType(GetStdHandle(STD_INPUT_HANDLE)), DWORD(FILE_TYPE_CHAR));
    }

    // The handle is taken before closing, to see how a handle to a closed descriptor behaves.
    HANDLE before = GetStdHandle(STD_INPUT_HANDLE);
    input.closeIt();
    SetLastError(0);
    CHECK_EQUAL(GetFileType(before), DWORD(FILE_TYPE_UNKNOWN));
    // The earlier handle does not keep the stream alive: once the descriptor closes, it becomes
    // invalid.
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_HANDLE);
}

ZQ_TEST(closedStreamHasNoHandle)
{
    RedirectedDescriptor input(STDIN_FILENO);
    HANDLE before = GetStdHandle(STD_INPUT_HANDLE);
    input.closeIt();
    SetLastError(0);
    // A closed standard input yields a null handle without setting an error.
    CHECK(GetStdHandle(STD_INPUT_HANDLE) == nullptr);
    CHECK_EQUAL(GetLastError(), DWORD(0));
    BY_HANDLE_FILE_INFORMATION information;
    CHECK(!GetFileInformationByHandle(before, &information));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_HANDLE);
}

ZQ_TEST(attachConsoleNeedsATerminal)
{
    const int terminal = openTerminal();
    CHECK(terminal >= 0);
    const int null = open("/dev/null", O_WRONLY);
    {
        RedirectedDescriptor output(STDOUT_FILENO);
        RedirectedDescriptor error(STDERR_FILENO);
        output.pointAt(null);
        error.pointAt(null);
        SetLastError(0);
        // With both output streams on the null device there is no terminal to attach to.
        CHECK(!AttachConsole(ATTACH_PARENT_PROCESS));
        CHECK_EQUAL(GetLastError(), ERROR_INVALID_HANDLE);
        if (terminal >= 0) {
            error.pointAt(terminal);
            // Standard error alone on a terminal is enough to attach.
            CHECK(AttachConsole(ATTACH_PARENT_PROCESS));
            SetLastError(0);
            CHECK(!AttachConsole(ATTACH_PARENT_PROCESS));
            // A second attach after a successful one is refused with ERROR_ACCESS_DENIED.
            CHECK_EQUAL(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
    close(null);
    if (terminal >= 0)
        close(terminal);
}

ZQ_TEST(freopenGoesThroughThePathMapping)
{
    ShareFixture fixture;
    FILE *old = fopen("/dev/null", "r");
    FILE *reopened = nullptr;
    // The UNC name differs in case from both the map entry and the files, yet resolves to
    // Share/Sub Dir/File.TXT. The "t" in the mode is accepted.
    CHECK_EQUAL(freopen_s(&reopened, "\\\\FARM\\zq\\sub dir\\FILE.txt", "rt", old), 0);
    CHECK(reopened != nullptr);
    if (reopened) {
        char content[16] = {};
        CHECK_EQUAL(fread(content, 1, sizeof content - 1, reopened), size_t(5));
        CHECK(std::string(content) == "hello");
        fclose(reopened);
    }

    // A failed reopening closes the old stream; glibc releases its memory only at fclose.
    old = fopen("/dev/null", "r");
    // Presetting the result to the old stream shows that failure writes null into it.
    reopened = old;
    CHECK_EQUAL(freopen_s(&reopened, "Z:\\sub dir\\missing.txt", "r", old), ENOENT);
    CHECK(reopened == nullptr);
    fclose(old);

    old = fopen("/dev/null", "r");
    // An unknown server fails with errno's ENOENT here, not a Win32 code.
    CHECK_EQUAL(freopen_s(&reopened, "\\\\nowhere\\x\\y.txt", "r", old), ENOENT);
    CHECK(reopened == nullptr);
    fclose(old);

    old = fopen("/dev/null", "r");
    // "nul" opens the null device, so writing succeeds and goes nowhere.
    CHECK_EQUAL(freopen_s(&reopened, "nul", "w", old), 0);
    CHECK(reopened != nullptr && fputs("gone", reopened) >= 0);
    if (reopened)
        fclose(reopened);

    old = fopen("/dev/null", "r");
    // An unknown mode letter and a null result pointer are both refused with EINVAL.
    CHECK_EQUAL(freopen_s(&reopened, "x.txt", "q", old), EINVAL);
    CHECK(reopened == nullptr);
    CHECK_EQUAL(freopen_s(nullptr, "x.txt", "r", old), EINVAL);
    fclose(old);
}

ZQ_TEST(sharesAndDrivesMapThroughTheVariable)
{
    ShareFixture fixture;
    const std::string file = fixture.share + "/Sub Dir/File.TXT";
    // Starting at 99 shows success actively writes 0.
    DWORD error = 99;
    CHECK(mapped(u"\\\\farm\\zq\\sub dir\\file.txt", &error) == file);
    CHECK_EQUAL(error, DWORD(0));
    // Components that don't exist on the host are kept as written after the last one that was
    // found.
    CHECK(mapped(u"//FARM/zq/Sub Dir/missing/x.txt") == fixture.share + "/Sub Dir/missing/x.txt");
    CHECK(mapped(u"\\\\?\\UNC\\farm\\zq\\SUB DIR") == fixture.share + "/Sub Dir");
    CHECK(mapped(u"\\\\?\\Z:\\sub dir\\FILE.txt") == file);
    // A drive-relative name with no separator after the colon is taken from the mapped folder
    // itself.
    CHECK(mapped(u"Z:sub dir") == fixture.share + "/Sub Dir");
    CHECK(mapped(u"z:\\") == fixture.share);
    CHECK(mapped(u"\\\\farm\\zq") == fixture.share);
    // The server and share match the //Other/Place entry regardless of case; "share" then resolves
    // to the existing Share folder.
    CHECK(mapped(u"\\\\other\\PLACE\\share") == fixture.share);
    // Repeated separators collapse to one.
    CHECK(mapped(u"\\\\farm\\zq\\\\sub dir\\\\\\file.txt") == file);
    // A null error pointer is allowed, and the wide result is the UTF-8 path converted.
    CHECK(ZqStandin::utf8FromUtf16(zqHostPath(u"z:\\SUB DIR\\file.txt", nullptr)) == file);
}

ZQ_TEST(unmappedNamesFailAsWindowsDoes)
{
    ShareFixture fixture;
    CHECK_EQUAL(mappingError(u"\\\\nowhere\\x\\y"), ERROR_BAD_NETPATH);
    // A server without a share, with an empty share or with nothing at all cannot be mapped.
    CHECK_EQUAL(mappingError(u"\\\\server"), ERROR_BAD_NETPATH);
    CHECK_EQUAL(mappingError(u"\\\\server\\"), ERROR_BAD_NETPATH);
    CHECK_EQUAL(mappingError(u"\\\\"), ERROR_BAD_NETPATH);
    // The entry for \\empty\share has an empty folder, so it maps nothing.
    CHECK_EQUAL(mappingError(u"\\\\empty\\share\\x"), ERROR_BAD_NETPATH);
    // Unmapped drive letters and an empty name give ERROR_PATH_NOT_FOUND, not ERROR_BAD_NETPATH.
    CHECK_EQUAL(mappingError(u"Q:\\x"), ERROR_PATH_NOT_FOUND);
    CHECK_EQUAL(mappingError(u"q:"), ERROR_PATH_NOT_FOUND);
    CHECK_EQUAL(mappingError(u""), ERROR_PATH_NOT_FOUND);
    CHECK_EQUAL(mappingError(nullptr), ERROR_INVALID_PARAMETER);
    // Failure returns an empty wide string.
    CHECK(zqHostPath(u"\\\\nowhere\\x", nullptr).empty());
}

ZQ_TEST(rootedPathsStartAtTheHostRoot)
{
    CHECK(mapped(u"\\tmp") == "/tmp");
    // Case is matched against the existing /tmp, and the trailing separator is dropped.
    CHECK(mapped(u"\\TMP\\") == "/tmp");
    CHECK(mapped(u"\\") == "/");
    CHECK(mapped(u"/tmp//") == "/tmp");
    // ".." at the host root stays at the root.
    CHECK(mapped(u"\\..\\tmp") == "/tmp");
    CHECK(mapped(u"\\tmp\\.\\..\\..\\tmp") == "/tmp");
    CHECK(mapped(u"\\tmp\\zq-no-such-folder\\Deeper")
          == "/tmp/zq-no-such-folder/Deeper");
}

ZQ_TEST(dotsResolveWithoutLeavingTheShare)
{
    ShareFixture fixture;
    // Two ".." at the share root stay at the share, so a path never climbs above the mapped
    // folder.
    CHECK(mapped(u"\\\\farm\\zq\\..\\..\\sub dir\\.\\file.txt")
          == fixture.share + "/Sub Dir/File.TXT");
    CHECK(mapped(u"z:\\sub dir\\..\\élan") == fixture.share + "/Élan");
    CHECK(mapped(u"z:\\..") == fixture.share);
}

ZQ_TEST(relativePathsStayRelative)
{
    ShareFixture fixture;
    CHECK_EQUAL(chdir(fixture.tree.root().c_str()), 0);
    // The result stays relative to the current folder while case is still resolved against the
    // entries there.
    CHECK(mapped(u"share\\sub dir\\.\\..\\SUB DIR\\file.txt") == "Share/Sub Dir/File.TXT");
    CHECK(mapped(u"share\\") == "Share");
    CHECK(mapped(u"..\\x") == "../x");
    // Dots are resolved lexically: "a" need not exist, and the ".." past the start is kept as
    // "../".
    CHECK(mapped(u"a\\..\\..\\b") == "../b");
    CHECK(mapped(u".") == ".");
    CHECK(mapped(u"a\\..") == ".");
}

ZQ_TEST(componentsMatchBeyondAscii)
{
    ShareFixture fixture;
    CHECK(mapped(u"z:\\ДРУГОЙ") == fixture.share + "/Другой");
    // Case folding covers Cyrillic and accented Latin letters. The missing last component keeps
    // its written form.
    CHECK(mapped(u"z:\\ÉLAN\\new.txt") == fixture.share + "/Élan/new.txt");
    CHECK(zqHostPath(u"z:\\другой", nullptr) == utf16FromUtf8(fixture.share + "/Другой"));
    // Two entries differ only in case: the smallest name byte-wise answers.
    CHECK(mapped(u"z:\\dup\\case") == fixture.share + "/dup/CASE");
    // An exact match answers before any case twin, even one that sorts lower.
    CHECK(mapped(u"z:\\dup\\Case") == fixture.share + "/dup/Case");
}

// Names that differ in case alone, as a host that tells them apart holds them: once the one that
// answers is removed by the stand-in itself, the next answers, down to the last.
ZQ_TEST(caseTwinsAnswerInTurnAsTheyAreRemoved)
{
    ShareFixture fixture;
    for (const char *name : { "three", "THREE", "Three" })
        CHECK(fixture.tree.makeFile(std::string("Share/dup/") + name, name));
    for (const char *answer : { "THREE", "Three", "three" }) {
        // No twin matches "tHREE" exactly, so byte-wise order decides: "THREE" < "Three" <
        // "three". Each deletion through the mapping removes the one that answered.
        CHECK(mapped(u"z:\\dup\\tHREE") == fixture.share + "/dup/" + answer);
        CHECK(DeleteFileW(u"z:\\dup\\tHREE"));
    }
    // Once all three are gone, the name no longer resolves to anything.
    CHECK_EQUAL(GetFileAttributesW(u"z:\\dup\\tHREE"), INVALID_FILE_ATTRIBUTES);
}

ZQ_TEST(undecodableHostNamesRoundTrip)
{
    ScratchTree tree;
    // The name's bytes are not valid UTF-8. The test shows only that the Windows form built from
    // it maps back to the same bytes.
    const std::string odd = "Caf\xE9";
    CHECK(tree.makeFolder(odd));
    const std::u16string windows = ZqStandin::windowsFormFromHost(tree.root() + "/" + odd);
    CHECK(zqHostPathNarrow(windows.c_str(), nullptr) == tree.root() + "/" + odd);
}

ZQ_TEST(shareMapParsing)
{
    const std::vector<ZqStandin::ShareMapEntry> entries = ZqStandin::parseShareMap(
        "\\\\Farm\\ZQ=/srv/zq/;;=x;y:=;junk;\\\\only=/a;\\\\a\\b\\c=/b;z:=/drive;//srv/pub/=/pub");
    CHECK_EQUAL(entries.size(), size_t(3));
    if (entries.size() == 3) {
        CHECK(entries[0].server == "Farm" && entries[0].share == "ZQ");
        CHECK(entries[0].folder == "/srv/zq");
        // Drive letters are stored upper-case.
        CHECK(entries[1].drive == 'Z' && entries[1].folder == "/drive");
        CHECK(entries[2].server == "srv" && entries[2].share == "pub");
    }
    // Server, share and drive lookups ignore case; an unknown pair gives an empty folder.
    CHECK(ZqStandin::shareFolderFromMap(entries, "FARM", "zq") == "/srv/zq");
    CHECK(ZqStandin::shareFolderFromMap(entries, "farm", "other").empty());
    CHECK(ZqStandin::driveFolderFromMap(entries, 'z') == "/drive");
    CHECK(ZqStandin::driveFolderFromMap(entries, 'Y').empty());
}

ZQ_TEST(mountTableParsing)
{
    const std::string table = "proc /proc proc rw 0 0\n"
                              "//Server/Share /mnt/share\\040dir cifs rw,vers=3.0 0 0\n"
                              "//srv/nfsshare /mnt/nfs nfs rw 0 0\n"
                              "\\\\host\\pub /mnt/pub smb3 rw 0 0\n"
                              "//old/data/ /mnt/old smbfs rw 0 0\n"
                              "//srv/nested/deeper /mnt/nested cifs rw 0 0\n"
                              "incomplete\n";
    const std::vector<ZqStandin::MountEntry> entries = ZqStandin::parseMountTable(table);
    // Of seven lines, only "incomplete" lacks the fields needed, leaving six entries, proc
    // included.
    CHECK_EQUAL(entries.size(), size_t(6));
    if (entries.size() > 1)
        CHECK(entries[1].mountPoint == "/mnt/share dir");
    CHECK(ZqStandin::shareFolderFromMountTable(table, "SERVER", "share") == "/mnt/share dir");
    // A source written with backslashes matches as well as one with slashes.
    CHECK(ZqStandin::shareFolderFromMountTable(table, "host", "PUB") == "/mnt/pub");
    // A trailing slash on the source still matches the share.
    CHECK(ZqStandin::shareFolderFromMountTable(table, "old", "data") == "/mnt/old");
    // An nfs mount never answers for a share; only the cifs, smb3 and smbfs lines do here.
    CHECK(ZqStandin::shareFolderFromMountTable(table, "srv", "nfsshare").empty());
    // A source with a path below the share does not answer for the share itself.
    CHECK(ZqStandin::shareFolderFromMountTable(table, "srv", "nested").empty());
}
