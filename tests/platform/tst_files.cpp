// Files, folders, handles and the run-time library's streams as the program relies on them,
// through the Win32 names alone, so that the same checks run against the stand-in and, built with
// mingw-w64, against Windows and Wine. Where Wine answers otherwise than Windows the check keeps to
// what both share and says so; the stand-in's own answers there are checked in tst_files_linux.cpp.
#include "fileCalls.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// FILETIME counts 100-nanosecond ticks from 1601, so Unix seconds are first moved back by this
// many seconds and then multiplied by ten million.
constexpr long long secondsFrom1601To1970 = 11644473600LL;

// Unix second 0 becomes 11644473600 × 10000000 = 116444736000000000 ticks, split into its low and
// high 32-bit halves.
FILETIME fileTimeAt(long long unixSeconds)
{
    const unsigned long long ticks =
            static_cast<unsigned long long>(unixSeconds + secondsFrom1601To1970) * 10000000ULL;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

// Integer division drops any part of a second, so only whole seconds survive a round trip through
// fileTimeAt.
long long unixSecondsOf(const FILETIME &time)
{
    const unsigned long long ticks =
            (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - secondsFrom1601To1970;
}

DWORD attributesOf(const WideString &path)
{
    return GetFileAttributesW(path.c_str());
}

// Returns 0 when the open succeeds, closing the handle at once, so a check can compare every
// outcome with one expected error.
DWORD openFailure(const WideString &path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags = FILE_ATTRIBUTE_NORMAL)
{
    const HANDLE file =
            CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

// Zero access and no sharing still give a handle for the size. Returns -1 when the file cannot be
// opened; when GetFileSizeEx fails, the -1 stored beforehand is returned.
long long sizeOf(const WideString &path)
{
    const HANDLE file =
            CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size;
    size.QuadPart = -1;
    GetFileSizeEx(file, &size);
    CloseHandle(file);
    return size.QuadPart;
}

// A handle with no access is enough for GetFileTime, as handleWithoutAccessGivesTimesAndSize
// checks; either output may be null.
bool writeTimeOf(const WideString &path, FILETIME *lastAccess, FILETIME *lastWrite)
{
    const HANDLE file =
            CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const BOOL read = GetFileTime(file, nullptr, lastAccess, lastWrite);
    CloseHandle(file);
    return read != FALSE;
}

// Only FILE_WRITE_ATTRIBUTES is asked, and reading and writing are shared, so an open stream
// sharing those does not block the change.
bool setTimes(const WideString &path, const FILETIME *lastAccess, const FILETIME *lastWrite)
{
    const HANDLE file =
            CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The write time is passed as the creation time too. A null lastWrite therefore leaves both as
    // they were, and a null lastAccess leaves the access time.
    const BOOL set = SetFileTime(file, lastWrite, lastAccess, lastWrite);
    CloseHandle(file);
    return set != FALSE;
}

// The program that stands in for a running farm program, built beside this one.
WideString clientProgram()
{
    // A path of 4096 characters or more counts as none, and the folder starts empty.
    WCHAR own[4096];
    const DWORD length = GetModuleFileNameW(nullptr, own, 4096);
    WideString folder(own, length < 4096 ? length : 0);
    // When no '\' is found, npos + 1 wraps to 0 and the whole string is erased.
    folder.erase(folder.find_last_of(WCHAR('\\')) + 1);
    // The name with ".exe" is tried first, then the bare one; an empty result means neither was
    // found.
    for (const char *name : { "runningClient.exe", "runningClient" }) {
        const WideString candidate = folder + widened(name);
        if (exists(candidate))
            return candidate;
    }
    return WideString();
}

bool waitUntilExists(const WideString &path)
{
    // Polls every 5 ms and gives up after 30 seconds of GetTickCount64 time.
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (!exists(path)) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(5);
    }
    return true;
}

// A copy of the client, started and holding its own file until the object ends.
class RunningProgram
{
public:
    // The client runs through std::system on its own thread, so the constructor only waits for the
    // client's ".ready" file, not for it to end.
    explicit RunningProgram(const WideString &program)
        : m_program(program)
    {
        // The quotes keep a host path with spaces as one word of the command.
        const std::string command = "\"" + zqHostPathNarrow(program.c_str(), nullptr) + "\"";
        m_runner = std::thread([command] { (void)std::system(command.c_str()); });
        // False when ".ready" did not appear within 30 seconds; the thread still runs, and stop
        // still ends it.
        m_holding = waitUntilExists(program + ZQ_W(".ready"));
    }

    // Calling stop here means the thread is joined before it is destroyed; destroying a joinable
    // std::thread would end the process.
    ~RunningProgram() { stop(); }

    bool isHolding() const { return m_holding; }

    void stop()
    {
        // A second call, as when the destructor follows an explicit stop, finds the thread joined
        // and does nothing.
        if (!m_runner.joinable())
            return;
        // The ".stop" file is the client's signal to end; join then waits until the system call
        // returns, after which the program's file is free.
        writeBytes(m_program + ZQ_W(".stop"), std::string());
        m_runner.join();
    }

private:
    WideString m_program;
    std::thread m_runner;
    bool m_holding = false;
};

} // namespace

ZQ_TEST(attributesTellFoldersFromFiles)
{
    ScratchFolder scratch;
    CHECK(scratch.isValid());
    CHECK(scratch.makeFolder(ZQ_W("sub")));
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));

    const DWORD folder = attributesOf(scratch.path(ZQ_W("sub")));
    CHECK(folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY));
    // A trailing separator on a folder's name reads the same folder.
    CHECK(attributesOf(scratch.path(ZQ_W("sub\\"))) == folder);
    const DWORD file = attributesOf(scratch.path(ZQ_W("file.txt")));
    CHECK(file != INVALID_FILE_ATTRIBUTES);
    CHECK(!(file & FILE_ATTRIBUTE_DIRECTORY));
    CHECK(!(file & FILE_ATTRIBUTE_READONLY));
    // A freshly written file carries the archive bit.
    CHECK(file & FILE_ATTRIBUTE_ARCHIVE);
    // Names are matched without regard to case.
    CHECK(attributesOf(scratch.path(ZQ_W("FILE.TXT"))) == file);
    // A '\' after a file's name fails: Windows says 123 and Wine 3, so only the failure is shared.
    CHECK_EQUAL(attributesOf(scratch.path(ZQ_W("file.txt\\"))), INVALID_FILE_ATTRIBUTES);
    // A wildcard is not a name, so the lookup fails with ERROR_INVALID_NAME rather than
    // ERROR_FILE_NOT_FOUND.
    CHECK_EQUAL(attributesOf(scratch.path(ZQ_W("f*.txt"))), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_NAME);
}

