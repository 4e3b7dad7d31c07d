/*
 * Reads a package list through a handle that lets others keep reading and writing the file, in 64
 * KiB blocks, and splits it into lines. readLine takes bytes up to each '\n' from the block, and
 * fillBlock refills the block once it is used up, so a failed read is told apart from the end of
 * the file. The unread bytes of the block run from m_taken to m_filled. readAll joins lines with
 * '\r' left out, and readBoundedLines hands each line to a callback.
 */
#include "packageListFile.h"
#include "packageListParser.h"

#include <cstring>

namespace {

constexpr int listBlockSize = 64 * 1024;

// As QFile opened the lists before: others may go on reading and writing the file. *error tells
// why the open failed.
HANDLE openList(const QString &windowsPath, DWORD *error)
{
    CFixedStringW500 storage;
    const WCHAR *path = zqFileOperations::win32Path(windowsPath, storage);
    const HANDLE file = path ? CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                             : INVALID_HANDLE_VALUE;
    *error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return file;
}

// The length of a line without its line end.
int contentLength(const QByteArray &line)
{
    return line.endsWith('\n') ? line.size() - 1 : line.size();
}

} // namespace

// m_error is declared before m_file, so its default is set before openList writes the open's error
// into it.
zqPackageListFile::zqPackageListFile(const QString &windowsPath)
    : m_file(openList(windowsPath, &m_error))
    , m_reader(m_file, -1)
    , m_block(listBlockSize, Qt::Uninitialized)
{}

zqPackageListFile::~zqPackageListFile()
{
    if (isOpen())
        CloseHandle(m_file);
}

bool zqPackageListFile::fillBlock()
{
    if (blockLeft() > 0)
        return true;
    // Reset before the open check, so a file that failed to open reads as an empty block, and
    // readLine then gives Failed.
    m_taken = 0;
    m_filled = 0;
    if (!isOpen())
        return false;
    DWORD count = 0;
    if (!m_reader.read(m_block.data(), listBlockSize, &count)) {
        m_error = GetLastError();
        return false;
    }
    m_filled = static_cast<int>(count);
    return true;
}

zqPackageListFile::LineRead zqPackageListFile::readLine(QByteArray *line, int longest)
{
    line->clear();
    for (;;) {
        if (!fillBlock())
            return LineRead::Failed;
        // A last line without '\n' is still returned: a file ending in "abc" gives Line "abc" and
        // then End.
        if (blockLeft() == 0) {
            if (line->isEmpty())
                return LineRead::End;
            return line->size() > longest ? LineRead::TooLong : LineRead::Line;
        }
        const char *begin = m_block.constData() + m_taken;
        const char *newline = static_cast<const char *>(std::memchr(begin, '\n', blockLeft()));
        // With "ab\ncd" left in the block, newline is at offset 2, so taken is 3 and "ab\n" is
        // appended.
        const int taken = newline ? int(newline - begin) + 1 : blockLeft();
        line->append(begin, taken);
        m_taken += taken;
        if (newline) {
            // A "\r\n" split across two blocks is still found, because the line gathers both parts
            // first.
            if (line->endsWith("\r\n"))
                line->remove(line->size() - 2, 1);
            return contentLength(*line) > longest ? LineRead::TooLong : LineRead::Line;
        }
        // One byte more may be the '\r' of a line end still to come.
        if (line->size() > longest + 1)
            return LineRead::TooLong;
    }
}

zqPackageListFile::LineRead zqPackageListFile::readAll(QByteArray *bytes, int longest,
                                                       qint64 *lineNumber)
{
    bytes->clear();
    QByteArray line;
    for (*lineNumber = 1;; ++*lineNumber) {
        const LineRead read = readLine(&line, longest);
        if (read != LineRead::Line)
            return read;
        // Every '\r' goes, including one inside the line, not only at a line end.
        bytes->append(line.replace('\r', QByteArray()));
    }
}

bool readBoundedLines(const QString &windowsPath,
                      const std::function<bool(const QByteArray &line)> &take)
{
    zqPackageListFile file(windowsPath);
    QByteArray line;
    for (;;) {
        switch (file.readLine(&line, zqPackageListLimits::longestLine)) {
        case zqPackageListFile::LineRead::Line:
            // A callback that stops the reading early still counts as success.
            if (!take(line))
                return true;
            break;
        case zqPackageListFile::LineRead::End:
            return true;
        case zqPackageListFile::LineRead::TooLong:
        case zqPackageListFile::LineRead::Failed:
            return false;
        }
    }
}
