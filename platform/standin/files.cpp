#include "files.h"
#include "errors.h"
#include "faults.h"
#include "fileStatus.h"
#include "handleTable.h"
#include "hostPathInternals.h"
#include "platform/hostPath.h"
#include "renameByHandle.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::string parentOf(const std::string &hostPath)
{
    const size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

} // namespace

namespace ZqStandin {

namespace {

DWORD attributesFromMode(mode_t mode)
{
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes = FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(mode))
        attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!(mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool leadsToFolder(int folder, const char *path)
{
    struct stat status;
    return fstatat(folder, path, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

DWORD linkAttributes(int folder, const char *path)
{
    return FILE_ATTRIBUTE_REPARSE_POINT |
           (leadsToFolder(folder, path) ? FILE_ATTRIBUTE_DIRECTORY : 0);
}

FILETIME fileTimeFrom(const statx_timestamp &time)
{
    return fileTimeFromHost(time.tv_sec, time.tv_nsec);
}

} // namespace

FILETIME fileTimeFromHost(int64_t seconds, uint32_t nanoseconds)
{
    constexpr int64_t secondsFrom1601To1970 = 11644473600LL;
    const int64_t ticks = (seconds + secondsFrom1601To1970) * 10000000LL + nanoseconds / 100;
    const auto value = static_cast<uint64_t>(ticks < 0 ? 0 : ticks);
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return result;
}

bool describeFile(int folder, const char *path, int flags, FileDescription *description)
{
    struct statx status;
    if (statx(folder, path, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
              &status) != 0)
        return false;
    const mode_t mode = status.stx_mode;
    description->isSymbolicLink = S_ISLNK(mode);
    if (description->isSymbolicLink) {
        description->attributes = linkAttributes(folder, path);
    } else {
        description->attributes = attributesFromMode(mode);
    }
    const bool hasBirth = (status.stx_mask & STATX_BTIME) != 0;
    description->creationTime = fileTimeFrom(hasBirth ? status.stx_btime : status.stx_mtime);
    description->lastAccessTime = fileTimeFrom(status.stx_atime);
    description->lastWriteTime = fileTimeFrom(status.stx_mtime);
    description->size = S_ISREG(mode) ? status.stx_size : 0;
    return true;
}

DWORD missingPathError(const std::string &hostPath)
{
    struct stat status;
    const bool folderThere =
            stat(parentOf(hostPath).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    return folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

} // namespace ZqStandin

namespace {

using ZqStandin::FileDescription;

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool isReadOnly(mode_t mode)
{
    return !(mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

// -- Paths ----------------------------------------------------------------------------------------

using ZqStandin::isInvalidNameCharacter;
using ZqStandin::isPathSeparator;
using ZqStandin::namesStart;
using ZqStandin::startsWithDrive;

// Where the last name starts; a drive's colon ("X:name") is not part of it.
size_t lastNameStart(const std::u16string &path)
{
    const size_t start = namesStart(path);
    const size_t separator = path.find_last_of(u"\\/");
    if (separator != std::u16string::npos && separator >= start)
        return separator + 1;
    return startsWithDrive(path, start) ? start + 2 : start;
}

// Characters Windows refuses in a name, and a colon anywhere but after a drive letter or in the
// last name (where it starts a stream).
bool hasValidNames(const std::u16string &path)
{
    const size_t start = namesStart(path);
    const size_t lastName = lastNameStart(path);
    for (size_t i = start; i < path.size(); ++i) {
        if (isInvalidNameCharacter(path[i]))
            return false;
        if (path[i] == u':' && i < lastName && !(i == start + 1 && startsWithDrive(path, start)))
            return false;
    }
    return true;
}

bool equalsAsciiNoCase(const std::u16string &text, const char *ascii)
{
    size_t i = 0;
    for (; ascii[i]; ++i) {
        if (i >= text.size())
            return false;
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 0x20);
        if (c != static_cast<unsigned char>(ascii[i]))
            return false;
    }
    return i == text.size();
}

// Takes "name:stream" or "name:stream:$DATA" apart; "name::$DATA" is the file's own data.
bool splitStream(std::u16string *path, std::u16string *stream)
{
    const size_t colon = path->find(u':', lastNameStart(*path));
    if (colon == std::u16string::npos)
        return true;
    std::u16string suffix = path->substr(colon + 1);
    path->erase(colon);
    const size_t typeColon = suffix.find(u':');
    if (typeColon != std::u16string::npos) {
        if (!equalsAsciiNoCase(suffix.substr(typeColon + 1), "$DATA"))
            return false;
        suffix.erase(typeColon);
    } else if (suffix.empty()) {
        return false;
    }
    *stream = suffix;
    return !path->empty() && !isPathSeparator(path->back());
}

// What a Windows path of a file call names on the host.
struct Target
{
    std::string path;   // the file; for a stream, the file that carries it
    std::string stream; // the alternate stream's name, empty for the file's own data
    bool trailingSeparator = false;
    ZqStandin::PathFacts facts; // what the mapping saw of path in this call

    bool isStream() const { return !stream.empty(); }
};

// On failure the last error is set.
bool resolveTarget(const WCHAR *windowsPath, Target *target,
                   ZqStandin::PathLook look = ZqStandin::PathLook::AsWritten)
{
    if (!windowsPath)
        return fail(ERROR_INVALID_PARAMETER);
    std::u16string path = windowsPath;
    if (ZqStandin::exceedsMaxPath(path))
        return fail(ERROR_PATH_NOT_FOUND);
    std::u16string stream;
    if (!hasValidNames(path) || !splitStream(&path, &stream))
        return fail(ERROR_INVALID_NAME);
    target->trailingSeparator = !path.empty() && isPathSeparator(path.back());
    DWORD error = ERROR_SUCCESS;
    target->path = ZqStandin::hostPathWithFacts(path.c_str(), &error, &target->facts, look);
    if (target->path.empty())
        return fail(error);
    target->stream = ZqStandin::utf8FromUtf16(stream);
    return true;
}

// The start every path call shares: a failure the test seam asks for, then the path's host form.
bool resolveCallTarget(const char *call, LPCWSTR windowsPath, Target *target,
                       ZqStandin::PathLook look = ZqStandin::PathLook::AsWritten)
{
    return !zqFaults::callFails(call, windowsPath) && resolveTarget(windowsPath, target, look);
}

DWORD errorFor(int errnoValue, const std::string &hostPath)
{
    switch (errnoValue) {
    case ENOENT:
        return ZqStandin::missingPathError(hostPath);
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENODATA:
        return ERROR_FILE_NOT_FOUND;
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    case E2BIG:
        return ERROR_DISK_FULL;
    default:
        return zqWin32ErrorFromErrno(errnoValue);
    }
}

using ZqStandin::PathFacts;

// The host's answer to stat (followLinks) or lstat of the target, taken from what the mapping saw
// of it where that answers the same question. On failure errno is set.
int statusOf(const Target &target, bool followLinks, struct stat *status)
{
    const PathFacts &facts = target.facts;
    if (facts.state == PathFacts::Exists && !(followLinks && S_ISLNK(facts.linkStatus.st_mode))) {
        *status = facts.linkStatus;
        return 0;
    }
    if (facts.state == PathFacts::Missing || facts.state == PathFacts::FolderMissing) {
        errno = ENOENT;
        return -1;
    }
    return followLinks ? stat(target.path.c_str(), status) : lstat(target.path.c_str(), status);
}

// The error for a failure of statusOf.
DWORD statusError(int errnoValue, const Target &target)
{
    // The mapping saw whether the folder is there.
    if (errnoValue == ENOENT && target.facts.state == PathFacts::Missing)
        return ERROR_FILE_NOT_FOUND;
    if (errnoValue == ENOENT && target.facts.state == PathFacts::FolderMissing)
        return ERROR_PATH_NOT_FOUND;
    return errorFor(errnoValue, target.path);
}

bool isFolderLike(const Target &target, const struct stat &status)
{
    return S_ISDIR(status.st_mode) ||
           (S_ISLNK(status.st_mode) && ZqStandin::leadsToFolder(AT_FDCWD, target.path.c_str()));
}

// The file a target names (a symbolic link itself unless followLinks); on failure the last error
// is set.
bool lookUp(const Target &target, bool followLinks, struct stat *status)
{
    if (statusOf(target, followLinks, status) != 0)
        return fail(statusError(errno, target));
    if (target.trailingSeparator && !isFolderLike(target, *status))
        return fail(ERROR_INVALID_NAME);
    return true;
}

// Moving and copying take a file's own data only. Both names meet the fault seam before either is
// resolved; on failure the last error is set.
bool resolveSourceAndTarget(const char *call, const WCHAR *existingName, const WCHAR *newName,
                            Target *source, Target *target,
                            ZqStandin::PathLook targetLook = ZqStandin::PathLook::AsWritten)
{
    if (zqFaults::callFails(call, existingName) || zqFaults::callFails(call, newName))
        return false;
    if (!resolveTarget(existingName, source) || !resolveTarget(newName, target, targetLook))
        return false;
    return !(source->isStream() || target->isStream()) || fail(ERROR_INVALID_PARAMETER);
}

std::string lastNameOf(const WCHAR *windowsPath)
{
    std::u16string path = windowsPath;
    while (!path.empty() && isPathSeparator(path.back()))
        path.pop_back();
    return ZqStandin::utf8FromUtf16(path.substr(lastNameStart(path)));
}

// -- Files in use (see files.h) -------------------------------------------------------------------

// The bytes whose locks mark the holds, side by side so that one call takes both: far beyond any
// file's end, so that they never meet a lock a host program takes on the data. Open file
// description locks, as flock() would be, belong to the open file, not to the process; a probe
// only asks (F_OFD_GETLK), so it never stands in a holder's way.
constexpr off_t writingHoldByte = 0x7FFFFFFEFFFFFFFFLL;
constexpr off_t deletionHoldByte = writingHoldByte + 1;

struct flock holdRange(short type, off_t start, off_t length)
{
    struct flock range;
    std::memset(&range, 0, sizeof range);
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}

// Whether the handle now holds the file against writing.
bool holdFile(int fd, DWORD shareMode)
{
    const bool againstWriting = !(shareMode & FILE_SHARE_WRITE);
    const bool againstDeletion = !(shareMode & FILE_SHARE_DELETE);
    if (!againstWriting && !againstDeletion)
        return false;
    const off_t start = againstWriting ? writingHoldByte : deletionHoldByte;
    const off_t length = againstWriting && againstDeletion ? 2 : 1;
    struct flock range = holdRange(F_RDLCK, start, length);
    if (fcntl(fd, F_OFD_SETLK, &range) == 0)
        return againstWriting;
    if (errno != EBADF)
        return false;
    range = holdRange(F_WRLCK, start, length); // a descriptor open for writing only
    return fcntl(fd, F_OFD_SETLK, &range) == 0 && againstWriting;
}

// Where a lock of another open file lies on the range: the range it covers, or l_type F_UNLCK.
struct flock holdOn(int fd, off_t start, off_t length)
{
    struct flock range = holdRange(F_WRLCK, start, length);
    if (fcntl(fd, F_OFD_GETLK, &range) != 0)
        range.l_type = F_UNLCK;
    return range;
}

bool covers(const struct flock &range, off_t byte)
{
    return range.l_type != F_UNLCK && range.l_start <= byte &&
           (range.l_len == 0 || byte < range.l_start + range.l_len);
}

bool heldAgainstWriting(int fd)
{
    return covers(holdOn(fd, writingHoldByte, 1), writingHoldByte);
}

// What keeps a file from being deleted (forDeletion) or renamed, asked through a descriptor of
// it that holds nothing itself: 0, or the error Windows gives.
DWORD holdErrorOn(int fd, bool forDeletion)
{
    // One question for both holds; the answer names one lock, so a hold against writing alone
    // leaves the other hold still to be asked about.
    const off_t length = forDeletion ? 2 : 1;
    const struct flock held = holdOn(fd, deletionHoldByte + 1 - length, length);
    DWORD error = ERROR_SUCCESS;
    if (covers(held, deletionHoldByte) ||
        (covers(held, writingHoldByte) &&
         covers(holdOn(fd, deletionHoldByte, 1), deletionHoldByte)))
        error = ERROR_SHARING_VIOLATION;
    else if (covers(held, writingHoldByte))
        error = ERROR_ACCESS_DENIED; // the loader's hold of a running program
    return error;
}

DWORD holdError(const std::string &path, bool forDeletion)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ERROR_SUCCESS; // a file the host keeps us from reading cannot be probed
    const DWORD error = holdErrorOn(fd, forDeletion);
    close(fd);
    return error;
}

// Devices (the null device, a full one) have no length to cut, as on Windows. A file that is
// empty already is left alone: ext4 takes a cut to nothing for a file being replaced and writes
// it out when it is closed. lookedUp: the file as the call found it before it opened fd; a file
// that had data then is cut without asking again, as whatever took its place is cut just as well.
bool emptyFile(int fd, const struct stat &lookedUp = {})
{
    if (S_ISREG(lookedUp.st_mode) && lookedUp.st_size > 0) {
        if (ftruncate(fd, 0) == 0)
            return true;
        if (errno != EINVAL) // EINVAL: a device took the file's place
            return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return true;
    return ftruncate(fd, 0) == 0;
}

// Opens for writing read-write where the host allows it, so that the descriptor can carry the
// shared hold against deletion.
int openForData(const std::string &path, bool writes, bool reads, int flags, mode_t mode)
{
    if (!writes)
        return open(path.c_str(), O_RDONLY | flags, mode);
    const int fd = open(path.c_str(), O_RDWR | flags, mode);
    if (fd >= 0 || errno != EACCES || reads)
        return fd;
    return open(path.c_str(), O_WRONLY | flags, mode);
}

// -- Alternate streams ----------------------------------------------------------------------------

enum class StreamPresence { Present, Absent, Failed };

std::string streamAttributeName(const std::string &stream)
{
    return "user." + stream;
}

bool listAttributes(const std::string &path, std::string *names)
{
    for (;;) {
        const ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        names->assign(static_cast<size_t>(size), '\0');
        const ssize_t listed = size ? listxattr(path.c_str(), &(*names)[0], names->size()) : 0;
        if (listed >= 0) {
            names->resize(static_cast<size_t>(listed));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Stream names compare without regard to case on Windows, attribute names exactly: an existing
// attribute of another case is the stream.
StreamPresence lookUpStream(const Target &target, std::string *attribute)
{
    const std::string wanted = streamAttributeName(target.stream);
    *attribute = wanted;
    std::string names;
    if (!listAttributes(target.path, &names)) {
        fail(errorFor(errno, target.path));
        return StreamPresence::Failed;
    }
    const std::u32string folded = ZqStandin::foldedForComparison(wanted);
    bool found = false;
    for (size_t start = 0; start < names.size();) {
        const std::string name = names.c_str() + start;
        start += name.size() + 1;
        if (name == wanted)
            return StreamPresence::Present;
        if (!found && ZqStandin::foldedForComparison(name) == folded) {
            *attribute = name;
            found = true;
        }
    }
    if (found)
        return StreamPresence::Present;
    // An empty list may only mean that the file system keeps no user attributes at all.
    if (getxattr(target.path.c_str(), wanted.c_str(), nullptr, 0) >= 0)
        return StreamPresence::Present;
    const int error = errno;
    fail(errorFor(error, target.path));
    return error == ENODATA ? StreamPresence::Absent : StreamPresence::Failed;
}

bool readAttribute(const std::string &path, const std::string &attribute, std::string *content)
{
    for (;;) {
        const ssize_t size = getxattr(path.c_str(), attribute.c_str(), nullptr, 0);
        if (size < 0)
            return fail(errorFor(errno, path));
        content->assign(static_cast<size_t>(size), '\0');
        const ssize_t read =
                size ? getxattr(path.c_str(), attribute.c_str(), &(*content)[0], content->size())
                     : 0;
        if (read >= 0) {
            content->resize(static_cast<size_t>(read));
            return true;
        }
        if (errno != ERANGE)
            return fail(errorFor(errno, path));
    }
}

BOOL deleteStream(const Target &target)
{
    struct stat status;
    if (!lookUp(target, true, &status))
        return FALSE;
    std::string attribute;
    const StreamPresence presence = lookUpStream(target, &attribute);
    if (presence == StreamPresence::Failed)
        return FALSE;
    if (presence == StreamPresence::Absent)
        return fail(ERROR_FILE_NOT_FOUND);
    if (isReadOnly(status.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    if (removexattr(target.path.c_str(), attribute.c_str()) != 0)
        return fail(errorFor(errno, target.path));
    return TRUE;
}

// -- Copying --------------------------------------------------------------------------------------

bool copyData(int from, int to)
{
    std::vector<char> block(1 << 20);
    for (;;) {
        const ssize_t count = read(from, block.data(), block.size());
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(zqWin32ErrorFromErrno(errno));
        }
        for (ssize_t done = 0; done < count;) {
            const ssize_t written =
                    write(to, block.data() + done, static_cast<size_t>(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return fail(zqWin32ErrorFromErrno(written < 0 ? errno : ENOSPC));
            done += written;
        }
    }
}

// Windows' copies carry the alternate streams along.
bool copyStreams(int from, int to)
{
    const ssize_t size = flistxattr(from, nullptr, 0);
    if (size <= 0)
        return true;
    std::string names(static_cast<size_t>(size), '\0');
    const ssize_t listed = flistxattr(from, &names[0], names.size());
    for (size_t start = 0; listed > 0 && start < static_cast<size_t>(listed);) {
        const std::string name = names.c_str() + start;
        start += name.size() + 1;
        if (name.compare(0, 5, "user.") != 0)
            continue;
        const ssize_t valueSize = fgetxattr(from, name.c_str(), nullptr, 0);
        if (valueSize < 0)
            continue;
        std::string value(static_cast<size_t>(valueSize), '\0');
        const ssize_t read = valueSize ? fgetxattr(from, name.c_str(), &value[0], value.size()) : 0;
        if (read < 0)
            continue;
        if (fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(read), 0) != 0)
            return fail(zqWin32ErrorFromErrno(errno));
    }
    return true;
}

bool keepWriteTime(int fd, const struct stat &source)
{
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = source.st_mtim;
    return futimens(fd, times) == 0 || fail(zqWin32ErrorFromErrno(errno));
}

// Copies a regular file with what Windows' CopyFile keeps; a failed copy leaves no target.
bool copyFile(const std::string &from, const std::string &to, const struct stat &fromStatus,
              bool exclusive)
{
    const int in = open(from.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return fail(errorFor(errno, from));
    const int out = open(
            to.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | (exclusive ? O_EXCL : 0), 0600);
    if (out < 0) {
        const int error = errno;
        close(in);
        return fail(error == EEXIST ? ERROR_FILE_EXISTS : errorFor(error, to));
    }
    if (heldAgainstWriting(out)) {
        close(in);
        close(out);
        return fail(ERROR_SHARING_VIOLATION);
    }
    bool copied = emptyFile(out) || fail(zqWin32ErrorFromErrno(errno));
    copied = copied && copyData(in, out) && copyStreams(in, out);
    copied = copied &&
             (fchmod(out, fromStatus.st_mode & 07777) == 0 || fail(zqWin32ErrorFromErrno(errno)));
    copied = copied && keepWriteTime(out, fromStatus);
    close(in);
    if (close(out) != 0 && copied)
        copied = fail(zqWin32ErrorFromErrno(errno));
    if (!copied) {
        const DWORD error = GetLastError();
        unlink(to.c_str());
        SetLastError(error);
    }
    return copied;
}

// The path mapping keeps each folder's names for its matching without regard to case; what the
// stand-in itself creates is added there, so that the folder need not be read again. Only a name
// the mapping found missing by the folder's current names is added; for any other, the names are
// kept only while the folder is unchanged.
void noteCreation(const Target &target)
{
    if (target.facts.state == ZqStandin::PathFacts::Missing)
        ZqStandin::noteEntryCreated(target.path);
    else
        ZqStandin::confirmKeptNames(target.path);
}

BOOL createdEntry(const Target &target, BOOL result)
{
    if (result)
        noteCreation(target);
    return result;
}

HANDLE createdEntry(const Target &target, HANDLE result)
{
    if (result != INVALID_HANDLE_VALUE)
        noteCreation(target);
    return result;
}

// -- Renaming -------------------------------------------------------------------------------------

DWORD renameError(int errnoValue, const std::string &to)
{
    switch (errnoValue) {
    case EEXIST:
    case ENOTEMPTY:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_SHARING_VIOLATION; // a folder into itself, as Windows reports it
    case ENOENT:
        return ERROR_PATH_NOT_FOUND; // the source is there: the target's folder is not
    default:
        return errorFor(errnoValue, to);
    }
}

// With MOVEFILE_COPY_ALLOWED (which MoveFile implies) a file is copied to another volume and the
// original deleted; a folder stays.
BOOL moveToOtherFileSystem(const std::string &from, const std::string &to,
                           const struct stat &status, bool copyAllowed)
{
    if (S_ISDIR(status.st_mode) || !copyAllowed)
        return fail(ERROR_NOT_SAME_DEVICE);
    if (const DWORD held = holdError(from, true))
        return fail(held);
    struct stat existing;
    if (lstat(to.c_str(), &existing) == 0)
        return fail(ERROR_ALREADY_EXISTS);
    if (!copyFile(from, to, status, true)) {
        if (GetLastError() == ERROR_FILE_EXISTS)
            SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (unlink(from.c_str()) == 0)
        return TRUE;
    const DWORD error = errorFor(errno, from);
    unlink(to.c_str());
    return fail(error);
}

// Where the file system has no atomic rename without replacing: a file is linked under the new
// name, which fails when that name exists, and unlinked under the old; a folder (or a file where
// links are not kept) is looked for first, which leaves a moment in which another process could
// create the target.
BOOL renameWithoutAtomicCheck(const std::string &from, const std::string &to,
                              const struct stat &status, bool copyAllowed)
{
    if (!S_ISDIR(status.st_mode)) {
        if (link(from.c_str(), to.c_str()) == 0) {
            if (unlink(from.c_str()) == 0)
                return TRUE;
            const DWORD error = errorFor(errno, from);
            unlink(to.c_str());
            return fail(error);
        }
        if (errno == EEXIST)
            return fail(ERROR_ALREADY_EXISTS);
        if (errno == EXDEV)
            return moveToOtherFileSystem(from, to, status, copyAllowed);
    }
    struct stat existing;
    if (lstat(to.c_str(), &existing) == 0)
        return fail(ERROR_ALREADY_EXISTS);
    if (rename(from.c_str(), to.c_str()) == 0)
        return TRUE;
    if (errno == EXDEV)
        return moveToOtherFileSystem(from, to, status, copyAllowed);
    return fail(renameError(errno, to));
}

BOOL renameWithoutReplacing(const std::string &from, const std::string &to,
                            const struct stat &status, bool copyAllowed)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    switch (errno) {
    case EXDEV:
        return moveToOtherFileSystem(from, to, status, copyAllowed);
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
        return renameWithoutAtomicCheck(from, to, status, copyAllowed);
    default:
        return fail(renameError(errno, to));
    }
}

// Across volumes MoveFileEx copies over the target as CopyFile does, then deletes the original.
BOOL replaceOnOtherFileSystem(const std::string &from, const std::string &to,
                              const struct stat &status, bool copyAllowed)
{
    if (!copyAllowed)
        return fail(ERROR_NOT_SAME_DEVICE);
    if (const DWORD held = holdError(from, true))
        return fail(held);
    if (!copyFile(from, to, status, false))
        return FALSE;
    return unlink(from.c_str()) == 0 || fail(errorFor(errno, from));
}

// Windows replaces only a file that is not read-only and that nobody has open, whatever the
// sharing: the holds of the stand-in mark the handles it can see. Neither is a folder replaced
// nor a folder moved onto anything.
DWORD replacementError(const Target &target, const Target &source, const struct stat &sourceStatus)
{
    struct stat existing;
    if (statusOf(target, false, &existing) != 0)
        return ERROR_SUCCESS; // nothing to replace; the rename reports what is wrong
    if (isFolderLike(source, sourceStatus) || isFolderLike(target, existing) ||
        isReadOnly(existing.st_mode))
        return ERROR_ACCESS_DENIED;
    if (S_ISREG(existing.st_mode) && holdError(target.path, true) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// One rename, so that the target's name never stands empty.
BOOL renameReplacing(const Target &source, const Target &target, const struct stat &status,
                     bool copyAllowed)
{
    if (const DWORD refused = replacementError(target, source, status))
        return fail(refused);
    if (isFolderLike(source, status))
        return renameWithoutReplacing(source.path, target.path, status, copyAllowed);
    if (rename(source.path.c_str(), target.path.c_str()) == 0)
        return TRUE;
    if (errno == EXDEV)
        return replaceOnOtherFileSystem(source.path, target.path, status, copyAllowed);
    return fail(renameError(errno, target.path));
}

// -- Handles --------------------------------------------------------------------------------------

struct OpenFile
{
    int fd = -1;
    bool pathOnly = false; // no data access was asked for
    // Whether the holds of other handles can be asked through fd (no O_PATH descriptor): a handle
    // without data access that may delete a file is opened for reading where the host allows it.
    bool probesHolds = false;
    bool mayReadAttributes = false;
    bool mayWriteAttributes = false;
    bool mayReadData = false;
    bool mayWriteData = false;
    bool mayDelete = false;
    DWORD securityAccess = 0; // READ_CONTROL, WRITE_DAC and WRITE_OWNER as asked for
    std::u16string windowsPath;
    std::string linkPath; // a symbolic link opened as itself: its host path
    // A handle that holds its file against writing sees its size change only through its own
    // writes, so the size its last look found is kept until it writes: a copy asks for the times
    // and then the size, and one look at the host answers both. -1 while unknown.
    bool holdsAgainstWriting = false;
    int64_t keptSize = -1;
    bool isPipe = false; // an end of CreatePipe's, with no path
};

using OpenFiles = ZqStandin::HandleTable<OpenFile>;

OpenFiles &openFiles()
{
    // Apart from the standard streams' handles (1 to 3).
    static OpenFiles instance(0x1000);
    return instance;
}

// A copy, so that a CloseHandle on another thread leaves the caller's view alone; on failure the
// last error is set.
bool findOpenFile(const char *call, HANDLE handle, OpenFile *file)
{
    if (!openFiles().use(handle, [file](const OpenFile &entry) { *file = entry; }))
        return fail(ERROR_INVALID_HANDLE);
    return !zqFaults::callFails(call, file->windowsPath.c_str());
}

// Kept only by a handle that holds its file against writing; a write forgets it (-1).
void keepSize(HANDLE handle, const OpenFile &file, int64_t size)
{
    if (file.holdsAgainstWriting)
        openFiles().use(handle, [size](OpenFile &entry) { entry.keptSize = size; });
}

HANDLE failHandle(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

struct OpenRequest
{
    DWORD access = 0;
    DWORD shareMode = 0;
    DWORD disposition = 0;
    DWORD flags = 0;

    bool reads() const
    {
        return access &
               (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA | FILE_EXECUTE);
    }
    bool writes() const
    {
        return access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
    }
    bool hasDataAccess() const { return reads() || writes(); }
    bool truncates() const
    {
        return disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    }
    bool readsAttributes() const
    {
        return access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_ATTRIBUTES);
    }
    bool writesAttributes() const
    {
        return access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES);
    }
    bool reportsExisting() const
    {
        return disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS;
    }
};

HANDLE registerHandle(const WCHAR *windowsPath, int fd, bool pathOnly, const OpenRequest &request,
                      DWORD lastError, const std::string &linkPath = std::string(),
                      bool holdsAgainstWriting = false, bool probesHolds = false)
{
    OpenFile file;
    file.fd = fd;
    file.probesHolds = probesHolds;
    file.holdsAgainstWriting = holdsAgainstWriting;
    file.pathOnly = pathOnly;
    file.mayReadAttributes = request.readsAttributes();
    file.mayWriteAttributes = request.writesAttributes();
    file.mayReadData = !pathOnly && request.reads();
    file.mayWriteData = !pathOnly && request.writes();
    file.mayDelete = (request.access & (DELETE | GENERIC_ALL)) != 0;
    file.securityAccess = (request.access & GENERIC_ALL)
                                  ? (READ_CONTROL | WRITE_DAC | WRITE_OWNER)
                                  : (request.access & (READ_CONTROL | WRITE_DAC | WRITE_OWNER));
    file.windowsPath = windowsPath;
    file.linkPath = linkPath;
    const HANDLE handle = openFiles().add(file);
    SetLastError(lastError);
    return handle;
}

// "NUL" names the null device wherever the current folder is, as "\\.\NUL" does everywhere.
bool isNullDeviceName(const WCHAR *fileName)
{
    if (!fileName)
        return false;
    const std::string name = ZqStandin::utf8FromUtf16(ZqStandin::utf16FromPointer(fileName));
    return ZqStandin::asciiEqualNoCase(name, "NUL") ||
           ZqStandin::asciiEqualNoCase(name, "\\\\.\\NUL");
}

HANDLE openNullDevice(const WCHAR *fileName, const OpenRequest &request)
{
    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return failHandle(zqWin32ErrorFromErrno(errno));
    return registerHandle(fileName, fd, false, request, ERROR_SUCCESS);
}

HANDLE openFolder(const WCHAR *windowsPath, const Target &target, const OpenRequest &request)
{
    if (!(request.flags & FILE_FLAG_BACKUP_SEMANTICS) || request.truncates())
        return failHandle(ERROR_ACCESS_DENIED);
    bool pathOnly = false;
    int fd = open(target.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        fd = open(target.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        pathOnly = true;
    }
    if (fd < 0)
        return failHandle(errorFor(errno, target.path));
    // A folder listed through a handle that shares no deletion cannot be renamed or removed
    // meanwhile, as with a file; a handle for the attributes alone holds nothing.
    if (!pathOnly && request.hasDataAccess())
        holdFile(fd, request.shareMode);
    return registerHandle(windowsPath, fd, pathOnly, request,
                          request.reportsExisting() ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS,
                          std::string(), false, !pathOnly);
}

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself. The stand-in keeps no data of a link, so a
// handle on one serves times, size and attributes only, and cutting it to nothing is refused.
HANDLE openLinkItself(const WCHAR *windowsPath, const Target &target, const OpenRequest &request)
{
    if (request.disposition == CREATE_NEW)
        return failHandle(ERROR_FILE_EXISTS);
    const bool leadsToFolder = ZqStandin::leadsToFolder(AT_FDCWD, target.path.c_str());
    if (leadsToFolder && !(request.flags & FILE_FLAG_BACKUP_SEMANTICS))
        return failHandle(ERROR_ACCESS_DENIED);
    if (request.truncates())
        return failHandle(ERROR_ACCESS_DENIED);
    const int fd = open(target.path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failHandle(errorFor(errno, target.path));
    return registerHandle(windowsPath, fd, true, request,
                          request.reportsExisting() ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS,
                          target.path);
}

bool isSymbolicLink(const Target &target)
{
    struct stat status;
    return statusOf(target, false, &status) == 0 && S_ISLNK(status.st_mode);
}

HANDLE openExistingFile(const WCHAR *windowsPath, const Target &target, const OpenRequest &request,
                        const struct stat &status)
{
    const bool writes = request.writes() || request.truncates();
    if (writes && isReadOnly(status.st_mode))
        return failHandle(ERROR_ACCESS_DENIED);
    const bool pathOnly = !request.hasDataAccess() && !request.truncates();
    const bool readsToProbe =
            pathOnly && (request.access & (DELETE | GENERIC_ALL)) && S_ISREG(status.st_mode);
    int fd = readsToProbe ? open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                          : -1;
    const bool probesHolds = !pathOnly || fd >= 0;
    if (fd < 0)
        fd = pathOnly ? open(target.path.c_str(), O_PATH | O_CLOEXEC)
                      : openForData(target.path, writes, request.reads(),
                                    O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return failHandle(errorFor(errno, target.path));
    if (writes && heldAgainstWriting(fd)) {
        close(fd);
        return failHandle(ERROR_SHARING_VIOLATION);
    }
    if (request.truncates() && !emptyFile(fd, status)) {
        const DWORD error = zqWin32ErrorFromErrno(errno);
        close(fd);
        return failHandle(error);
    }
    const bool held = request.hasDataAccess() && holdFile(fd, request.shareMode);
    return registerHandle(windowsPath, fd, pathOnly, request,
                          request.reportsExisting() ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS,
                          std::string(), held, probesHolds);
}

HANDLE createFile(const WCHAR *windowsPath, const Target &target, const OpenRequest &request)
{
    const mode_t mode = (request.flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const int fd = openForData(target.path, request.writes(), request.reads(),
                               O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return failHandle(errorFor(errno, target.path));
    const bool held = request.hasDataAccess() && holdFile(fd, request.shareMode);
    return registerHandle(windowsPath, fd, false, request, ERROR_SUCCESS, std::string(), held,
                          true);
}

// FILETIME values that ask for no change: 0, and the all-ones forms that switch updates off and on.
timespec hostTimeFrom(const FILETIME *time)
{
    timespec result;
    result.tv_sec = 0;
    result.tv_nsec = UTIME_OMIT;
    if (!time || (time->dwLowDateTime == 0 && time->dwHighDateTime == 0) ||
        time->dwHighDateTime == 0xFFFFFFFFu)
        return result;
    constexpr int64_t secondsFrom1601To1970 = 11644473600LL;
    const uint64_t ticks =
            (static_cast<uint64_t>(time->dwHighDateTime) << 32) | time->dwLowDateTime;
    result.tv_sec =
            static_cast<time_t>(static_cast<int64_t>(ticks / 10000000u) - secondsFrom1601To1970);
    result.tv_nsec = static_cast<long>((ticks % 10000000u) * 100);
    return result;
}

bool setHostTimes(const OpenFile &file, const timespec times[2])
{
    if (!file.linkPath.empty())
        return utimensat(AT_FDCWD, file.linkPath.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    if (!file.pathOnly)
        return futimens(file.fd, times) == 0;
    // An O_PATH descriptor takes no futimens; a newer host takes it with an empty path, an older
    // one refuses that (EINVAL) and the descriptor's /proc link leads to the file it holds.
    if (utimensat(file.fd, "", times, AT_EMPTY_PATH) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    const std::string link = "/proc/self/fd/" + std::to_string(file.fd);
    return utimensat(AT_FDCWD, link.c_str(), times, 0) == 0;
}

// -- Streams of the run-time library --------------------------------------------------------------

// The run-time library's errno for a Windows error, as its own mapping gives it.
int crtErrnoFor(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
        return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        // Access denied and the codes from ERROR_WRITE_PROTECT to ERROR_SHARING_BUFFER_EXCEEDED.
        if (error == ERROR_ACCESS_DENIED || (error >= ERROR_WRITE_PROTECT && error <= 36))
            return EACCES;
        return EINVAL;
    }
}

struct OpenMode
{
    char access = 'r';
    bool update = false; // '+'
    bool text = true;

    bool reads() const { return access == 'r' || update; }
    bool writes() const { return access != 'r' || update; }
    bool creates() const { return access != 'r'; }
    std::string hostMode() const
    {
        return update ? std::string(1, access) + "+" : std::string(1, access);
    }
};

bool parseMode(const WCHAR *mode, OpenMode *parsed)
{
    if (!mode || (mode[0] != u'r' && mode[0] != u'w' && mode[0] != u'a'))
        return false;
    parsed->access = static_cast<char>(mode[0]);
    bool translationGiven = false;
    for (const WCHAR *c = mode + 1; *c; ++c) {
        switch (*c) {
        case u'+':
            if (parsed->update)
                return false;
            parsed->update = true;
            break;
        case u'b':
        case u't':
            if (translationGiven)
                return false;
            translationGiven = true;
            parsed->text = *c == u't';
            break;
        case u'N':
        case u'c':
        case u'n':
        case u'S':
        case u'R':
            break;
        default:
            return false;
        }
    }
    return true;
}

constexpr char endOfText = 0x1A; // Ctrl-Z

// Reading in binary mode goes through a buffer of up to this size, so that a program's 1 MiB
// blocks cost one read each; a smaller file gets a buffer of its own size.
constexpr size_t largestReadBuffer = 1 << 20;
constexpr size_t smallestReadBuffer = 4096;

// What stands behind one stream of _wfopen_s.
struct StreamState
{
    int fd = -1;        // the file's own data; -1 for an alternate stream
    std::string memory; // an alternate stream's content while the stream is open
    size_t memoryPosition = 0;
    std::string attributeFile; // where an alternate stream's content goes at fclose
    std::string attributeName;
    bool appending = false;
    bool writable = false;
    bool text = false;
    bool carriageReturnPending = false; // text reading: a '\r' whose next byte is still unread
    bool textEnded = false;             // text reading: Ctrl-Z was met
    std::string translated;             // text reading: bytes translated and not yet handed over
    size_t translatedOffset = 0;
    std::vector<char> chunk; // text reading: bytes as the file holds them
    uint64_t bytesRead = 0;
    uint64_t bytesWritten = 0;
    zqFaults::StreamFaults faults;
    std::unique_ptr<char[]> buffer;

    ~StreamState()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A failed transfer tells its cause as Windows does, in the last error, and as errno.
void reportTransferError(DWORD error)
{
    SetLastError(error);
    errno = crtErrnoFor(error);
}

ssize_t readRaw(StreamState *state, char *buffer, size_t size)
{
    if (state->fd < 0) {
        const size_t position = std::min(state->memoryPosition, state->memory.size());
        const size_t count = std::min(size, state->memory.size() - position);
        std::memcpy(buffer, state->memory.data() + position, count);
        state->memoryPosition = position + count;
        return static_cast<ssize_t>(count);
    }
    for (;;) {
        const ssize_t count = read(state->fd, buffer, size);
        if (count >= 0)
            return count;
        if (errno != EINTR) {
            reportTransferError(zqWin32ErrorFromErrno(errno));
            return -1;
        }
    }
}

bool writeRaw(StreamState *state, const char *data, size_t size)
{
    if (state->fd < 0) {
        if (state->appending || state->memoryPosition > state->memory.size())
            state->memoryPosition = std::max(state->memoryPosition, state->memory.size());
        state->memory.resize(std::max(state->memory.size(), state->memoryPosition), '\0');
        state->memory.replace(state->memoryPosition,
                              std::min(size, state->memory.size() - state->memoryPosition), data,
                              size);
        state->memoryPosition += size;
        return true;
    }
    for (size_t done = 0; done < size;) {
        const ssize_t written = write(state->fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            reportTransferError(zqWin32ErrorFromErrno(written < 0 ? errno : ENOSPC));
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

void translateText(StreamState *state, const char *raw, size_t size, bool atEnd)
{
    for (size_t i = 0; i < size && !state->textEnded; ++i) {
        const char c = raw[i];
        if (state->carriageReturnPending) {
            state->carriageReturnPending = false;
            if (c == '\n') {
                state->translated += '\n';
                continue;
            }
            state->translated += '\r';
        }
        if (c == endOfText)
            state->textEnded = true;
        else if (c == '\r')
            state->carriageReturnPending = true;
        else
            state->translated += c;
    }
    if (atEnd && state->carriageReturnPending) {
        state->carriageReturnPending = false;
        state->translated += '\r';
    }
}

ssize_t readText(StreamState *state, char *buffer, size_t size)
{
    while (state->translatedOffset == state->translated.size() && !state->textEnded) {
        state->translated.clear();
        state->translatedOffset = 0;
        state->chunk.resize(std::max<size_t>(size, 4096));
        const ssize_t count = readRaw(state, state->chunk.data(), state->chunk.size());
        if (count < 0)
            return -1;
        translateText(state, state->chunk.data(), static_cast<size_t>(count), count == 0);
        if (count == 0)
            break;
    }
    const size_t count = std::min(size, state->translated.size() - state->translatedOffset);
    std::memcpy(buffer, state->translated.data() + state->translatedOffset, count);
    state->translatedOffset += count;
    return static_cast<ssize_t>(count);
}

bool writeText(StreamState *state, const char *data, size_t size)
{
    std::string out;
    out.reserve(size + size / 16 + 2);
    const char *end = data + size;
    for (const char *from = data; from < end;) {
        const char *lineEnd =
                static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
        if (!lineEnd) {
            out.append(from, end);
            break;
        }
        out.append(from, lineEnd);
        out += "\r\n";
        from = lineEnd + 1;
    }
    return writeRaw(state, out.data(), out.size());
}

ssize_t readStream(void *cookie, char *buffer, size_t size)
{
    auto *state = static_cast<StreamState *>(cookie);
    if (state->bytesRead >= state->faults.readLimit) {
        reportTransferError(state->faults.readError);
        return -1;
    }
    const auto allowed = static_cast<size_t>(
            std::min<uint64_t>(size, state->faults.readLimit - state->bytesRead));
    const ssize_t count =
            state->text ? readText(state, buffer, allowed) : readRaw(state, buffer, allowed);
    if (count > 0)
        state->bytesRead += static_cast<uint64_t>(count);
    return count;
}

// A write callback of fopencookie reports failure by writing short, never by a negative count.
ssize_t writeStream(void *cookie, const char *data, size_t size)
{
    auto *state = static_cast<StreamState *>(cookie);
    const uint64_t room =
            state->faults.writeLimit - std::min(state->bytesWritten, state->faults.writeLimit);
    const auto allowed = static_cast<size_t>(std::min<uint64_t>(size, room));
    if (allowed > 0 &&
        !(state->text ? writeText(state, data, allowed) : writeRaw(state, data, allowed)))
        return 0;
    state->bytesWritten += allowed;
    if (allowed < size)
        reportTransferError(state->faults.writeError);
    return static_cast<ssize_t>(allowed);
}

int seekStream(void *cookie, off64_t *offset, int whence)
{
    auto *state = static_cast<StreamState *>(cookie);
    // ftell asks for the position this way; what text reading holds back must survive it.
    const bool onlyAsking = whence == SEEK_CUR && *offset == 0;
    if (!onlyAsking) {
        state->translated.clear();
        state->translatedOffset = 0;
        state->carriageReturnPending = false;
        state->textEnded = false;
    }
    if (state->fd >= 0) {
        const off_t position = lseek(state->fd, *offset, whence);
        if (position < 0) {
            reportTransferError(zqWin32ErrorFromErrno(errno));
            return -1;
        }
        *offset = position;
        return 0;
    }
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(state->memoryPosition)
                                              : static_cast<int64_t>(state->memory.size());
    if (base + *offset < 0) {
        reportTransferError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    state->memoryPosition = static_cast<size_t>(base + *offset);
    *offset = base + *offset;
    return 0;
}

int closeStream(void *cookie)
{
    std::unique_ptr<StreamState> state(static_cast<StreamState *>(cookie));
    if (state->fd >= 0) {
        const int fd = state->fd;
        state->fd = -1;
        if (close(fd) != 0) {
            reportTransferError(zqWin32ErrorFromErrno(errno));
            return -1;
        }
        return 0;
    }
    if (state->writable && setxattr(state->attributeFile.c_str(), state->attributeName.c_str(),
                                    state->memory.data(), state->memory.size(), 0) != 0) {
        reportTransferError(errorFor(errno, state->attributeFile));
        return -1;
    }
    return 0;
}

FILE *failStream(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// fileStatus: the file as it was looked up before it was opened; the size need not be exact.
size_t readBufferSize(const struct stat &fileStatus)
{
    const struct stat &status = fileStatus;
    if (!S_ISREG(status.st_mode))
        return smallestReadBuffer;
    const auto fileSize = static_cast<uint64_t>(status.st_size) + 1;
    const uint64_t rounded =
            (fileSize + smallestReadBuffer - 1) / smallestReadBuffer * smallestReadBuffer;
    return static_cast<size_t>(std::min<uint64_t>(rounded, largestReadBuffer));
}

FILE *makeStream(std::unique_ptr<StreamState> state, const OpenMode &mode,
                 const struct stat &fileStatus)
{
    static const cookie_io_functions_t functions = { readStream, writeStream, seekStream,
                                                     closeStream };
    FILE *stream = fopencookie(state.get(), mode.hostMode().c_str(), functions);
    if (!stream)
        return failStream(ERROR_NOT_ENOUGH_MEMORY);
    StreamState *owned = state.release();
    // The library's own buffer takes reads of its small size only, however large the request.
    if (mode.access == 'r' && !mode.update && !owned->text && owned->fd >= 0) {
        const size_t size = readBufferSize(fileStatus);
        owned->buffer.reset(new char[size]);
        setvbuf(stream, owned->buffer.get(), _IOFBF, size);
    }
    return stream;
}

// A file this open creates is empty and held by nobody: it needs neither probe nor cut. One that
// appeared since it was looked up is opened as an existing one.
int openStreamFile(const std::string &path, const OpenMode &mode, int flags, bool exists,
                   bool *created)
{
    if (!exists) {
        const int fd = openForData(path, mode.writes(), mode.reads(), flags | O_EXCL, 0666);
        *created = fd >= 0;
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return openForData(path, mode.writes(), mode.reads(), flags, 0666);
}

FILE *openFileStream(const WCHAR *windowsPath, const Target &target, const OpenMode &mode)
{
    struct stat status;
    const bool exists = statusOf(target, true, &status) == 0;
    if (exists) {
        if (target.trailingSeparator && !S_ISDIR(status.st_mode))
            return failStream(ERROR_INVALID_NAME);
        if (S_ISDIR(status.st_mode) || (mode.writes() && isReadOnly(status.st_mode)))
            return failStream(ERROR_ACCESS_DENIED);
    } else if (errno != ENOENT || !mode.creates()) {
        return failStream(statusError(errno, target));
    }
    const struct stat unknownStatus = {};
    const int flags = O_NOCTTY | O_CLOEXEC | (mode.creates() ? O_CREAT : 0) |
                      (mode.access == 'a' ? O_APPEND : 0);
    auto state = std::make_unique<StreamState>();
    bool created = false;
    state->fd = openStreamFile(target.path, mode, flags, exists, &created);
    if (state->fd < 0)
        return failStream(errorFor(errno, target.path));
    if (!created && mode.writes() && heldAgainstWriting(state->fd))
        return failStream(ERROR_SHARING_VIOLATION);
    if (!created && mode.access == 'w' && !emptyFile(state->fd, exists ? status : unknownStatus))
        return failStream(zqWin32ErrorFromErrno(errno));
    // The library opens "secure": reading shared only with readers, writing with nobody.
    holdFile(state->fd, 0);
    state->text = mode.text;
    state->faults = zqFaults::streamFaults(windowsPath);
    return makeStream(std::move(state), mode, status);
}

// Windows creates the file when a stream of a missing file is opened for writing.
bool lookUpStreamCarrier(const Target &target, const OpenMode &mode, struct stat *status)
{
    if (statusOf(target, true, status) == 0) {
        if (target.trailingSeparator && !S_ISDIR(status->st_mode))
            return fail(ERROR_INVALID_NAME);
        return true;
    }
    if (errno != ENOENT || !mode.creates())
        return fail(statusError(errno, target));
    const int fd = open(target.path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errorFor(errno, target.path));
    const bool described = fstat(fd, status) == 0;
    close(fd);
    return described || fail(zqWin32ErrorFromErrno(errno));
}

FILE *openAlternateStream(const WCHAR *windowsPath, const Target &target, const OpenMode &mode)
{
    struct stat status;
    if (!lookUpStreamCarrier(target, mode, &status))
        return nullptr;
    if (mode.writes() && isReadOnly(status.st_mode))
        return failStream(ERROR_ACCESS_DENIED);
    auto state = std::make_unique<StreamState>();
    const StreamPresence presence = lookUpStream(target, &state->attributeName);
    if (presence == StreamPresence::Failed)
        return nullptr;
    if (presence == StreamPresence::Absent && !mode.creates())
        return failStream(ERROR_FILE_NOT_FOUND);
    state->attributeFile = target.path;
    if (presence == StreamPresence::Present && mode.access != 'w' &&
        !readAttribute(target.path, state->attributeName, &state->memory))
        return nullptr;
    // Written at once too, so that the stream exists from here on as it does on Windows.
    if (mode.writes() && setxattr(target.path.c_str(), state->attributeName.c_str(),
                                  state->memory.data(), state->memory.size(), 0) != 0)
        return failStream(errorFor(errno, target.path));
    state->writable = mode.writes();
    state->appending = mode.access == 'a';
    state->text = mode.text;
    state->faults = zqFaults::streamFaults(windowsPath);
    return makeStream(std::move(state), mode, status);
}

// What describeFile says of the target's attributes; on failure the last error is set.
bool attributesOf(const Target &target, DWORD *attributes)
{
    if (!target.isStream() && target.facts.state == PathFacts::Exists) {
        const mode_t mode = target.facts.linkStatus.st_mode;
        *attributes = S_ISLNK(mode) ? ZqStandin::linkAttributes(AT_FDCWD, target.path.c_str())
                                    : ZqStandin::attributesFromMode(mode);
        return true;
    }
    if (!target.isStream() && (target.facts.state == PathFacts::Missing ||
                               target.facts.state == PathFacts::FolderMissing))
        return fail(statusError(ENOENT, target));
    // A stream's attributes are those of its file, whatever link leads there.
    FileDescription description;
    const int flags = target.isStream() ? 0 : AT_SYMLINK_NOFOLLOW;
    if (!ZqStandin::describeFile(AT_FDCWD, target.path.c_str(), flags, &description))
        return fail(errorFor(errno, target.path));
    *attributes = description.attributes;
    return true;
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    Target target;
    DWORD attributes = 0;
    if (!resolveCallTarget("GetFileAttributesW", fileName, &target) ||
        !attributesOf(target, &attributes))
        return INVALID_FILE_ATTRIBUTES;
    if (target.trailingSeparator && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string attribute;
    if (target.isStream() && lookUpStream(target, &attribute) != StreamPresence::Present)
        return INVALID_FILE_ATTRIBUTES;
    if (!target.isStream() && zqFaults::presentedReparseTag(fileName) != 0)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes)
{
    if (zqFaults::callFails("SetFileAttributesW", fileName))
        return FALSE;
    Target target;
    struct stat status;
    if (!resolveTarget(fileName, &target) || !lookUp(target, true, &status))
        return FALSE;
    if (target.isStream()) {
        std::string attribute;
        const StreamPresence presence = lookUpStream(target, &attribute);
        if (presence == StreamPresence::Absent)
            return fail(ERROR_FILE_NOT_FOUND);
        if (presence == StreamPresence::Failed)
            return FALSE;
    }
    const mode_t mode = status.st_mode & 07777;
    mode_t wanted = mode;
    if (!(fileAttributes & FILE_ATTRIBUTE_READONLY)) {
        if (isReadOnly(mode))
            wanted |= S_IWUSR;
    } else if (!S_ISDIR(status.st_mode)) {
        wanted &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    }
    // Left alone when nothing changes: files of other owners refuse chmod even then.
    if (wanted != mode && chmod(target.path.c_str(), wanted) != 0)
        return fail(errorFor(errno, target.path));
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    Target target;
    if (!resolveCallTarget("DeleteFileW", fileName, &target))
        return FALSE;
    if (target.isStream())
        return deleteStream(target);
    struct stat status;
    if (!lookUp(target, false, &status))
        return FALSE;
    if (isFolderLike(target, status))
        return fail(ERROR_ACCESS_DENIED);
    if (S_ISREG(status.st_mode)) {
        if (isReadOnly(status.st_mode))
            return fail(ERROR_ACCESS_DENIED);
        if (const DWORD held = holdError(target.path, true))
            return fail(held);
    }
    ZqStandin::confirmKeptNames(target.path);
    if (unlink(target.path.c_str()) != 0)
        return fail(errorFor(errno, target.path));
    ZqStandin::noteEntryRemoved(target.path);
    return TRUE;
}

namespace {

// A new name found missing had its folder's kept names found current by this call.
void confirmFoldersOfMove(const Target &source, const Target &target)
{
    const bool sameFolder = parentOf(source.path) == parentOf(target.path);
    const bool targetFolderSeen = target.facts.state == PathFacts::Missing;
    if (!(sameFolder && targetFolderSeen))
        ZqStandin::confirmKeptNames(source.path);
    if (!sameFolder && !targetFolderSeen)
        ZqStandin::confirmKeptNames(target.path);
}

// MoveFileW is MoveFileExW with MOVEFILE_COPY_ALLOWED. probe: a descriptor of the file being
// moved through which the holds of other handles can be asked, or -1.
BOOL moveEntry(const char *call, LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags,
               int probe = -1)
{
    Target source;
    Target target;
    const ZqStandin::PathLook targetLook = (flags & MOVEFILE_REPLACE_EXISTING)
                                                   ? ZqStandin::PathLook::AsWritten
                                                   : ZqStandin::PathLook::NewName;
    if (!resolveSourceAndTarget(call, existingFileName, newFileName, &source, &target, targetLook))
        return FALSE;
    struct stat status;
    if (!lookUp(source, false, &status))
        return FALSE;
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
        const DWORD held = probe >= 0 ? holdErrorOn(probe, false) : holdError(source.path, false);
        if (held)
            return fail(held);
    }
    std::string destination = target.path;
    if (destination == source.path) {
        // The new name found the old entry without regard to case: a change of case only.
        destination = parentOf(target.path) + "/" + lastNameOf(newFileName);
        if (destination == source.path)
            return TRUE;
    }
    confirmFoldersOfMove(source, target);
    const bool copyAllowed = (flags & MOVEFILE_COPY_ALLOWED) != 0;
    // A change of case renames the entry itself: there is nothing else to replace.
    const BOOL moved =
            (flags & MOVEFILE_REPLACE_EXISTING) && destination == target.path
                    ? renameReplacing(source, target, status, copyAllowed)
                    : renameWithoutReplacing(source.path, destination, status, copyAllowed);
    if (!moved)
        return FALSE;
    ZqStandin::noteEntryMoved(source.path, destination);
    return TRUE;
}

} // namespace

BOOL ZqStandin::renameOpenFile(HANDLE file, const WCHAR *newName, bool replace)
{
    OpenFile open;
    if (!findOpenFile("SetFileInformationByHandle", file, &open))
        return FALSE;
    if (!open.mayDelete)
        return fail(ERROR_ACCESS_DENIED);
    // No copy: a rename through a handle stays on its file system.
    const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING : 0;
    Target target;
    if (!moveEntry("", open.windowsPath.c_str(), newName, flags, open.probesHolds ? open.fd : -1) ||
        (!open.linkPath.empty() && !resolveTarget(newName, &target)))
        return FALSE;
    openFiles().use(file, [&](OpenFile &entry) {
        entry.windowsPath = newName;
        entry.linkPath = open.linkPath.empty() ? std::string() : target.path;
    });
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    return moveEntry("MoveFileW", existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    constexpr DWORD known =
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    if (flags & ~known)
        return fail(ERROR_INVALID_PARAMETER);
    return moveEntry("MoveFileExW", existingFileName, newFileName, flags);
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    Target source;
    Target target;
    if (!resolveSourceAndTarget("CopyFileW", existingFileName, newFileName, &source, &target))
        return FALSE;
    struct stat sourceStatus;
    if (!lookUp(source, true, &sourceStatus))
        return FALSE;
    if (S_ISDIR(sourceStatus.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    struct stat targetStatus;
    if (statusOf(target, true, &targetStatus) == 0) {
        if (failIfExists)
            return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(targetStatus.st_mode) || isReadOnly(targetStatus.st_mode))
            return fail(ERROR_ACCESS_DENIED);
        if (targetStatus.st_dev == sourceStatus.st_dev &&
            targetStatus.st_ino == sourceStatus.st_ino)
            return fail(ERROR_SHARING_VIOLATION);
    } else if (errno != ENOENT) {
        return fail(statusError(errno, target));
    }
    return createdEntry(target, copyFile(source.path, target.path, sourceStatus, failIfExists));
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    if (pathName && ZqStandin::exceedsFolderPathLimit(pathName))
        return fail(ERROR_FILENAME_EXCED_RANGE);
    Target target;
    if (!resolveCallTarget("CreateDirectoryW", pathName, &target, ZqStandin::PathLook::NewName))
        return FALSE;
    if (target.isStream())
        return fail(ERROR_INVALID_NAME);
    // mkdir would say EEXIST for any entry the mapping just saw, a dangling link too.
    if (target.facts.state == PathFacts::Exists)
        return fail(ERROR_ALREADY_EXISTS);
    if (mkdir(target.path.c_str(), 0777) == 0)
        return createdEntry(target, TRUE);
    switch (errno) {
    case EEXIST:
        return fail(ERROR_ALREADY_EXISTS);
    case ENOENT:
    case ENOTDIR:
        return fail(ERROR_PATH_NOT_FOUND);
    default:
        return fail(errorFor(errno, target.path));
    }
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    Target target;
    if (!resolveCallTarget("RemoveDirectoryW", pathName, &target))
        return FALSE;
    if (target.isStream())
        return fail(ERROR_INVALID_NAME);
    struct stat status;
    if (!lookUp(target, false, &status))
        return FALSE;
    if (!isFolderLike(target, status))
        return fail(ERROR_DIRECTORY);
    // A folder held by a handle that shares no deletion stays; a link goes as itself.
    if (S_ISDIR(status.st_mode)) {
        if (const DWORD held = holdError(target.path, false))
            return fail(held);
    }
    ZqStandin::confirmKeptNames(target.path);
    const int result =
            S_ISLNK(status.st_mode) ? unlink(target.path.c_str()) : rmdir(target.path.c_str());
    if (result == 0) {
        ZqStandin::noteEntryRemoved(target.path);
        return TRUE;
    }
    switch (errno) {
    case ENOTEMPTY:
    case EEXIST:
        return fail(ERROR_DIR_NOT_EMPTY);
    case EBUSY:
        return fail(ERROR_SHARING_VIOLATION);
    default:
        return fail(errorFor(errno, target.path));
    }
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    if (zqFaults::callFails("CreateFileW", fileName))
        return INVALID_HANDLE_VALUE;
    OpenRequest request;
    request.access = desiredAccess;
    request.shareMode = shareMode;
    request.disposition = creationDisposition;
    request.flags = flagsAndAttributes;
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
        return failHandle(ERROR_INVALID_PARAMETER);
    if (isNullDeviceName(fileName))
        return openNullDevice(fileName, request);
    Target target;
    const ZqStandin::PathLook look = creationDisposition == CREATE_NEW
                                             ? ZqStandin::PathLook::NewName
                                             : ZqStandin::PathLook::AsWritten;
    if (!resolveTarget(fileName, &target, look))
        return INVALID_HANDLE_VALUE;
    if (target.isStream())
        return failHandle(ERROR_NOT_SUPPORTED);
    if ((flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) && isSymbolicLink(target))
        return openLinkItself(fileName, target, request);
    struct stat status;
    if (statusOf(target, true, &status) != 0) {
        if (errno != ENOENT)
            return failHandle(statusError(errno, target));
        if (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING)
            return failHandle(statusError(ENOENT, target));
        return createdEntry(target, createFile(fileName, target, request));
    }
    if (target.trailingSeparator && !S_ISDIR(status.st_mode))
        return failHandle(ERROR_INVALID_NAME);
    if (creationDisposition == CREATE_NEW)
        return failHandle(ERROR_FILE_EXISTS);
    if (S_ISDIR(status.st_mode))
        return openFolder(fileName, target, request);
    return openExistingFile(fileName, target, request, status);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                 LPFILETIME lastWriteTime)
{
    OpenFile open;
    if (!findOpenFile("GetFileTime", file, &open))
        return FALSE;
    FileDescription description;
    if (!ZqStandin::describeFile(open.fd, "", AT_EMPTY_PATH, &description))
        return fail(zqWin32ErrorFromErrno(errno));
    keepSize(file, open, description.size);
    if (creationTime)
        *creationTime = description.creationTime;
    if (lastAccessTime)
        *lastAccessTime = description.lastAccessTime;
    if (lastWriteTime)
        *lastWriteTime = description.lastWriteTime;
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME *, const FILETIME *lastAccessTime,
                 const FILETIME *lastWriteTime)
{
    OpenFile open;
    if (!findOpenFile("SetFileTime", file, &open))
        return FALSE;
    if (!open.mayWriteAttributes)
        return fail(ERROR_ACCESS_DENIED);
    const timespec times[2] = { hostTimeFrom(lastAccessTime), hostTimeFrom(lastWriteTime) };
    if (times[0].tv_nsec == UTIME_OMIT && times[1].tv_nsec == UTIME_OMIT)
        return TRUE;
    if (!setHostTimes(open, times))
        return fail(zqWin32ErrorFromErrno(errno));
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize)
{
    OpenFile open;
    if (!findOpenFile("GetFileSizeEx", file, &open))
        return FALSE;
    if (!fileSize)
        return fail(ERROR_INVALID_PARAMETER);
    if (open.keptSize >= 0) {
        fileSize->QuadPart = open.keptSize;
        return TRUE;
    }
    struct stat status;
    if (fstat(open.fd, &status) != 0)
        return fail(zqWin32ErrorFromErrno(errno));
    fileSize->QuadPart = S_ISREG(status.st_mode) ? static_cast<LONGLONG>(status.st_size) : 0;
    keepSize(file, open, fileSize->QuadPart);
    return TRUE;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS informationClass,
                                  LPVOID information, DWORD bufferSize)
{
    OpenFile open;
    if (!findOpenFile("GetFileInformationByHandleEx", file, &open))
        return FALSE;
    if (informationClass != FileAttributeTagInfo)
        return fail(ERROR_INVALID_PARAMETER);
    if (!information || bufferSize < sizeof(FILE_ATTRIBUTE_TAG_INFO))
        return fail(ERROR_BAD_LENGTH);
    if (!open.mayReadAttributes)
        return fail(ERROR_ACCESS_DENIED);
    FileDescription description;
    if (!ZqStandin::describeFile(open.fd, "", AT_EMPTY_PATH, &description))
        return fail(zqWin32ErrorFromErrno(errno));
    auto *tagInfo = static_cast<FILE_ATTRIBUTE_TAG_INFO *>(information);
    if (!open.linkPath.empty()) {
        // The descriptor of a link cannot be followed to tell a folder link from a file link.
        tagInfo->FileAttributes = ZqStandin::linkAttributes(AT_FDCWD, open.linkPath.c_str());
        tagInfo->ReparseTag = IO_REPARSE_TAG_SYMLINK;
        return TRUE;
    }
    tagInfo->FileAttributes = description.attributes;
    tagInfo->ReparseTag = zqFaults::presentedReparseTag(open.windowsPath.c_str());
    if (tagInfo->ReparseTag != 0)
        tagInfo->FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return TRUE;
}

namespace {

// How many of size bytes a transfer at the handle's position may move before the fault seam's
// limit for the handle's path; size when no rule applies.
size_t bytesBeforeLimit(int fd, uint64_t limit, size_t size)
{
    if (limit == UINT64_MAX)
        return size;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    const uint64_t done = position < 0 ? 0 : static_cast<uint64_t>(position);
    return done >= limit ? 0 : static_cast<size_t>(std::min<uint64_t>(limit - done, size));
}

// A synchronous transfer on a handle: its descriptor and how many bytes the fault seam lets it
// move before the limit's error.
struct Transfer
{
    int fd = -1;
    size_t allowed = 0;
    DWORD limitError = ERROR_SUCCESS;
    bool isPipe = false;
};

// Refuses what Windows refuses of a transfer before it reaches the host.
bool startTransfer(const char *call, HANDLE file, bool writes, const void *buffer, DWORD size,
                   LPDWORD count, LPOVERLAPPED overlapped, Transfer *transfer)
{
    OpenFile open;
    if (!findOpenFile(call, file, &open))
        return false;
    if (!count || overlapped || !buffer)
        return fail(ERROR_INVALID_PARAMETER);
    *count = 0;
    if (!(writes ? open.mayWriteData : open.mayReadData))
        return fail(ERROR_ACCESS_DENIED);
    if (writes && open.keptSize >= 0)
        keepSize(file, open, -1);
    const zqFaults::StreamFaults faults = zqFaults::streamFaults(open.windowsPath.c_str());
    transfer->fd = open.fd;
    transfer->isPipe = open.isPipe;
    transfer->allowed =
            bytesBeforeLimit(open.fd, writes ? faults.writeLimit : faults.readLimit, size);
    transfer->limitError = writes ? faults.writeError : faults.readError;
    return true;
}

// A pipe whose reader is gone fails the write with EPIPE (ERROR_NO_DATA on Windows) instead of
// raising SIGPIPE, which would end the process. A SIGPIPE that was pending before is left pending.
ssize_t writeIntoPipe(int fd, const char *data, size_t size)
{
    sigset_t pipeSignal;
    sigset_t previousMask;
    sigset_t pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    const ssize_t count = ::write(fd, data, size);
    const int error = errno;
    if (count < 0 && error == EPIPE && !wasPending) {
        const timespec noWait = { 0, 0 };
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = error;
    return count;
}

} // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
{
    Transfer transfer;
    if (!startTransfer("ReadFile", file, false, buffer, size, read, overlapped, &transfer))
        return FALSE;
    if (transfer.allowed == 0 && size > 0)
        return fail(transfer.limitError);
    ssize_t count = 0;
    do {
        count = ::read(transfer.fd, buffer, transfer.allowed);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return fail(zqWin32ErrorFromErrno(errno));
    // Windows tells the end of a pipe whose writer is gone as an error, not as a read of nothing.
    if (count == 0 && size > 0 && transfer.isPipe)
        return fail(ERROR_BROKEN_PIPE);
    *read = static_cast<DWORD>(count);
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    Transfer transfer;
    if (!startTransfer("WriteFile", file, true, buffer, size, written, overlapped, &transfer))
        return FALSE;
    const char *data = static_cast<const char *>(buffer);
    for (size_t done = 0; done < transfer.allowed;) {
        const size_t rest = transfer.allowed - done;
        const ssize_t count = transfer.isPipe ? writeIntoPipe(transfer.fd, data + done, rest)
                                              : ::write(transfer.fd, data + done, rest);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EPIPE)
            return fail(ERROR_NO_DATA);
        if (count <= 0)
            return fail(zqWin32ErrorFromErrno(count < 0 ? errno : ENOSPC));
        done += static_cast<size_t>(count);
        *written = static_cast<DWORD>(done);
    }
    if (transfer.allowed < size)
        return fail(transfer.limitError);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    OpenFile open;
    if (!findOpenFile("FlushFileBuffers", file, &open))
        return FALSE;
    if (!open.mayWriteData)
        return fail(ERROR_ACCESS_DENIED);
    int result = 0;
    do {
        result = ::fsync(open.fd);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? TRUE : fail(zqWin32ErrorFromErrno(errno));
}

bool ZqStandin::securedEntryOf(const char *call, HANDLE handle, DWORD neededAccess,
                               SecuredEntry *entry)
{
    OpenFile open;
    if (!findOpenFile(call, handle, &open))
        return false;
    if (open.isPipe || (open.securityAccess & neededAccess) != neededAccess)
        return fail(ERROR_ACCESS_DENIED);
    entry->isLink = !open.linkPath.empty();
    entry->hostPath = entry->isLink ? open.linkPath : "/proc/self/fd/" + std::to_string(open.fd);
    return true;
}

HANDLE ZqStandin::addPipeEnd(int fd, bool writeEnd)
{
    OpenFile end;
    end.fd = fd;
    end.isPipe = true;
    end.mayReadAttributes = true;
    end.mayReadData = !writeEnd;
    end.mayWriteData = writeEnd;
    return openFiles().add(std::move(end));
}

int ZqStandin::openFileDescriptor(const char *call, HANDLE handle, bool readsAttributes)
{
    OpenFile open;
    if (!findOpenFile(call, handle, &open))
        return -1;
    if (readsAttributes && !open.mayReadAttributes) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return open.fd;
}

BOOL CloseHandle(HANDLE object)
{
    if (object == INVALID_HANDLE_VALUE)
        return TRUE;
    OpenFile open;
    if (!openFiles().take(object, &open))
        return fail(ERROR_INVALID_HANDLE);
    close(open.fd);
    return zqFaults::callFails("CloseHandle", open.windowsPath.c_str()) ? FALSE : TRUE;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    std::string folder = "/tmp";
    for (const char *name : { "TMP", "TEMP" }) {
        const char *value = std::getenv(name);
        if (value && *value) {
            folder = value;
            break;
        }
    }
    if (folder[0] != '/') {
        char *current = getcwd(nullptr, 0);
        if (current)
            folder = std::string(current) + "/" + folder;
        std::free(current);
    }
    std::u16string path = ZqStandin::windowsFormFromHost(folder);
    if (path.back() != u'\\')
        path += u'\\';
    if (!buffer || path.size() >= bufferLength)
        return static_cast<DWORD>(path.size() + 1);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

errno_t _wfopen_s(FILE **stream, const WCHAR *fileName, const WCHAR *mode)
{
    if (!stream)
        return EINVAL;
    *stream = nullptr;
    OpenMode openMode;
    if (!fileName || !parseMode(mode, &openMode))
        return EINVAL;
    if (zqFaults::callFails("_wfopen_s", fileName))
        return crtErrnoFor(GetLastError());
    Target target;
    if (!resolveTarget(fileName, &target))
        return crtErrnoFor(GetLastError());
    FILE *opened = target.isStream() ? openAlternateStream(fileName, target, openMode)
                                     : openFileStream(fileName, target, openMode);
    if (!opened)
        return crtErrnoFor(GetLastError());
    if (openMode.creates())
        createdEntry(target, TRUE);
    *stream = opened;
    return 0;
}