ZQ_TEST(missingNamesTellTheLastNameFromTheFolder)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt")));
    // Only the last name missing gives ERROR_FILE_NOT_FOUND.
    CHECK_EQUAL(attributesOf(scratch.path(ZQ_W("missing.txt"))), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder along the way gives ERROR_PATH_NOT_FOUND, as does a file used as a folder
    // below.
    CHECK_EQUAL(attributesOf(scratch.path(ZQ_W("missing\\file.txt"))), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_PATH_NOT_FOUND);
    CHECK_EQUAL(attributesOf(scratch.path(ZQ_W("file.txt\\below"))), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_PATH_NOT_FOUND);
}

ZQ_TEST(readOnlyFileIsDeletedOnlyOnceCleared)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("locked.txt"));
    CHECK(scratch.makeFile(ZQ_W("locked.txt"), "keep"));
    CHECK(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    CHECK(attributesOf(file) & FILE_ATTRIBUTE_READONLY);

    // The refusal leaves the file and its bytes in place.
    CHECK_EQUAL(failureOf(DeleteFileW(file.c_str())), ERROR_ACCESS_DENIED);
    CHECK(fileBytes(file) == "keep");

    // FILE_ATTRIBUTE_NORMAL replaces every attribute and so clears the read-only bit.
    CHECK(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    CHECK(!(attributesOf(file) & FILE_ATTRIBUTE_READONLY));
    CHECK(DeleteFileW(file.c_str()));
    CHECK(!exists(file));
}

ZQ_TEST(moveNeverReplacesAnExistingTarget)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    const WideString target = scratch.path(ZQ_W("target.txt"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "new"));
    CHECK(scratch.makeFile(ZQ_W("target.txt"), "old"));
    CHECK(scratch.makeFolder(ZQ_W("folder")));

    // MoveFileW without flags never overwrites: a target spelled in another case, or a folder,
    // counts as taken too.
    CHECK_EQUAL(failureOf(MoveFileW(source.c_str(), target.c_str())), ERROR_ALREADY_EXISTS);
    CHECK_EQUAL(failureOf(MoveFileW(source.c_str(), scratch.path(ZQ_W("TARGET.TXT")).c_str())),
                ERROR_ALREADY_EXISTS);
    CHECK_EQUAL(failureOf(MoveFileW(source.c_str(), scratch.path(ZQ_W("folder")).c_str())),
                ERROR_ALREADY_EXISTS);
    CHECK(fileBytes(source) == "new");
    CHECK(fileBytes(target) == "old");
}

ZQ_TEST(moveReportsWhatIsMissing)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "data"));
    // A missing source gives ERROR_FILE_NOT_FOUND, a missing folder on either side
    // ERROR_PATH_NOT_FOUND, and the source stays where it was.
    CHECK_EQUAL(failureOf(MoveFileW(scratch.path(ZQ_W("missing.txt")).c_str(),
                                    scratch.path(ZQ_W("new.txt")).c_str())),
                ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(failureOf(MoveFileW(scratch.path(ZQ_W("missing\\a.txt")).c_str(),
                                    scratch.path(ZQ_W("new.txt")).c_str())),
                ERROR_PATH_NOT_FOUND);
    CHECK_EQUAL(failureOf(MoveFileW(source.c_str(), scratch.path(ZQ_W("missing\\a.txt")).c_str())),
                ERROR_PATH_NOT_FOUND);
    CHECK(fileBytes(source) == "data");
}

ZQ_TEST(moveRenamesFilesAndFolders)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("before")));
    CHECK(scratch.makeFile(ZQ_W("before\\inside.txt"), "inside"));
    // A folder moves with its contents.
    CHECK(MoveFileW(scratch.path(ZQ_W("before")).c_str(), scratch.path(ZQ_W("after")).c_str()));
    CHECK(!exists(scratch.path(ZQ_W("before"))));
    CHECK(fileBytes(scratch.path(ZQ_W("after\\inside.txt"))) == "inside");

    // A file can leave its folder by a move within the same scratch folder.
    CHECK(MoveFileW(scratch.path(ZQ_W("after\\inside.txt")).c_str(),
                    scratch.path(ZQ_W("outside.txt")).c_str()));
    CHECK(fileBytes(scratch.path(ZQ_W("outside.txt"))) == "inside");
    CHECK(!exists(scratch.path(ZQ_W("after\\inside.txt"))));
}

