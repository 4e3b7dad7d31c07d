// A package's list read through a handle of its own, so that a read that fails partway is told
// from the end of the file: a list cut short by a read error would otherwise pass for a whole one,
// and what it no longer names would be deleted as stale or never copied. The list is opened as
// the program always opened it: through a link of its name, while others may read and write it.
#pragma once

#include "shared/fileOperations.h"

#include "platform/win32.h"

#include <QByteArray>
#include <QString>

class zqPackageListFile
{
public:
    enum class LineRead { Line, End, TooLong, Failed };

    explicit zqPackageListFile(const QString &windowsPath);
    ~zqPackageListFile();
    zqPackageListFile(const zqPackageListFile &) = delete;
    zqPackageListFile &operator=(const zqPackageListFile &) = delete;

    bool isOpen() const { return m_file != INVALID_HANDLE_VALUE; }
    // Why the open or the last read failed.
    DWORD error() const { return m_error; }

    // The next line, its line end included, "\r\n" read as "\n". A line is never held whole
    // beyond longest bytes (its line end aside): TooLong as soon as it is known to be longer. End
    // at the end of the file; Failed when a read fails.
    LineRead readLine(QByteArray *line, int longest);

    // The rest of the file with every '\r' left out, as a text-mode read gives it; false when a
    // read fails.
    bool readAll(QByteArray *bytes);

private:
    // Fills the block when all of it has been taken; false when a read fails. At the end of the
    // file the block stays empty.
    bool fillBlock();
    int blockLeft() const { return m_filled - m_taken; }

    DWORD m_error = ERROR_SUCCESS;
    HANDLE m_file;
    zqFileOperations::BlockReader m_reader;
    QByteArray m_block;
    int m_filled = 0;
    int m_taken = 0;
};
