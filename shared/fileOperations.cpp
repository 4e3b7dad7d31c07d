#include "fileOperations.h"

#include "errorTexts.h"
#include "hostPaths.h"
#include "paths.h"
#include "smallFiles.h"
#include "systemLookups.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace {

// Below this length a path reaches Windows as it is, without a copy.
constexpr int plainPathLimit = 240;
// CreateDirectoryW keeps room for an 8.3 name inside the new folder: without the long-path prefix
// it refuses a path of MAX_PATH - 12 characters or more.
constexpr int plainFolderPathLimit = 248;
constexpr int copyBlockSize = 1048576;
// A copy pauses after blocks 2, 5, 8 and so on.
constexpr int pauseEveryBlocks = 3;
constexpr int pauseAfterBlock = 2;
// The odds of the pause after a copy that made none: one in this many.
constexpr int smallCopyPauseOdds = 15;

zqFileOperations::PauseFunction copyPause = sleepMs;

bool isSeparator(WCHAR c)
{
    return c == WCHAR('\\') || c == WCHAR('/');
}

bool sameText(const CFixedStringW500 &a, const CFixedStringW500 &b)
{
    if (a.length() != b.length())
        return false;
    for (int i = 0; i < a.length(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// Whether the long-path rule kept all of path behind its prefix: "\\?\UNC" takes the place of one
// of a network path's two backslashes, "\\?\" goes in front of any other path.
bool keptWhole(const CFixedStringW500 &path, const CFixedStringW500 &longForm)
{
    if (sameText(path, longForm))
        return true;
    const bool network = path.length() >= 2 && isSeparator(path.at(0)) && isSeparator(path.at(1));
    return longForm.length() == path.length() + (network ? 6 : 4);
}

const WCHAR *refuseLength()
{
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
}

const WCHAR *longFormOf(const CFixedStringW500 &path, CFixedStringW500 &storage)
{
    longPathW(storage, path);
    return keptWhole(path, storage) ? storage.text() : refuseLength();
}

const WCHAR *win32PathW(const CFixedStringW500 &path, CFixedStringW500 &storage)
{
    return path.length() < plainPathLimit ? path.text() : longFormOf(path, storage);
}

QString refusedLengthText()
{
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return errorTextW(ERROR_FILENAME_EXCED_RANGE).toQString();
}

bool isFile(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolderAt(const WCHAR *path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isExistingFile(const WCHAR *path)
{
    return isFile(GetFileAttributesW(path));
}

bool reportAbsent(CTimeValue *time, qint64 *size)
{
    if (time)
        *time = CTimeValue();
    if (size)
        *size = 0;
    return false;
}

QString withWindowsError(const char *text, DWORD code)
{
    return QLatin1String(text) + errorTextW(static_cast<int>(code)).toQString() + QLatin1Char('.');
}

// Allocated once and kept for the life of the program: a fresh megabyte for every file costs more
// than copying a small file.
char *copyBuffer()
{
    static std::unique_ptr<char[]> buffer;
    if (!buffer)
        buffer.reset(new (std::nothrow) char[copyBlockSize]);
    return buffer.get();
}

// The two handles of one copy; whatever is open is closed when the copy ends.
class CopyHandles
{
public:
    ~CopyHandles()
    {
        closeSource();
        if (target != INVALID_HANDLE_VALUE)
            CloseHandle(target);
    }

    void closeSource()
    {
        if (source != INVALID_HANDLE_VALUE)
            CloseHandle(source);
        source = INVALID_HANDLE_VALUE;
    }

    // A network share may report at the close what a write left for later; a failed close keeps
    // its reason as the last error.
    bool closeTarget()
    {
        const HANDLE handle = target;
        target = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != FALSE;
    }

    HANDLE source = INVALID_HANDLE_VALUE;
    HANDLE target = INVALID_HANDLE_VALUE;
};

// The code of a write that failed; one that came short without a reason is a write fault.
DWORD writeFailure()
{
    const DWORD code = GetLastError();
    return code ? code : ERROR_WRITE_FAULT;
}

// 0 when every block went across, else the Windows code of the failed read or write. Each block
// goes in one write: on a share every call is a round trip.
DWORD copyBlocks(CopyHandles &handles, zqFileOperations::BlockReader &reader, char *buffer,
                 int pauseMs, bool *paused, qint64 *copied)
{
    int blocks = 0;
    for (;;) {
        DWORD read = 0;
        if (!reader.read(buffer, copyBlockSize, &read))
            return GetLastError();
        if (read == 0)
            return 0;
        DWORD written = 0;
        if (!WriteFile(handles.target, buffer, read, &written, nullptr) || written != read)
            return writeFailure();
        *copied += read;
        ++blocks;
        if (pauseMs > 0 && blocks % pauseEveryBlocks == pauseAfterBlock) {
            copyPause(pauseMs);
            *paused = true;
        }
    }
}

// A copy too short for the regular pauses sometimes pauses once, so that many small copies in a
// row still leave the network share some air.
void pauseAfterSmallCopy(int pauseMs)
{
    if (std::rand() % smallCopyPauseOdds == 1)
        copyPause(pauseMs);
}

bool isReparsePoint(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Reparse tags under which a file or folder keeps its own data, only stored another way: a
// deduplicated or single-instance file, a compressed system file, a file whose data a storage
// manager or a cloud service holds elsewhere. Every other reparse point may stand for another name.
bool isOwnStorageTag(DWORD tag)
{
    if ((tag & ~DWORD(IO_REPARSE_TAG_CLOUD_MASK)) == DWORD(IO_REPARSE_TAG_CLOUD))
        return true;
    switch (tag) {
    case DWORD(IO_REPARSE_TAG_DEDUP):
    case DWORD(IO_REPARSE_TAG_SIS):
    case DWORD(IO_REPARSE_TAG_WOF):
    case DWORD(IO_REPARSE_TAG_HSM):
    case DWORD(IO_REPARSE_TAG_HSM2):
    case DWORD(IO_REPARSE_TAG_STORAGE_SYNC):
        return true;
    default:
        return false;
    }
}

// The answers by which a file system tells that it keeps no tags to be asked for.
bool isUnsupportedQuery(DWORD error)
{
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION;
}

// The tag that the folder's listing gives the one name; false when the listing finds nothing or
// shows no reparse point.
bool listedReparseTag(const WCHAR *windowsPath, DWORD *tag)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(windowsPath, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    *tag = found.dwReserved0;
    return isReparsePoint(found.dwFileAttributes);
}

// What a handle opened on the entry itself, not on what a link leads to, tells of it; attribute
// access alone leaves every other opener be. False, with the last error, when the entry cannot be
// opened or asked.
bool readEntryItself(const WCHAR *windowsPath, FILE_ATTRIBUTE_TAG_INFO *information)
{
    const HANDLE entry = CreateFileW(
            windowsPath, FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE)
        return false;
    const bool read = GetFileInformationByHandleEx(entry, FileAttributeTagInfo, information,
                                                   sizeof *information) != FALSE;
    zqFileOperations::closeHandleKeepingError(entry);
    return read;
}

// A handle that answers without the reparse mark gives the tag 0: Wine follows a link even for
// such a handle and describes what it leads to.
bool readReparseTag(const WCHAR *windowsPath, DWORD *tag)
{
    FILE_ATTRIBUTE_TAG_INFO information = {};
    if (!readEntryItself(windowsPath, &information))
        return isUnsupportedQuery(GetLastError()) && listedReparseTag(windowsPath, tag);
    *tag = isReparsePoint(information.FileAttributes) ? information.ReparseTag : 0;
    return true;
}

// Appends count characters of text to line as far as its capacity allows.
void appendCut(char *line, int *length, const char *text, int count)
{
    const int room = CFixedString5000::capacity - *length;
    const int taken = count < room ? count : room;
    for (int i = 0; i < taken; ++i)
        line[*length + i] = text[i];
    *length += taken;
}

} // namespace

namespace zqFileOperations {

const WCHAR *win32Path(const QString &path, CFixedStringW500 &storage)
{
    if (path.size() > CFixedStringW500::capacity)
        return refuseLength();
    if (path.size() < plainPathLimit)
        return reinterpret_cast<const WCHAR *>(path.utf16());
    return longFormOf(CFixedStringW500(path), storage);
}

bool isLink(DWORD attributes, DWORD reparseTag)
{
    if (!isReparsePoint(attributes))
        return false;
    return IsReparseTagNameSurrogate(reparseTag) || !isOwnStorageTag(reparseTag);
}

bool isLinkPath(const WCHAR *windowsPath, DWORD attributes)
{
    if (!isReparsePoint(attributes))
        return false;
    DWORD tag = 0;
    return !readReparseTag(windowsPath, &tag) || isLink(attributes, tag);
}

bool removeLink(const WCHAR *windowsPath, bool toFolder)
{
    FILE_ATTRIBUTE_TAG_INFO itself = {};
    if (!readEntryItself(windowsPath, &itself))
        return false;
    if (!isReparsePoint(itself.FileAttributes)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return toFolder ? RemoveDirectoryW(windowsPath) != FALSE : DeleteFileW(windowsPath) != FALSE;
}

bool toWholeLongPath(CFixedStringW500 &path)
{
    CFixedStringW500 longForm;
    if (!longFormOf(path, longForm))
        return false;
    path = longForm;
    return true;
}

BlockReader::BlockReader(HANDLE file, qint64 size, SizeRule rule)
    : m_file(file)
    , m_size(size)
    , m_rule(size < 0 ? SizeRule::AsOpened : rule)
    , m_ended(size == 0 && m_rule == SizeRule::AsOpened)
{}

bool BlockReader::read(char *buffer, DWORD capacity, DWORD *count)
{
    *count = 0;
    if (m_ended)
        return true;
    const DWORD requested = request(capacity);
    if (!ReadFile(m_file, buffer, requested, count, nullptr))
        return false;
    m_read += *count;
    if (m_rule == SizeRule::AsListed)
        m_ended = endsAsListed(requested, *count);
    else
        m_ended = *count == 0 || m_read == m_size ||
                  (m_size >= 0 && m_read > m_size && *count < capacity);
    return true;
}

// A listed size is reached by a read that asks one byte more than is left: its answer alone tells
// whether the file ends there.
DWORD BlockReader::request(DWORD capacity) const
{
    if (m_rule != SizeRule::AsListed)
        return capacity;
    const qint64 left = m_size - m_read;
    return left < qint64(capacity) ? DWORD(left + 1) : capacity;
}

// A file past its listed size is read no further: it is not the file that was listed.
bool BlockReader::endsAsListed(DWORD requested, DWORD count) const
{
    return count == 0 || m_read > m_size || (m_read == m_size && count < requested);
}

void closeHandleKeepingError(HANDLE handle)
{
    const DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
}

bool setHandleTimes(HANDLE file, const CTimeValue &time)
{
    FILETIME fileTime = {};
    secondsToFileTime(static_cast<quint32>(time.seconds), fileTime);
    return SetFileTime(file, &fileTime, &fileTime, &fileTime) != FALSE;
}

HANDLE openToRead(const WCHAR *path)
{
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

PauseFunction setCopyPause(PauseFunction pause)
{
    const PauseFunction previous = copyPause;
    copyPause = pause;
    return previous;
}

} // namespace zqFileOperations

using zqFileOperations::win32Path;

namespace {

const WCHAR *win32FolderPath(const QString &path, CFixedStringW500 &storage)
{
    if (path.size() < plainFolderPathLimit || path.size() > CFixedStringW500::capacity)
        return win32Path(path, storage);
    const CFixedStringW500 text(path);
    storage = text;
    toLongPathFormW(storage);
    return keptWhole(text, storage) ? storage.text() : refuseLength();
}

// The two paths of a move or a copy in the form a wide Win32 call takes; either is null when it
// does not fit.
struct Win32PathPair
{
    Win32PathPair(const QString &source, const QString &target)
        : from(win32Path(source, sourceStorage))
        , to(win32Path(target, targetStorage))
    {}

    bool fits() const { return from && to; }

    CFixedStringW500 sourceStorage;
    CFixedStringW500 targetStorage;
    const WCHAR *from;
    const WCHAR *to;
};

} // namespace

bool fileExists(const QString &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32Path(path, storage);
    return windowsPath && isExistingFile(windowsPath);
}

bool fileExistsW(const CFixedStringW500 &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32PathW(path, storage);
    return windowsPath && isExistingFile(windowsPath);
}

bool dirExists(const QString &path)
{
    if (path.size() < 3)
        return false;
    QString folder = path;
    if (folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32Path(folder, storage);
    if (!windowsPath)
        return false;
    const DWORD attributes = GetFileAttributesW(windowsPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileInfo(const QString &path, CTimeValue *time, qint64 *size)
{
    if (path.size() > CFixedStringW500::capacity) {
        refuseLength();
        return reportAbsent(time, size);
    }
    return fileInfoW(CFixedStringW500(path), time, size);
}

bool fileInfoW(const CFixedStringW500 &path, CTimeValue *time, qint64 *size)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32PathW(path, storage);
    if (!windowsPath || !isExistingFile(windowsPath))
        return reportAbsent(time, size);
    const HANDLE file =
            CreateFileW(windowsPath, 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return reportAbsent(time, size);

    if (time) {
        FILETIME lastWrite = {};
        *time = GetFileTime(file, nullptr, nullptr, &lastWrite) ? fileTimeToSeconds(lastWrite)
                                                                : CTimeValue();
    }
    if (size) {
        LARGE_INTEGER fileSize = {};
        if (!GetFileSizeEx(file, &fileSize)) {
            zqFileOperations::closeHandleKeepingError(file);
            return false;
        }
        *size = fileSize.QuadPart;
    }
    CloseHandle(file);
    return true;
}

// The folder is named by its absolute path: QDir takes a relative name relative to its own path,
// so a relative folder would otherwise be looked for inside itself and never removed.
bool removeDir(const QString &path)
{
    const QDir folder(hostPath(path));
    return folder.rmdir(folder.absolutePath());
}

namespace {

// Where the stream's name starts in a path that addresses an alternate stream of a file
// ("setup.exe:Zone.Identifier"), else -1. A drive's colon is no stream's.
int streamColon(const QString &path)
{
    const int nameAt =
            std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1;
    return path.indexOf(QLatin1Char(':'), std::max(nameAt, 2));
}

QString deletionFailure(DWORD code)
{
    // Gone between the look and the deletion: what was wanted has happened.
    if (code == ERROR_FILE_NOT_FOUND)
        return QString();
    return withWindowsError("Unable to delete file; ", code);
}

// A read-only file refuses the deletion of its streams. Its attributes are cleared of that for
// the deletion alone, on the file's own path, as the stream is gone after it; refusal is the
// code of the first refusal when they cannot be.
QString deleteStreamOfReadOnlyFile(const QString &file, const WCHAR *stream, DWORD attributes,
                                   DWORD refusal)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32Path(file, storage);
    const DWORD writable = attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (!windowsPath ||
        !SetFileAttributesW(windowsPath, writable ? writable : FILE_ATTRIBUTE_NORMAL))
        return deletionFailure(refusal);
    const bool deleted = DeleteFileW(stream) != FALSE;
    const DWORD code = GetLastError();
    if (!SetFileAttributesW(windowsPath, attributes))
        return withWindowsError("Unable to restore the attributes of the file; ", GetLastError());
    return deleted ? QString() : deletionFailure(code);
}

// The attributes of a stream are those of its file: clearing them for the stream's sake would
// strip the file of read-only, hidden and system, and cost a call for every file.
QString deleteStream(const QString &path, int colon, const WCHAR *windowsPath, DWORD attributes,
                     bool isLink)
{
    if (DeleteFileW(windowsPath))
        return QString();
    const DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY) && !isLink)
        return deleteStreamOfReadOnlyFile(path.left(colon), windowsPath, attributes, code);
    return deletionFailure(code);
}

} // namespace

QString deleteFile(const QString &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32Path(path, storage);
    if (!windowsPath)
        return refusedLengthText();
    const DWORD attributes = GetFileAttributesW(windowsPath);
    if (!isFile(attributes))
        return QString();
    const bool isLink = zqFileOperations::isLinkPath(windowsPath, attributes);
    const int colon = streamColon(path);
    if (colon >= 0)
        return deleteStream(path, colon, windowsPath, attributes, isLink);
    return zqFileOperations::deleteSeenFile(windowsPath, attributes, isLink);
}

QString zqFileOperations::deleteSeenFile(const WCHAR *windowsPath, DWORD attributes, bool isLink)
{
    // Read-only, hidden and system files refuse deletion until their attributes are cleared. A
    // link's are left alone: clearing them would reach through it to what it leads to.
    const DWORD refusing = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if ((attributes & refusing) && !isLink)
        SetFileAttributesW(windowsPath, FILE_ATTRIBUTE_NORMAL);
    if (isLink ? removeLink(windowsPath, false) : DeleteFileW(windowsPath) != FALSE)
        return QString();
    return deletionFailure(GetLastError());
}

namespace {

bool isSameFile(const QString &source, const QString &target, FileIdentity *sourceFile)
{
    FileIdentity targetFile;
    return fileIdentity(source, sourceFile) && fileIdentity(target, &targetFile) &&
           sourceFile->isSameAs(targetFile);
}

// The one name of the file, spelt alike, is where the file is already. A name in another case is
// spelt anew by the rename, and a second name of the file (a hard link) is refused by it: nothing
// is deleted either way.
bool moveOntoItself(const Win32PathPair &paths, const QString &source, const QString &target,
                    const FileIdentity &file)
{
    if (file.links <= 1 && fileNameOfPath(source) == fileNameOfPath(target))
        return true;
    return MoveFileW(paths.from, paths.to) != FALSE;
}

} // namespace

bool moveFile(const QString &source, const QString &target)
{
    const Win32PathPair paths(source, target);
    if (!paths.fits())
        return false;
    // Tested before the target goes: a missing source must not cost the target.
    if (!isExistingFile(paths.from))
        return false;
    FileIdentity sourceFile;
    if (isExistingFile(paths.to) && isSameFile(source, target, &sourceFile))
        return moveOntoItself(paths, source, target, sourceFile);
    if (!deleteFile(target).isEmpty())
        return false;
    return MoveFileW(paths.from, paths.to) != FALSE;
}

bool moveToFreeName(const QString &source, const QString &target)
{
    const Win32PathPair paths(source, target);
    return paths.fits() && MoveFileW(paths.from, paths.to) != FALSE;
}

bool replaceFile(const QString &source, const QString &target)
{
    const Win32PathPair paths(source, target);
    if (!paths.fits())
        return false;
    const WCHAR *from = paths.from;
    const WCHAR *to = paths.to;
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING))
        return true;
    const DWORD code = GetLastError();
    // Windows replaces no read-only file; deleteFile clears the attribute the same way.
    const DWORD attributes = GetFileAttributesW(to);
    if (code != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(code);
        return false;
    }
    SetFileAttributesW(to, attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING))
        return true;
    const DWORD retryCode = GetLastError();
    SetFileAttributesW(to, attributes);
    SetLastError(retryCode);
    return false;
}

bool createDir(const QString &path)
{
    if (path.size() <= 3)
        return true;
    CFixedStringW500 storage;
    // Refused before any parent is made: the parents of a path too long still fit.
    const WCHAR *windowsPath = win32FolderPath(path, storage);
    if (!windowsPath)
        return false;
    if (dirExists(path))
        return true;
    const QString parent = parentDir(path);
    if (parent == path || !createDir(parent))
        return false;
    return CreateDirectoryW(windowsPath, nullptr) != FALSE;
}

bool setFileTimes(const QString &path, const CTimeValue *time)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32Path(path, storage);
    if (!windowsPath)
        return false;
    // A link gets its own times: through it they would land on whatever it leads to, outside the
    // root perhaps (a renamed program that is a link).
    const HANDLE file = CreateFileW(windowsPath, FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_NO_BUFFERING | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool set = zqFileOperations::setHandleTimes(file, time ? *time : CTimeValue(true));
    zqFileOperations::closeHandleKeepingError(file);
    return set;
}

namespace zqFileOperations {

bool storeAndClose(HANDLE file, const CTimeValue *time)
{
    if (!FlushFileBuffers(file)) {
        closeHandleKeepingError(file);
        return false;
    }
    if (time)
        setHandleTimes(file, *time);
    return CloseHandle(file) != FALSE;
}

void deleteKeepingError(const QString &path)
{
    const DWORD error = GetLastError();
    deleteFile(path);
    SetLastError(error);
}

} // namespace zqFileOperations

namespace {

// As the run-time library opens a file to write: nobody else may open it meanwhile. GENERIC_WRITE
// lets the copy's times be set before the handle closes. A link of the name is taken as itself,
// so the file is never made where it leads, outside the root perhaps.
HANDLE createToWrite(const WCHAR *path, DWORD disposition)
{
    return CreateFileW(path, GENERIC_WRITE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// What keeps a new file from being made where another entry has the name (a read-only file
// among them, or a link, which a truncation would reach through).
bool nameIsTaken(DWORD error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
           error == ERROR_ACCESS_DENIED;
}

// Nothing is there in the common case, a target made new needs no look first. Something that is
// there is deleted as ever and the file made new in its place: an entry that takes the name
// meanwhile, a link among them, is refused rather than cut or followed.
HANDLE openCopyTarget(const QString &target, const WCHAR *to, QString *error)
{
    HANDLE created = createToWrite(to, CREATE_NEW);
    if (created == INVALID_HANDLE_VALUE && nameIsTaken(GetLastError())) {
        *error = deleteFile(target);
        if (!error->isEmpty())
            return INVALID_HANDLE_VALUE;
        created = createToWrite(to, CREATE_NEW);
    }
    if (created == INVALID_HANDLE_VALUE) {
        // Windows tells a folder of the name as a file that exists, or as access denied.
        const DWORD code = GetLastError();
        *error = isFolderAt(to) ? QStringLiteral("Unable to open output file: ") +
                                          folderInTheWayText(target) + QLatin1Char('.')
                                : withWindowsError("Unable to open output file: ", code);
    }
    return created;
}

// 0 when what was written through the target's handle is stored and the handle closed, else the
// Windows code of the step that failed.
DWORD finishWrittenFile(CopyHandles &handles, const CTimeValue *time)
{
    const HANDLE target = std::exchange(handles.target, INVALID_HANDLE_VALUE);
    return zqFileOperations::storeAndClose(target, time) ? 0 : GetLastError();
}

void discardWrittenFile(CopyHandles &handles, const QString &path)
{
    if (handles.target != INVALID_HANDLE_VALUE)
        handles.closeTarget();
    zqFileOperations::deleteKeepingError(path);
}

// A source that cannot be opened is reported missing where no file has its name (a folder may),
// and as unreadable otherwise.
QString sourceOpenFailure(const WCHAR *source, DWORD code)
{
    if (!isExistingFile(source))
        return QStringLiteral("Source file does not exist.");
    return withWindowsError("Unable to open input file: ", code);
}

// The time and size of the open source, as fileInfo reads them; false where fileInfo would find
// no size.
bool sourceTimeAndSize(HANDLE source, CTimeValue *time, qint64 *size)
{
    FILETIME lastWrite = {};
    *time = GetFileTime(source, nullptr, nullptr, &lastWrite) ? fileTimeToSeconds(lastWrite)
                                                              : CTimeValue();
    LARGE_INTEGER fileSize = {};
    if (!GetFileSizeEx(source, &fileSize))
        return false;
    *size = fileSize.QuadPart;
    return true;
}

} // namespace

QString copyFile(const QString &source, const QString &target, int pauseMs)
{
    qint64 copied = 0;
    return copyFile(source, target, pauseMs, &copied);
}

QString copyFile(const QString &source, const QString &target, int pauseMs, qint64 *copied)
{
    return copyFile(source, target, pauseMs, ListedFile(), copied);
}

QString copyFile(const QString &source, const QString &target, int pauseMs,
                 const ListedFile &listed, qint64 *copied)
{
    *copied = 0;
    const Win32PathPair paths(source, target);
    if (!paths.fits())
        return refusedLengthText();

    // The source is opened before the target is touched: a source that cannot be read must not
    // cost the target.
    CopyHandles handles;
    handles.source = zqFileOperations::openToRead(paths.from);
    if (handles.source == INVALID_HANDLE_VALUE)
        return sourceOpenFailure(paths.from, GetLastError());
    CTimeValue sourceTime = listed.time;
    qint64 sourceSize = listed.size;
    if (listed.size < 0 && !sourceTimeAndSize(handles.source, &sourceTime, &sourceSize))
        return QStringLiteral("Source file does not exist.");

    char *buffer = copyBuffer();
    if (!buffer)
        return QStringLiteral("No memory left.");

    QString openError;
    handles.target = openCopyTarget(target, paths.to, &openError);
    if (handles.target == INVALID_HANDLE_VALUE)
        return openError;

    bool paused = false;
    using zqFileOperations::BlockReader;
    BlockReader reader(handles.source, sourceSize,
                       listed.size < 0 ? BlockReader::SizeRule::AsOpened
                                       : BlockReader::SizeRule::AsListed);
    DWORD failure = copyBlocks(handles, reader, buffer, pauseMs, &paused, copied);
    handles.closeSource();
    // A listing may tell an old size: a source of another size is copied again as it is, with its
    // own size and time, as one that no listing told of.
    const bool changed = !failure && listed.size >= 0 && reader.sizeDiffers();
    if (!failure && !changed)
        failure = finishWrittenFile(handles, &sourceTime);
    if (failure || changed) {
        discardWrittenFile(handles, target);
        *copied = 0;
        if (changed)
            return copyFile(source, target, pauseMs, ListedFile(), copied);
        return errorTextW(static_cast<int>(failure)).toQString();
    }

    if (pauseMs > 0 && !paused)
        pauseAfterSmallCopy(pauseMs);
    return QString();
}

QString writeWholeFile(const QString &path, const QByteArray &bytes)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32Path(path, storage);
    if (!windowsPath)
        return refusedLengthText();
    // A name already taken goes as a copy's target does; then the file is written as new.
    QString openError;
    const HANDLE file = openCopyTarget(path, windowsPath, &openError);
    if (file == INVALID_HANDLE_VALUE)
        return openError;
    if (zqFileOperations::storeNewFile(file, path, bytes))
        return QString();
    return errorTextW(static_cast<int>(GetLastError())).toQString();
}

QString folderInTheWayText(const QString &path)
{
    return QStringLiteral("the folder '") + path + QStringLiteral("' is in the way");
}

bool fileIdentity(const QString &path, FileIdentity *identity)
{
    QString name = path;
    // "C:" without its '\' would name the drive's current folder.
    if (name.size() > 3 && name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    CFixedStringW500 storage;
    const WCHAR *windowsPath = win32Path(name, storage);
    if (!windowsPath)
        return false;
    // Backup semantics open folders as well; a handle for the attributes alone holds nothing.
    const HANDLE file = CreateFileW(windowsPath, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = GetFileInformationByHandle(file, &information) != FALSE;
    zqFileOperations::closeHandleKeepingError(file);
    if (!known)
        return false;
    *identity = identityOf(information);
    return true;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION &information)
{
    FileIdentity identity;
    identity.volumeSerialNumber = information.dwVolumeSerialNumber;
    identity.fileIndex = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.links = information.nNumberOfLinks;
    return identity;
}

namespace {

// The line as the run-time library's text mode writes it: every LF as CR LF.
QByteArray stampedLine(const CFixedString5000 &text)
{
    char line[CFixedString5000::capacity];
    int length = 0;
    const CFixedString250 stamp = CTimeValue(true).toLineStamp();
    appendCut(line, &length, stamp.data(), stamp.length());
    appendCut(line, &length, ": ", 2);
    appendCut(line, &length, text.data(), text.length());
    appendCut(line, &length, "\n", 1);
    return QByteArray(line, length).replace("\n", "\r\n");
}

} // namespace

// Through a handle on the file itself, as every other writer of the program writes: a link of the
// name, which the run-time library's stream would follow, is refused.
bool appendLogLine(CFixedString250 path, CFixedString5000 text)
{
    return zqFileOperations::appendToFile(CFixedStringW500(path.data()).toQString(),
                                          stampedLine(text));
}

bool appendLogLine(const QString &path, const CFixedString5000 &text)
{
    if (path.size() > CFixedString250::capacity) {
        refuseLength();
        return false;
    }
    return appendLogLine(CFixedString250(path), text);
}

bool appendLogLineW(const QString &path, const CFixedString5000 &text)
{
    return zqFileOperations::appendToFile(path, stampedLine(text));
}