// Windows spells the name anew; Wine reports success and keeps the old spelling, so what both
// share is a success that leaves the file in place under either spelling.
ZQ_TEST(moveToAnotherCaseOfTheSameNameSucceeds)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("setup.exe"), "program"));
    CHECK(MoveFileW(scratch.path(ZQ_W("setup.exe")).c_str(),
                    scratch.path(ZQ_W("Setup.EXE")).c_str()));
    // Both reads succeed under either spelling because names are matched without regard to case.
    CHECK(fileBytes(scratch.path(ZQ_W("setup.exe"))) == "program");
    CHECK(fileBytes(scratch.path(ZQ_W("SETUP.EXE"))) == "program");
}

ZQ_TEST(createDirectoryNeedsItsParentAndAFreeName)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt")));
    const WideString folder = scratch.path(ZQ_W("made"));
    CHECK(CreateDirectoryW(folder.c_str(), nullptr));
    CHECK(attributesOf(folder) & FILE_ATTRIBUTE_DIRECTORY);
    // A name taken by a folder or a file blocks a new folder with the same ERROR_ALREADY_EXISTS.
    CHECK_EQUAL(failureOf(CreateDirectoryW(folder.c_str(), nullptr)), ERROR_ALREADY_EXISTS);
    CHECK_EQUAL(failureOf(CreateDirectoryW(scratch.path(ZQ_W("file.txt")).c_str(), nullptr)),
                ERROR_ALREADY_EXISTS);
    // A missing parent is not made on the way: the call fails and nothing appears.
    CHECK_EQUAL(failureOf(CreateDirectoryW(scratch.path(ZQ_W("missing\\made")).c_str(), nullptr)),
                ERROR_PATH_NOT_FOUND);
    CHECK(!exists(scratch.path(ZQ_W("missing"))));
}

ZQ_TEST(removeDirectoryTakesOnlyEmptyFolders)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("full")));
    CHECK(scratch.makeFile(ZQ_W("full\\file.txt")));
    CHECK(scratch.makeFolder(ZQ_W("empty")));

    // RemoveDirectoryW refuses a folder with anything in it, and a file with ERROR_DIRECTORY.
    CHECK_EQUAL(failureOf(RemoveDirectoryW(scratch.path(ZQ_W("full")).c_str())),
                ERROR_DIR_NOT_EMPTY);
    CHECK_EQUAL(failureOf(RemoveDirectoryW(scratch.path(ZQ_W("full\\file.txt")).c_str())),
                ERROR_DIRECTORY);
    CHECK_EQUAL(failureOf(RemoveDirectoryW(scratch.path(ZQ_W("missing")).c_str())),
                ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(failureOf(RemoveDirectoryW(scratch.path(ZQ_W("missing\\below")).c_str())),
                ERROR_PATH_NOT_FOUND);
    // Only the empty folder goes; the full one keeps its file.
    CHECK(RemoveDirectoryW(scratch.path(ZQ_W("empty")).c_str()));
    CHECK(!exists(scratch.path(ZQ_W("empty"))));
    CHECK(exists(scratch.path(ZQ_W("full\\file.txt"))));
}

ZQ_TEST(deleteFileRefusesFoldersAndReportsWhatIsMissing)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    // DeleteFileW refuses a folder with ERROR_ACCESS_DENIED, and the folder stays.
    CHECK_EQUAL(failureOf(DeleteFileW(scratch.path(ZQ_W("folder")).c_str())), ERROR_ACCESS_DENIED);
    CHECK(exists(scratch.path(ZQ_W("folder"))));
    CHECK_EQUAL(failureOf(DeleteFileW(scratch.path(ZQ_W("missing.txt")).c_str())),
                ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(failureOf(DeleteFileW(scratch.path(ZQ_W("missing\\a.txt")).c_str())),
                ERROR_PATH_NOT_FOUND);
}

ZQ_TEST(handleWithoutAccessGivesTimesAndSize)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("sized.bin"));
    CHECK(scratch.makeFile(ZQ_W("sized.bin"), std::string(70000, 'x')));

    const HANDLE file =
            CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE && file != nullptr);
    // Handles without data access take no part in sharing: a second one opens beside it.
    CHECK_EQUAL(openFailure(path, 0, 0, OPEN_EXISTING), DWORD(0));
    LARGE_INTEGER size;
    CHECK(GetFileSizeEx(file, &size));
    CHECK_EQUAL(size.QuadPart, 70000LL);
    FILETIME creation;
    FILETIME lastAccess;
    FILETIME lastWrite;
    CHECK(GetFileTime(file, &creation, &lastAccess, &lastWrite));
    // _time64 gives Unix seconds; the window of 600 seconds either side allows for clocks that
    // differ between the test and the file system.
    const long long now = static_cast<long long>(_time64(nullptr));
    CHECK(unixSecondsOf(lastWrite) > now - 600 && unixSecondsOf(lastWrite) < now + 600);
    CHECK(unixSecondsOf(creation) > now - 600 && unixSecondsOf(creation) < now + 600);
    CHECK(CloseHandle(file));
    // Once closed, the handle is refused by CloseHandle and by every other call with
    // ERROR_INVALID_HANDLE.
    CHECK_EQUAL(failureOf(CloseHandle(file)), ERROR_INVALID_HANDLE);
    CHECK_EQUAL(failureOf(GetFileSizeEx(file, &size)), ERROR_INVALID_HANDLE);
}

