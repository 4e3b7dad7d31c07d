// The file-system operations that the engine, the window and the folder clean-up share: existence
// tests, time and size, deletion, moving, folder creation, file times, the block copy with pauses
// and the text-line writer. Failures come back as false or as an error text that is empty on
// success.
//
// A path that does not fit whole into the 500 code units of a CFixedStringW500 (its long-path
// form included) is refused with the last error ERROR_FILENAME_EXCED_RANGE: cut short, it would
// name another file.
#pragma once

#include "CFixedString.h"
#include "CTimeValue.h"

#include <QByteArray>
#include <QString>

bool fileExists(const QString &path);
bool fileExistsW(const CFixedStringW500 &path);
bool dirExists(const QString &path);
// time and size may be null; both are set to 0 when the file is absent.
bool fileInfo(const QString &path, CTimeValue *time, qint64 *size);
bool fileInfoW(const CFixedStringW500 &path, CTimeValue *time, qint64 *size);
bool removeDir(const QString &path);
// A link is deleted itself; what it leads to is left as it is.
QString deleteFile(const QString &path);
// A target that is the source itself, under another spelling, is no file to make way for: the
// move leaves the file where it is, or gives it the target's spelling where that differs in case.
bool moveFile(const QString &source, const QString &target);
// Puts source in target's place in one step: there is no moment without either. On failure both
// stay as they were and the last error tells why.
bool replaceFile(const QString &source, const QString &target);
// Gives source the name target where that name is free; a taken one (a link too) is left as it
// is, with ERROR_ALREADY_EXISTS.
bool moveToFreeName(const QString &source, const QString &target);
bool createDir(const QString &path);
// A null time stands for the current time.
bool setFileTimes(const QString &path, const CTimeValue *time);
// pauseMs of 0 or less copies without any pause.
QString copyFile(const QString &source, const QString &target, int pauseMs);
// The same; *copied receives the size of the copy when it succeeds, else 0.
QString copyFile(const QString &source, const QString &target, int pauseMs, qint64 *copied);
// What a listing of its folder told of a file: its size and last-write time. A negative size is
// none told.
struct ListedFile
{
    qint64 size = -1;
    CTimeValue time;
};
// The same for a source that a listing told of: the copy asks the source for neither its size nor
// its time and gives the copy the listed time. A listing may tell an old size: a source that holds
// another number of bytes is copied again as it is, with its own size and time.
QString copyFile(const QString &source, const QString &target, int pauseMs,
                 const ListedFile &listed, qint64 *copied);
// Writes bytes as the whole of a new file, as copyFile writes a copy: whatever has the name is
// deleted first (a link itself, never what it leads to), and the data is stored before the close.
// A file that could not be written whole is deleted. The error text, empty on success.
QString writeWholeFile(const QString &path, const QByteArray &bytes);
// Why no file can be made or read at path: a folder has its name. To follow a text such as
// "Unable to open output file: ".
QString folderInTheWayText(const QString &path);
// The line is appended through a handle on the file itself: a link of the name is refused
// (ERROR_ACCESS_DENIED), never written through.
bool appendLogLine(CFixedString250 path, CFixedString5000 text);
// Refuses a path of more than 250 characters, which the narrow form would cut.
bool appendLogLine(const QString &path, const CFixedString5000 &text);
// The same line through the wide form of the path, its long-path form beyond 240 characters.
bool appendLogLineW(const QString &path, const CFixedString5000 &text);

// Which file or folder a path leads to, whatever its spelling: the same on the same volume under
// the same index. Links are followed.
struct FileIdentity
{
    DWORD volumeSerialNumber = 0;
    quint64 fileIndex = 0;
    DWORD links = 0; // the names the file has, hard links counted

    bool isSameAs(const FileIdentity &other) const
    {
        return volumeSerialNumber == other.volumeSerialNumber && fileIndex == other.fileIndex;
    }
};
// False, with the last error set, when the path leads nowhere that can be opened.
bool fileIdentity(const QString &path, FileIdentity *identity);
// The identity that an open handle's information tells.
FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION &information);

