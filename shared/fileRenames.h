// Renaming a file in its place and stamping it with new times through one handle: on a share
// every further open or look is one more round trip.
#pragma once

#include "CTimeValue.h"
#include "platform/win32.h"

#include <QString>

namespace zqFileOperations {

// Refuses what a plain rename refuses: a taken newPath (ERROR_ALREADY_EXISTS, nothing replaced),
// a file held against deletion (ERROR_SHARING_VIOLATION), a missing one (ERROR_FILE_NOT_FOUND). A
// link is renamed and stamped itself, never what it leads to. Where the file's attributes may not
// be written the file is still renamed, and keeps its times. False with the last error set when
// nothing was renamed.
bool renameStamped(const QString &path, const QString &newPath, const CTimeValue &time);

// A copy read back for its checksum through a handle that may also put it in place of the file it
// replaces: the check and the replacement cost one open of the copy.
class ReadBackCopy
{
public:
    ReadBackCopy() = default;
    ~ReadBackCopy() { close(); }
    ReadBackCopy(const ReadBackCopy &) = delete;
    ReadBackCopy &operator=(const ReadBackCopy &) = delete;

    // Opens the copy for reading, sharing only reading, and where it may be had the right to
    // rename it as well. False, with the last error set, when it cannot be read.
    bool open(const QString &copy);
    // The CRC-32 of its size bytes, as fileCrc32 gives it.
    bool crc32(qint64 size, quint32 *crc);
    // Puts the copy in target's place, as replaceFile does, through the open handle. False, with
    // the last error set, where the handle may not or cannot; the caller then replaces by name.
    bool replace(const QString &target);
    void close();

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_mayRename = false;
};

} // namespace zqFileOperations