// What a copy does through handles: data in one write, read back to a count of 0 at the end, the
// times set on the handle that wrote; a handle moves no data it was not opened for.
ZQ_TEST(handlesReadAndWriteTheirData)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("data.bin"));
    const std::string data = "hello, handles";
    const FILETIME written = fileTimeAt(1624359530);
    char buffer[64] = {};
    // 99 is not a count any call here gives, so a count that a call left unset would show.
    DWORD count = 99;

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK(WriteFile(file, data.data(), DWORD(data.size()), &count, nullptr));
    CHECK_EQUAL(count, DWORD(data.size()));
    // A handle opened only for writing cannot read.
    CHECK_EQUAL(failureOf(ReadFile(file, buffer, sizeof buffer, &count, nullptr)),
                ERROR_ACCESS_DENIED);
    // Setting the times on the handle that wrote them makes them stick.
    CHECK(SetFileTime(file, &written, &written, &written));
    CHECK(CloseHandle(file));
    FILETIME lastWrite;
    CHECK(writeTimeOf(path, nullptr, &lastWrite));
    CHECK_EQUAL(unixSecondsOf(lastWrite), 1624359530LL);

    file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    CHECK(std::string(buffer, count) == data);
    // Reset so that the 0 below proves ReadFile itself reported the end of the file.
    count = 99;
    CHECK(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    CHECK_EQUAL(count, DWORD(0));
    // A handle opened only for reading cannot write, and a closed one cannot read.
    CHECK_EQUAL(failureOf(WriteFile(file, data.data(), DWORD(data.size()), &count, nullptr)),
                ERROR_ACCESS_DENIED);
    CHECK(CloseHandle(file));
    CHECK_EQUAL(failureOf(ReadFile(file, buffer, sizeof buffer, &count, nullptr)),
                ERROR_INVALID_HANDLE);
}

// A written file is stored before its handle closes only through a flush, which Windows allows
// only to a handle that may write.
ZQ_TEST(flushNeedsAHandleThatMayWrite)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("flushed.bin"));
    const std::string data = "stored";
    DWORD count = 0;

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK(WriteFile(file, data.data(), DWORD(data.size()), &count, nullptr));
    // The handle opened with GENERIC_WRITE may flush.
    CHECK(FlushFileBuffers(file));
    CHECK(CloseHandle(file));

    file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    // The handle opened only for reading is refused, and after closing the call fails as on any
    // closed handle.
    CHECK_EQUAL(failureOf(FlushFileBuffers(file)), ERROR_ACCESS_DENIED);
    CHECK(CloseHandle(file));
    CHECK_EQUAL(failureOf(FlushFileBuffers(file)), ERROR_INVALID_HANDLE);
}

namespace {

long long sizeThrough(HANDLE file)
{
    LARGE_INTEGER size;
    size.QuadPart = -1;
    // -1 when GetFileSizeEx fails, so it never matches a real size in the checks.
    return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

} // namespace

// A handle's size and times follow its own writes, and another handle's where it shares writing,
// whatever it was asked before.
ZQ_TEST(sizeFollowsEveryWriteTheHandleAllows)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("growing.bin"));
    CHECK(scratch.makeFile(ZQ_W("growing.bin"), "12345"));
    DWORD count = 0;
    FILETIME lastWrite;

    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK(GetFileTime(file, nullptr, nullptr, &lastWrite));
    CHECK_EQUAL(sizeThrough(file), 5LL);
    // The handle starts at position 0: 8 bytes over "12345" overwrite all 5 and add 3, so the size
    // becomes 8; "ij" then goes on at 8, giving 10.
    CHECK(WriteFile(file, "abcdefgh", 8, &count, nullptr));
    CHECK_EQUAL(sizeThrough(file), 8LL);
    CHECK(WriteFile(file, "ij", 2, &count, nullptr));
    // The time read after the writes does not stop a later SetFileTime from taking effect.
    CHECK(GetFileTime(file, nullptr, nullptr, &lastWrite));
    CHECK_EQUAL(sizeThrough(file), 10LL);
    const FILETIME written = fileTimeAt(1624359530);
    // Only the write time is given; the null creation and access times stay as they were.
    CHECK(SetFileTime(file, nullptr, nullptr, &written));
    CHECK(GetFileTime(file, nullptr, nullptr, &lastWrite));
    CHECK_EQUAL(unixSecondsOf(lastWrite), 1624359530LL);
    CHECK(CloseHandle(file));

    const DWORD everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    file = CreateFileW(path.c_str(), GENERIC_READ, everything, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    // The size read through this handle before another writes does not stay fixed.
    CHECK(GetFileTime(file, nullptr, nullptr, &lastWrite));
    CHECK_EQUAL(sizeThrough(file), 10LL);
    const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, everything, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(writer != INVALID_HANDLE_VALUE);
    // The writer starts at position 0: 13 bytes over 10 make the file 13 long, and the reading
    // handle sees it.
    CHECK(WriteFile(writer, "0123456789abc", 13, &count, nullptr));
    CHECK(CloseHandle(writer));
    CHECK_EQUAL(sizeThrough(file), 13LL);
    CHECK(CloseHandle(file));
}

ZQ_TEST(fileTimesRoundTripToTheSecond)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("timed.txt"));
    CHECK(scratch.makeFile(ZQ_W("timed.txt"), "x"));
    const long long written = 1624359530; // 2021-06-22 10:58:50 UTC
    const long long accessed = 1600000000;
    const FILETIME writeTime = fileTimeAt(written);
    const FILETIME accessTime = fileTimeAt(accessed);
    // The access and write times are set apart, so each is checked on its own.
    CHECK(setTimes(path, &accessTime, &writeTime));

    FILETIME lastAccess;
    FILETIME lastWrite;
    CHECK(writeTimeOf(path, &lastAccess, &lastWrite));
    CHECK_EQUAL(unixSecondsOf(lastWrite), written);
    CHECK_EQUAL(unixSecondsOf(lastAccess), accessed);

    // A null time is left as it was.
    const FILETIME laterWrite = fileTimeAt(written + 3600);
    CHECK(setTimes(path, nullptr, &laterWrite));
    CHECK(writeTimeOf(path, &lastAccess, &lastWrite));
    CHECK_EQUAL(unixSecondsOf(lastWrite), written + 3600);
    CHECK_EQUAL(unixSecondsOf(lastAccess), accessed);
}

