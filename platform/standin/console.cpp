/*
 * Provides console, handle and stream calls for a POSIX host in the Windows manner. Standard
 * streams get small fixed handles made from their descriptors, and every other handle is resolved
 * in the handle table through openFileDescriptor. statusOfHandle joins the two kinds, so
 * GetFileInformationByHandle and GetFileType both work through fstat on either. File data is
 * translated field by field into Windows form: times become FILETIME ticks and mode bits become
 * attributes. AttachConsole keeps one process-wide flag, and freopen_s turns device names and
 * Windows paths into host names before calling freopen.
 */
#include "console.h"
#include "errors.h"
#include "fileStatus.h"
#include "platform/hostPath.h"
#include "text.h"

#include <atomic>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set by the first successful AttachConsole; nothing in this file clears it, so every later call
// fails with ERROR_ACCESS_DENIED.
std::atomic<bool> consoleAttached{false};

// A standard stream's handle is its descriptor plus one, so that none is null (no handle) or
// INVALID_HANDLE_VALUE.
HANDLE handleFromDescriptor(int fd)
{
    // Descriptors 0, 1 and 2 become the handle values 1, 2 and 3.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd + 1));
}

int descriptorFromHandle(HANDLE handle)
{
    const intptr_t value = reinterpret_cast<intptr_t>(handle);
    // Only the values 1 to 3 are standard streams; any other value, null and INVALID_HANDLE_VALUE
    // included, gives -1, and the caller then looks the handle up in the handle table.
    return (value >= 1 && value <= 3) ? static_cast<int>(value - 1) : -1;
}

int descriptorForStdHandle(DWORD stdHandle)
{
    // STD_INPUT_HANDLE, STD_OUTPUT_HANDLE and STD_ERROR_HANDLE map to descriptors 0, 1 and 2; any
    // other selector gives -1, which GetStdHandle reports as ERROR_INVALID_HANDLE.
    switch (stdHandle) {
    case STD_INPUT_HANDLE:
        return STDIN_FILENO;
    case STD_OUTPUT_HANDLE:
        return STDOUT_FILENO;
    case STD_ERROR_HANDLE:
        return STDERR_FILENO;
    default:
        return -1;
    }
}

// Windows counts time in 100 ns steps from 1601-01-01; the host counts from 1970-01-01.
FILETIME fileTimeFrom(const timespec &time)
{
    constexpr int64_t secondsFrom1601To1970 = 11644473600LL;
    // Example: tv_sec 0 gives 11644473600 * 10000000 = 116444736000000000 ticks, high word
    // 0x019DB1DE and low word 0xD53E8000; nanoseconds are cut to whole 100 ns ticks, so 150 ns
    // adds 1.
    const int64_t ticks = (static_cast<int64_t>(time.tv_sec) + secondsFrom1601To1970) * 10000000LL
                          + time.tv_nsec / 100;
    // A time before 1601 would give negative ticks; it is clamped to 0 so that it does not wrap to
    // a huge unsigned value.
    const auto value = static_cast<uint64_t>(ticks < 0 ? 0 : ticks);
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return result;
}

// The host keeps a birth time only where the file system does; the last change stands in.
timespec creationTime(int fd, const struct stat &status)
{
    struct statx extended;
    // An empty path with AT_EMPTY_PATH asks about fd itself; the birth time is used only when
    // stx_mask says the file system filled it in.
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &extended) == 0
        && (extended.stx_mask & STATX_BTIME)) {
        timespec birth;
        birth.tv_sec = static_cast<time_t>(extended.stx_btime.tv_sec);
        birth.tv_nsec = static_cast<long>(extended.stx_btime.tv_nsec);
        return birth;
    }
    return status.st_mtim;
}

