// A package's list read through a handle of its own, so that a read that fails partway is told
// from the end of the file: a list cut short by a read error would otherwise pass for a whole one,
// and what it no longer names would be deleted as stale or never copied. The list is opened as
// the program always opened it: through a link of its name, while others may read and write it.
// The other small text files of the package and of the root are read the same way, so that none
// of their lines is held beyond a bound.
#pragma once

#include "shared/fileOperations.h"

#include "platform/win32.h"

#include <QByteArray>
#include <QString>

#include <functional>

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

    // The rest of the file with every '\r' left out, as a text-mode read gives it, read line by
    // line as readLine reads them: End once it is read whole; TooLong, with *lineNumber (counted
    // from the first line read here) telling which, at the first line longer than longest.
    LineRead readAll(QByteArray *bytes, int longest, qint64 *lineNumber);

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

// The lines of a text file that every user of the farm may write or that comes with the package,
// each handed to take as readLine gives it, as long as take returns true. No line is held beyond
// the package list's own bound: a file with a longer line, like one that cannot be opened or
// read, gives false.
bool readBoundedLines(const QString &windowsPath,
                      const std::function<bool(const QByteArray &line)> &take);