ZQ_TEST(createFileFollowsItsDisposition)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("existing.txt"));
    CHECK(scratch.makeFile(ZQ_W("existing.txt"), "12345"));

    // CREATE_NEW refuses an existing file with ERROR_FILE_EXISTS.
    CHECK_EQUAL(openFailure(path, GENERIC_WRITE, 0, CREATE_NEW), ERROR_FILE_EXISTS);
    CHECK_EQUAL(openFailure(scratch.path(ZQ_W("missing.txt")), 0, 0, OPEN_EXISTING),
                ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(openFailure(scratch.path(ZQ_W("missing\\a.txt")), 0, 0, OPEN_EXISTING),
                ERROR_PATH_NOT_FOUND);
    // A disposition of 0 is not valid and fails before anything is opened.
    CHECK_EQUAL(openFailure(path, 0, 0, 0), ERROR_INVALID_PARAMETER);
    CHECK(!exists(scratch.path(ZQ_W("missing.txt"))));

    // OPEN_ALWAYS on an existing file succeeds yet sets ERROR_ALREADY_EXISTS, and leaves its 5
    // bytes.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK_EQUAL(GetLastError(), ERROR_ALREADY_EXISTS);
    CHECK(CloseHandle(file));
    CHECK_EQUAL(sizeOf(path), 5LL);

    const WideString fresh = scratch.path(ZQ_W("fresh.txt"));
    // OPEN_ALWAYS on a new name makes the file and sets the last error to 0.
    file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), DWORD(0));
    CHECK(CloseHandle(file));
    CHECK_EQUAL(sizeOf(fresh), 0LL);

    // CREATE_ALWAYS on an existing file also reports ERROR_ALREADY_EXISTS and empties it.
    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK_EQUAL(GetLastError(), ERROR_ALREADY_EXISTS);
    CHECK(CloseHandle(file));
    CHECK_EQUAL(sizeOf(path), 0LL);

    CHECK(writeBytes(path, "12345"));
    // TRUNCATE_EXISTING needs write access and empties the existing 5 bytes.
    CHECK_EQUAL(openFailure(path, GENERIC_WRITE, 0, TRUNCATE_EXISTING), DWORD(0));
    CHECK_EQUAL(sizeOf(path), 0LL);
}

ZQ_TEST(foldersOpenOnlyWithBackupSemantics)
{
    ScratchFolder scratch;
    const WideString folder = scratch.path(ZQ_W("folder"));
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    // A folder without FILE_FLAG_BACKUP_SEMANTICS is refused with ERROR_ACCESS_DENIED even at zero
    // access.
    CHECK_EQUAL(openFailure(folder, 0, FILE_SHARE_READ, OPEN_EXISTING), ERROR_ACCESS_DENIED);
    const HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    CHECK(handle != INVALID_HANDLE_VALUE);
    FILETIME lastWrite;
    CHECK(GetFileTime(handle, nullptr, nullptr, &lastWrite));
    CHECK(CloseHandle(handle));
}

namespace {

// Volume serial number and file index of what the path opens to, or all ones when it does not.
unsigned long long identityOf(const WideString &path, DWORD *volume)
{
    *volume = 0xFFFFFFFFu;
    // Backup semantics let the same call open folders as well as files; all sharing keeps it from
    // clashing with other handles.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ~0ULL;
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known)
        return ~0ULL;
    *volume = information.dwVolumeSerialNumber;
    // The two index halves join into one number: a high part of 1 and a low part of 2 give
    // 0x100000002.
    return (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
           information.nFileIndexLow;
}

} // namespace

// Two names of one folder or file lead to one volume and index; another folder has its own.
ZQ_TEST(fileInformationTellsWhatAPathLeadsTo)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    CHECK(scratch.makeFolder(ZQ_W("other")));
    CHECK(scratch.makeFile(ZQ_W("folder\\file.txt"), "x"));
    DWORD volume = 0;
    const unsigned long long folder = identityOf(scratch.path(ZQ_W("folder")), &volume);
    CHECK(folder != ~0ULL);
    DWORD otherVolume = 0;
    // ".." and another case lead back to the same folder, on the same volume.
    CHECK_EQUAL(identityOf(scratch.path(ZQ_W("other\\..\\FOLDER")), &otherVolume), folder);
    CHECK_EQUAL(otherVolume, volume);
    // A different folder gets a different index on the same volume.
    CHECK(identityOf(scratch.path(ZQ_W("other")), &otherVolume) != folder);
    CHECK_EQUAL(otherVolume, volume);
    const unsigned long long file = identityOf(scratch.path(ZQ_W("folder\\file.txt")), &volume);
    CHECK(file != ~0ULL && file != folder);
    // A file's name in other cases leads to the same index.
    CHECK_EQUAL(identityOf(scratch.path(ZQ_W("Folder\\File.TXT")), &otherVolume), file);
}