DWORD attributesFor(const struct stat &status)
{
    DWORD attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes = FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(status.st_mode))
        attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Read-only only when no write bit is set at all, for owner, group or others: a regular file
    // of mode 0444 gives ARCHIVE | READONLY.
    if (!(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // No bit set, as for a writable character device, gives FILE_ATTRIBUTE_NORMAL.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

void fillInformation(int fd, const struct stat &status, LPBY_HANDLE_FILE_INFORMATION information)
{
    // Size and inode number are split into 32-bit halves: a 5 GiB file (0x140000000 bytes) gives
    // nFileSizeHigh 1 and nFileSizeLow 0x40000000.
    const auto size = static_cast<uint64_t>(status.st_size);
    const auto index = static_cast<uint64_t>(status.st_ino);
    information->dwFileAttributes = attributesFor(status);
    information->ftCreationTime = fileTimeFrom(creationTime(fd, status));
    information->ftLastAccessTime = fileTimeFrom(status.st_atim);
    information->ftLastWriteTime = fileTimeFrom(status.st_mtim);
    // Only the low 32 bits of the device number are kept.
    information->dwVolumeSerialNumber = static_cast<DWORD>(status.st_dev);
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    information->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
    information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    information->nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFFu);
}

// Windows device names open the device wherever they appear as the whole name.
const char *deviceHostPath(const char *fileName)
{
    const std::string name = fileName;
    // The whole name is compared with case ignored: "con" or "Nul" match, while ".\NUL" or
    // "C:\CON" go through the path mapping instead.
    if (ZqStandin::asciiEqualNoCase(name, "CONOUT$") || ZqStandin::asciiEqualNoCase(name, "CONIN$")
        || ZqStandin::asciiEqualNoCase(name, "CON"))
        return "/dev/tty";
    if (ZqStandin::asciiEqualNoCase(name, "NUL"))
        return "/dev/null";
    return nullptr;
}

// The run-time library takes modes the host's does not know ("t", "N", "ccs=..."); only the
// access letter, '+' and 'b' mean anything to the host.
bool hostMode(const char *mode, std::string *result)
{
    // Examples: "rt, ccs=UTF-8" gives "r" because the loop stops at ','; "w+bN" gives "w+b";
    // "r+b+" gives "r+b" because each letter is kept once. A mode that does not start with r, w or
    // a fails, and freopen_s turns that into EINVAL.
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return false;
    *result = mode[0];
    for (const char *c = mode + 1; *c && *c != ','; ++c) {
        if ((*c == '+' || *c == 'b') && result->find(*c) == std::string::npos)
            *result += *c;
    }
    return true;
}

errno_t errnoFromWin32(DWORD error)
{
    // zqHostPathNarrow fails with 53, 3 or 87: 87 becomes EINVAL, while 53, 3 and any code not
    // listed become ENOENT.
    switch (error) {
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    default:
        return ENOENT;
    }
}

// The host's look at what stands behind a standard stream's handle or one of the handle table's:
// its descriptor, or -1 with the last error set.
int statusOfHandle(const char *call, HANDLE handle, struct stat *status,
                   bool readsAttributes = false)
{
    // Standard-stream handles skip the table. Other handles are resolved there, with
    // readsAttributes passed along; only GetFileInformationByHandle passes true.
    int fd = descriptorFromHandle(handle);
    if (fd < 0) {
        fd = ZqStandin::openFileDescriptor(call, handle, readsAttributes);
        if (fd < 0)
            return -1;
    }
    // A descriptor that fstat rejects, such as a closed standard stream, is reported as
    // ERROR_INVALID_HANDLE.
    if (fstat(fd, status) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return fd;
}

} // namespace

BOOL AttachConsole(DWORD processId)
{
    // Checked first, so a second call fails with ERROR_ACCESS_DENIED before the other checks run.
    if (consoleAttached.load()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (processId != ATTACH_PARENT_PROCESS) {
        // No other process's console can be reached from here: as for a process that is gone.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Either stream on a terminal is enough; with both redirected to files or pipes, the call
    // fails.
    if (!isatty(STDOUT_FILENO) && !isatty(STDERR_FILENO)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool expected = false;
    // The compare-exchange makes the setting atomic: when two threads both pass the first check,
    // only one turns false into true, and the other fails as if the console were already attached.
    if (!consoleAttached.compare_exchange_strong(expected, true)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

HANDLE GetStdHandle(DWORD stdHandle)
{
    const int fd = descriptorForStdHandle(stdHandle);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    // F_GETFD fails on a descriptor that is not open, so a closed stream gives null and leaves the
    // last error as it was.
    if (fcntl(fd, F_GETFD) == -1)
        return nullptr;
    return handleFromDescriptor(fd);
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    struct stat status;
    // The handle is checked before the information pointer, so a bad handle reports its own error
    // even when information is null.
    const int fd = statusOfHandle("GetFileInformationByHandle", file, &status, true);
    if (fd < 0)
        return FALSE;
    // Terminals, pipes, sockets and other character devices fail here with ERROR_INVALID_FUNCTION.
    if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode) && !S_ISDIR(status.st_mode)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (!information) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    fillInformation(fd, status, information);
    return TRUE;
}

DWORD GetFileType(HANDLE file)
{
    struct stat status;
    if (statusOfHandle("GetFileType", file, &status) < 0)
        return FILE_TYPE_UNKNOWN;
    // Pipes and sockets are tested first, then character devices; everything else, regular files,
    // folders and block devices, counts as disk.
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return FILE_TYPE_PIPE;
    if (S_ISCHR(status.st_mode))
        return FILE_TYPE_CHAR;
    return FILE_TYPE_DISK;
}

BOOL CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES, DWORD)
{
    // Checked before pipe2, so a failing call creates no descriptors.
    if (!readPipe || !writePipe) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int ends[2];
    // O_CLOEXEC keeps both ends out of programs the process later executes; on failure errno is
    // mapped, e.g. EMFILE to ERROR_TOO_MANY_OPEN_FILES.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        SetLastError(zqWin32ErrorFromErrno(errno));
        return FALSE;
    }
    *readPipe = ZqStandin::addPipeEnd(ends[0], false);
    *writePipe = ZqStandin::addPipeEnd(ends[1], true);
    return TRUE;
}

errno_t freopen_s(FILE **stream, const char *fileName, const char *mode, FILE *oldStream)
{
    // Only this check comes before *stream is written.
    if (!stream)
        return EINVAL;
    *stream = nullptr;
    // *stream is already null here, so every later failure leaves it null.
    std::string modeText;
    if (!fileName || !oldStream || !hostMode(mode, &modeText))
        return EINVAL;
    std::string hostName;
    // Device names skip the path mapping entirely.
    if (const char *device = deviceHostPath(fileName)) {
        hostName = device;
    } else {
        // The name goes from the ANSI code page to UTF-16, then through the Windows-to-host
        // mapping into the host's UTF-8 name.
        const std::u16string windowsName = ZqStandin::utf16FromAnsi(fileName);
        DWORD error = ERROR_SUCCESS;
        hostName = zqHostPathNarrow(windowsName.c_str(), &error);
        // An empty result means the name did not map; returning before freopen leaves oldStream
        // open.
        if (hostName.empty())
            return errnoFromWin32(error);
    }
    // From here on, a failed freopen closes oldStream and its errno is returned.
    FILE *reopened = freopen(hostName.c_str(), modeText.c_str(), oldStream);
    if (!reopened)
        return errno;
    *stream = reopened;
    return 0;
}