namespace zqFileOperations {

// The form in which path reaches a wide Win32 call: the QString's own text below 240 characters,
// else its long-path form built in storage. Null, with the last error ERROR_FILENAME_EXCED_RANGE,
// when the path does not fit whole into storage.
const WCHAR *win32Path(const QString &path, CFixedStringW500 &storage);

// Whether an entry is a link: a reparse point that may stand for another name. Windows marks more
// than links as reparse points: a deduplicated file, a compressed system file or a cloud file's
// placeholder carries FILE_ATTRIBUTE_REPARSE_POINT too, and is the plain file or folder it shows.
// Every other reparse point is a link: one whose tag stands for another name (a symbolic link, a
// junction, a link of the Linux subsystem or of a container), one of a tag not known here, and one
// whose tag reads 0, as Wine lists a host's link to a folder. reparseTag counts only when the
// attributes carry that mark, as a find's dwReserved0 holds the tag only then.
bool isLink(DWORD attributes, DWORD reparseTag);

// Whether the entry at windowsPath, with the attributes GetFileAttributesW gave for it, is a link
// itself; the entry is opened for its tag only when those attributes mark a reparse point. A
// handle that answers without the mark gives the tag 0; a file system that answers no tag query
// leaves the tag to the listing of that one name; one whose tag cannot be read at all is taken for
// a link: left alone, it cannot lead the program anywhere.
bool isLinkPath(const WCHAR *windowsPath, DWORD attributes);

// Removes the link at windowsPath itself, with RemoveDirectoryW for a link to a folder (a
// junction or a folder's symbolic link) and with DeleteFileW for one to a file; neither touches
// what it leads to. Only when a handle opened on the link itself shows the reparse mark: where
// even such a handle follows the link, as under Wine, a removal by the link's name would remove
// what it leads to; the link then stays, with the last error ERROR_NOT_SUPPORTED.
bool removeLink(const WCHAR *windowsPath, bool toFolder);

// Rewrites path in place into its long-path form, as far as that form keeps all of it; else
// leaves it as it is and gives false with the last error ERROR_FILENAME_EXCED_RANGE.
bool toWholeLongPath(CFixedStringW500 &path);

// Opens a file to read as the run-time library does: others may read it meanwhile, not write it.
HANDLE openToRead(const WCHAR *path);

// deleteFile for a file whose attributes a look or a listing has just told, and whether it is a
// link: no further look before the deletion.
QString deleteSeenFile(const WCHAR *windowsPath, DWORD attributes, bool isLink);

// Closes a handle without losing the last error of what failed before.
void closeHandleKeepingError(HANDLE handle);

// Ends the writing of a file: what was written through file is flushed before a checked close. A
// file server may hold written data back (write-behind) and fail to store it later (quota, full
// disk, a dropped link): no close reports that, and a read of the file may be served from the
// client's own cache. time, when given, goes on the open handle, as a second open would cost
// another round trip; its result counts for nothing, as a file without its time is the file all
// the same. The handle is closed either way. False, with the last error of the step that failed,
// when the data is not stored.
bool storeAndClose(HANDLE file, const CTimeValue *time = nullptr);

// Deletes whatever a failed write made of the file at path, so that nothing half-written is left
// to take another file's place; the last error stays that of the failure.
void deleteKeepingError(const QString &path);

// Gives the open file time as its creation, access and write time.
bool setHandleTimes(HANDLE file, const CTimeValue &time);

// Reads an open file block by block to its end. The size the file had when it was opened ends the
// reading without one more read to find the end. A read that comes short before that size, or one
// that goes on past it (a file that shrank or grew meanwhile), is followed by more until one finds
// nothing or, past the size, comes short.
//
// A size that a listing gave is the size the file must have: the read that reaches it asks one byte
// more, so that a file grown since shows it in that same read, and the reading ends there; one
// that came short is read on until a read finds nothing. sizeDiffers() then tells whether the file
// held another number of bytes than listed.
class BlockReader
{
public:
    enum class SizeRule { AsOpened, AsListed };

    // A negative size stands for an unknown one: then only a read that finds nothing ends.
    BlockReader(HANDLE file, qint64 size, SizeRule rule = SizeRule::AsOpened);

    // Up to capacity bytes into buffer; *count is 0 at the end. False, with the last error of the
    // failed read, when a read fails.
    bool read(char *buffer, DWORD capacity, DWORD *count);

    // Whether the bytes read so far are not the size given; once read() has ended, whether the
    // file held another number of bytes.
    bool sizeDiffers() const { return m_read != m_size; }

private:
    DWORD request(DWORD capacity) const;
    bool endsAsListed(DWORD requested, DWORD count) const;

    HANDLE m_file;
    qint64 m_size;
    SizeRule m_rule;
    qint64 m_read = 0;
    bool m_ended;
};

// How copyFile waits between blocks; sleepMs unless a test counts the pauses instead. Returns the
// function it replaces.
using PauseFunction = void (*)(int milliseconds);
PauseFunction setCopyPause(PauseFunction pause);

} // namespace zqFileOperations