ZQ_TEST(textModeWritesAndReadsCarriageReturns)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("lines.txt"));
    // Text mode writes each '\n' as "\r\n"; "a" appends in text mode as well, "wt" behaves as "w",
    // and only "wb" writes the bytes unchanged.
    CHECK(writeBytes(path, "one\ntwo\n", ZQ_W("w")));
    CHECK(fileBytes(path) == "one\r\ntwo\r\n");
    CHECK(writeBytes(path, "three\n", ZQ_W("a")));
    CHECK(fileBytes(path) == "one\r\ntwo\r\nthree\r\n");
    CHECK(writeBytes(path, "one\ntwo\n", ZQ_W("wt")));
    CHECK(fileBytes(path) == "one\r\ntwo\r\n");
    CHECK(writeBytes(path, "one\ntwo\n", ZQ_W("wb")));
    CHECK(fileBytes(path) == "one\ntwo\n");

    // A '\r' stays unless a '\n' follows it; Ctrl-Z ends the text.
    CHECK(writeBytes(path, std::string("a\r\nb\r\r\nc\rd\x1A"
                                       "after")));
    // Read in text mode: "a\r\n" becomes "a\n", in "b\r\r\n" only the last pair becomes '\n',
    // "c\rd" is kept, and "after" is never read.
    FILE *stream = nullptr;
    CHECK_EQUAL(_wfopen_s(&stream, path.c_str(), ZQ_W("r")), 0);
    char text[64];
    const size_t count = stream ? fread(text, 1, sizeof text, stream) : 0;
    CHECK(std::string(text, count) == "a\nb\r\nc\rd");
    if (stream)
        fclose(stream);
}

ZQ_TEST(textModeReadsLongFilesWhole)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("long.txt"));
    std::string lines;
    // Each line gains one '\r' on disk, so the file is 50000 bytes longer than the text.
    for (int i = 0; i < 50000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    CHECK(writeBytes(path, lines, ZQ_W("w")));
    CHECK_EQUAL(fileBytes(path).size(), lines.size() + 50000);

    FILE *stream = nullptr;
    CHECK_EQUAL(_wfopen_s(&stream, path.c_str(), ZQ_W("rt")), 0);
    std::string read;
    char block[1000];
    size_t count = 0;
    // Blocks of 1000 bytes take many reads that end at arbitrary points of the text; joined, they
    // must still give back every line unchanged.
    while (stream && (count = fread(block, 1, sizeof block, stream)) > 0)
        read.append(block, count);
    CHECK(read == lines);
    if (stream)
        fclose(stream);
}

ZQ_TEST(streamOpenReportsTheRunTimeLibrarysErrors)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    // Each failure gives both an errno value from _wfopen_s and the Win32 last error behind it.
    StreamOpen open = tryOpen(scratch.path(ZQ_W("missing.txt")), ZQ_W("rb"));
    CHECK_EQUAL(open.result, ENOENT);
    CHECK_EQUAL(open.lastError, ERROR_FILE_NOT_FOUND);
    open = tryOpen(scratch.path(ZQ_W("missing\\a.txt")), ZQ_W("wb"));
    CHECK_EQUAL(open.result, ENOENT);
    CHECK_EQUAL(open.lastError, ERROR_PATH_NOT_FOUND);
    // A folder cannot be opened as a stream: EACCES with ERROR_ACCESS_DENIED.
    open = tryOpen(scratch.path(ZQ_W("folder")), ZQ_W("rb"));
    CHECK_EQUAL(open.result, EACCES);
    CHECK_EQUAL(open.lastError, ERROR_ACCESS_DENIED);
    // The failed "rb" open did not make the file.
    CHECK(!exists(scratch.path(ZQ_W("missing.txt"))));
}

ZQ_TEST(fileHeldWithoutSharingIsNeitherWrittenNorDeletedNorRenamed)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("held.txt"));
    CHECK(scratch.makeFile(ZQ_W("held.txt"), "held"));
    // The holder shares reading alone, so any later open that wants to write, delete or rename is
    // refused.
    const HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);

    const DWORD allSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // All sharing asked by the second opener does not help, since the holder does not share
    // writing.
    CHECK_EQUAL(openFailure(path, GENERIC_WRITE, allSharing, OPEN_EXISTING),
                ERROR_SHARING_VIOLATION);
    StreamOpen open = tryOpen(path, ZQ_W("wb"));
    CHECK_EQUAL(open.result, EACCES);
    CHECK_EQUAL(open.lastError, ERROR_SHARING_VIOLATION);
    open = tryOpen(path, ZQ_W("ab"));
    CHECK_EQUAL(open.result, EACCES);
    CHECK_EQUAL(open.lastError, ERROR_SHARING_VIOLATION);
    // Reading is shared by the holder, so a read stream opens.
    CHECK_EQUAL(tryOpen(path, ZQ_W("rb")).result, 0);
    // With no deletion shared, deleting and renaming fail as sharing violations, and the data
    // stays.
    CHECK_EQUAL(failureOf(DeleteFileW(path.c_str())), ERROR_SHARING_VIOLATION);
    CHECK_EQUAL(failureOf(MoveFileW(path.c_str(), scratch.path(ZQ_W("moved.txt")).c_str())),
                ERROR_SHARING_VIOLATION);
    CHECK(fileBytes(path) == "held");

    CHECK(CloseHandle(holder));
    CHECK(DeleteFileW(path.c_str()));
}

