#include "fileRenames.h"

#include "crc32.h"
#include "fileOperations.h"
#include "paths.h"
#include "platform/win32.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD allSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The rename through a handle takes the NT form of a full path ("\??\C:\x",
// "\??\UNC\srv\share\x"): the long-path form with "\??\" for "\\?\". The path already
// fits as win32Path gave it, so the prefix cannot cut it.
QString nativeFormOf(const WCHAR *windowsPath)
{
    CFixedStringW500 form(QString::fromUtf16(reinterpret_cast<const ushort *>(windowsPath)));
    toLongPathFormW(form);
    QString native = QString::fromUtf16(reinterpret_cast<const ushort *>(form.text()));
    native[1] = QLatin1Char('?');
    return native;
}

bool renameOpenFile(HANDLE file, const WCHAR *newWindowsPath, bool replace)
{
    const QString name = nativeFormOf(newWindowsPath);
    const std::size_t nameBytes = static_cast<std::size_t>(name.size()) * sizeof(WCHAR);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, name.utf16(), nameBytes);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != FALSE;
}

} // namespace

bool zqFileOperations::renameStamped(const QString &path, const QString &newPath,
                                     const CTimeValue &time)
{
    CFixedStringW500 fromStorage;
    CFixedStringW500 toStorage;
    const WCHAR *from = win32Path(path, fromStorage);
    const WCHAR *to = win32Path(newPath, toStorage);
    if (!from || !to)
        return false;
    // The link itself, never what it leads to: DELETE to rename, FILE_WRITE_ATTRIBUTES for the
    // times; sharing everything, a handle without data access is refused only by a holder that
    // shares no deletion, as the rename would be.
    bool mayStamp = true;
    HANDLE file = CreateFileW(from, DELETE | FILE_WRITE_ATTRIBUTES, allSharing, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        mayStamp = false;
        file = CreateFileW(from, DELETE, allSharing, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A taken name is refused, never replaced.
    if (!renameOpenFile(file, to, false)) {
        closeHandleKeepingError(file);
        return false;
    }
    if (mayStamp)
        setHandleTimes(file, time);
    CloseHandle(file);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool zqFileOperations::ReadBackCopy::open(const QString &copy)
{
    close();
    CFixedStringW500 storage;
    const WCHAR *name = win32Path(copy, storage);
    if (!name)
        return false;
    // Another program that holds the copy against deletion keeps it from being renamed, not from
    // being read: the replacement then goes by name, as it would have.
    m_file = CreateFileW(name, GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    m_mayRename = m_file != INVALID_HANDLE_VALUE;
    if (!m_mayRename)
        m_file = openToRead(name);
    return m_file != INVALID_HANDLE_VALUE;
}

bool zqFileOperations::ReadBackCopy::crc32(qint64 size, quint32 *crc)
{
    return m_file != INVALID_HANDLE_VALUE && openFileCrc32(m_file, size, crc);
}

bool zqFileOperations::ReadBackCopy::replace(const QString &target)
{
    CFixedStringW500 storage;
    const WCHAR *to = win32Path(target, storage);
    if (!to)
        return false;
    if (!m_mayRename) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return renameOpenFile(m_file, to, true);
}

void zqFileOperations::ReadBackCopy::close()
{
    if (m_file != INVALID_HANDLE_VALUE)
        closeHandleKeepingError(m_file);
    m_file = INVALID_HANDLE_VALUE;
    m_mayRename = false;
}