ZQ_TEST(holdSharingWritesStillKeepsDeletionAndRenaming)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("held.txt"));
    CHECK(scratch.makeFile(ZQ_W("held.txt"), "held"));
    const HANDLE holder =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    // Writing is now shared, so another opener may replace the data.
    CHECK(writeBytes(path, "written"));
    // Without FILE_SHARE_DELETE, deletion and renaming stay refused.
    CHECK_EQUAL(failureOf(DeleteFileW(path.c_str())), ERROR_SHARING_VIOLATION);
    CHECK_EQUAL(failureOf(MoveFileW(path.c_str(), scratch.path(ZQ_W("moved.txt")).c_str())),
                ERROR_SHARING_VIOLATION);
    CHECK(CloseHandle(holder));
    CHECK(fileBytes(path) == "written");
}

ZQ_TEST(attributeOnlyHandlesHoldNothing)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("free.txt"));
    const WideString moved = scratch.path(ZQ_W("moved.txt"));
    CHECK(scratch.makeFile(ZQ_W("free.txt"), "free"));
    // No data access with no sharing, and attribute writing alone: neither handle takes part in
    // sharing.
    const HANDLE bare =
            CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE times =
            CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
    CHECK(bare != INVALID_HANDLE_VALUE && times != INVALID_HANDLE_VALUE);
    // Both the write and the rename succeed while both handles are open.
    CHECK(writeBytes(path, "written"));
    CHECK(MoveFileW(path.c_str(), moved.c_str()));
    CHECK(CloseHandle(bare));
    CHECK(CloseHandle(times));
    CHECK(fileBytes(moved) == "written");
    CHECK(DeleteFileW(moved.c_str()));
}

// A folder listed through a handle that shares no deletion is held as a file is: it can be neither
// renamed nor removed, and so not replaced by a link, while the files in it stay free.
ZQ_TEST(folderHeldWithoutSharingDeletionIsNeitherRenamedNorRemoved)
{
    ScratchFolder scratch;
    const WideString folder = scratch.path(ZQ_W("held"));
    const WideString moved = scratch.path(ZQ_W("moved"));
    CHECK(scratch.makeFolder(ZQ_W("held")));
    CHECK(scratch.makeFile(ZQ_W("held\\inside.txt"), "inside"));
    // Listing access with reading and writing shared, but not deletion.
    const HANDLE holder = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      entryItself, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);

    // The held folder itself cannot be renamed.
    CHECK_EQUAL(failureOf(MoveFileW(folder.c_str(), moved.c_str())), ERROR_SHARING_VIOLATION);
    // The files inside can still be made, renamed and deleted.
    CHECK(scratch.makeFile(ZQ_W("held\\new.txt"), "new"));
    CHECK(MoveFileW(scratch.path(ZQ_W("held\\new.txt")).c_str(),
                    scratch.path(ZQ_W("held\\renamed.txt")).c_str()));
    CHECK(DeleteFileW(scratch.path(ZQ_W("held\\renamed.txt")).c_str()));
    CHECK(DeleteFileW(scratch.path(ZQ_W("held\\inside.txt")).c_str()));
    // Even emptied, the folder is not removed while the holder is open.
    CHECK_EQUAL(failureOf(RemoveDirectoryW(folder.c_str())), ERROR_SHARING_VIOLATION);
    CHECK(exists(folder) && !exists(moved));

    CHECK(CloseHandle(holder));
    // Once the holder is closed, both rename and removal succeed.
    CHECK(MoveFileW(folder.c_str(), moved.c_str()));
    CHECK(RemoveDirectoryW(moved.c_str()));
}

// Sharing deletion, or asking for the attributes alone, holds nothing.
ZQ_TEST(folderHandleSharingDeletionLetsItGo)
{
    ScratchFolder scratch;
    const WideString folder = scratch.path(ZQ_W("shared"));
    const WideString moved = scratch.path(ZQ_W("moved"));
    CHECK(scratch.makeFolder(ZQ_W("shared")));
    // One handle lists with every kind of sharing; the other reads attributes alone while sharing
    // only reading.
    const HANDLE sharing = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, entryItself, nullptr);
    const HANDLE attributesOnly = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                              nullptr, OPEN_EXISTING, entryItself, nullptr);
    CHECK(sharing != INVALID_HANDLE_VALUE && attributesOnly != INVALID_HANDLE_VALUE);
    // Neither handle keeps the folder from moving.
    CHECK(MoveFileW(folder.c_str(), moved.c_str()));
    CHECK(CloseHandle(sharing));
    CHECK(CloseHandle(attributesOnly));
    CHECK(RemoveDirectoryW(moved.c_str()));
}

// The run-time library opens with sharing that never includes deletion (Windows shares reading at
// most, Wine reading and writing): what both refuse is deleting or renaming the open file.
ZQ_TEST(openStreamKeepsItsFileFromDeletionAndRenaming)
{
    ScratchFolder scratch;
    const WideString path = scratch.path(ZQ_W("open.txt"));
    CHECK(scratch.makeFile(ZQ_W("open.txt"), "open"));
    // The same checks run for a read stream and for an append stream, each closed before the next.
    for (const WCHAR *mode : { ZQ_W("rb"), ZQ_W("ab") }) {
        FILE *stream = nullptr;
        CHECK_EQUAL(_wfopen_s(&stream, path.c_str(), mode), 0);
        CHECK_EQUAL(failureOf(DeleteFileW(path.c_str())), ERROR_SHARING_VIOLATION);
        CHECK_EQUAL(failureOf(MoveFileW(path.c_str(), scratch.path(ZQ_W("moved.txt")).c_str())),
                    ERROR_SHARING_VIOLATION);
        if (stream)
            fclose(stream);
    }
    // With every stream closed, the file can be deleted.
    CHECK(DeleteFileW(path.c_str()));
}

// A running program's file can be renamed out of the way, but neither deleted (Windows and Wine
// say ERROR_ACCESS_DENIED, the image being mapped) nor opened for writing (a sharing violation).
ZQ_TEST(runningProgramIsRenamedButNeitherDeletedNorWritten)
{
    ScratchFolder scratch;
    const WideString client = clientProgram();
    CHECK(!client.empty());
    const WideString running = scratch.path(ZQ_W("zqClient.exe"));
    const WideString renamed = scratch.path(ZQ_W("zqClient.exe.upd0622_105850417"));
    // TRUE makes the copy fail rather than overwrite an existing file.
    CHECK(CopyFileW(client.c_str(), running.c_str(), TRUE));

    // The constructor returns once the client reports that it holds its file, or after the wait
    // runs out.
    RunningProgram program(running);
    CHECK(program.isHolding());
    CHECK_EQUAL(failureOf(DeleteFileW(running.c_str())), ERROR_ACCESS_DENIED);
    // Writing is refused even with reading and writing shared.
    CHECK_EQUAL(
            openFailure(running, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            ERROR_SHARING_VIOLATION);
    const StreamOpen open = tryOpen(running, ZQ_W("wb"));
    CHECK_EQUAL(open.result, EACCES);
    CHECK_EQUAL(open.lastError, ERROR_SHARING_VIOLATION);
    // The rename succeeds while the program runs, and the file under its new name still cannot be
    // deleted.
    CHECK(MoveFileW(running.c_str(), renamed.c_str()));
    CHECK_EQUAL(failureOf(DeleteFileW(renamed.c_str())), ERROR_ACCESS_DENIED);
    CHECK(exists(renamed));

    // Only after the client has ended does the deletion succeed.
    program.stop();
    CHECK(DeleteFileW(renamed.c_str()));
}

// Wine keeps a stream as a file of its own beside the file, which a listing shows and which has
// attributes of its own; what it shares with Windows is the stream's life seen through its name.
ZQ_TEST(zoneIdentifierStreamComesAndGoesWithoutTouchingTheFile)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("setup.exe"));
    // A name after ':' names a stream of the file rather than a file of its own.
    const WideString mark = file + ZQ_W(":Zone.Identifier");
    const std::string zone = "[ZoneTransfer]\r\nZoneId=3\r\n";
    CHECK(scratch.makeFile(ZQ_W("setup.exe"), "program"));

    // Before anything is written, the stream reads as missing.
    CHECK_EQUAL(attributesOf(mark), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Writing makes the stream; the file's own bytes stay as they were.
    CHECK(writeBytes(mark, zone));
    CHECK(attributesOf(mark) != INVALID_FILE_ATTRIBUTES);
    CHECK(fileBytes(mark) == zone);
    CHECK(fileBytes(file) == "program");

    CHECK(DeleteFileW(mark.c_str()));
    CHECK_EQUAL(attributesOf(mark), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Deleting the stream a second time, or on a file that does not exist, gives
    // ERROR_FILE_NOT_FOUND.
    CHECK_EQUAL(failureOf(DeleteFileW(mark.c_str())), ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(failureOf(DeleteFileW(scratch.path(ZQ_W("missing.exe:Zone.Identifier")).c_str())),
                ERROR_FILE_NOT_FOUND);
    CHECK(fileBytes(file) == "program");
}

ZQ_TEST(copyFileKeepsDataAndTimeAndRespectsTheTarget)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.bin"));
    const WideString target = scratch.path(ZQ_W("target.bin"));
    std::string data;
    // Each byte is i * 7 cut to 8 bits, so the bytes vary: i = 37 gives 259, stored as 3.
    for (int i = 0; i < 3000000; ++i)
        data.push_back(static_cast<char>(i * 7));
    CHECK(writeBytes(source, data));
    const FILETIME written = fileTimeAt(1624359530);
    // Only the write time is set; the copy must carry it over.
    CHECK(setTimes(source, nullptr, &written));

    CHECK(CopyFileW(source.c_str(), target.c_str(), TRUE));
    CHECK(fileBytes(target) == data);
    FILETIME lastWrite;
    CHECK(writeTimeOf(target, nullptr, &lastWrite));
    CHECK_EQUAL(unixSecondsOf(lastWrite), 1624359530LL);

    // With failIfExists TRUE an existing target is refused and kept; with FALSE it is overwritten.
    CHECK_EQUAL(failureOf(CopyFileW(source.c_str(), target.c_str(), TRUE)), ERROR_FILE_EXISTS);
    CHECK(writeBytes(target, "other"));
    CHECK(CopyFileW(source.c_str(), target.c_str(), FALSE));
    CHECK(fileBytes(target) == data);
    // A missing source fails with ERROR_FILE_NOT_FOUND.
    CHECK_EQUAL(
            failureOf(CopyFileW(scratch.path(ZQ_W("missing.bin")).c_str(), target.c_str(), FALSE)),
            ERROR_FILE_NOT_FOUND);
}

ZQ_TEST(tempPathIsAFolderEndingInASeparator)
{
    WCHAR buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // The length counts no terminating zero, and must fit MAX_PATH.
    CHECK(length > 1 && length <= MAX_PATH);
    // The path ends in '\' and is followed by its terminating zero.
    CHECK(buffer[length - 1] == WCHAR('\\') && buffer[length] == 0);
    CHECK(attributesOf(WideString(buffer, length)) & FILE_ATTRIBUTE_DIRECTORY);
    WCHAR small[2] = { WCHAR('#'), WCHAR('#') };
    // A buffer too small gets nothing and the answer is the size needed, counting the terminating
    // zero: length + 1.
    CHECK_EQUAL(GetTempPathW(2, small), length + 1);
}
