#include "smallFiles.h"

#include "accessRights.h"
#include "fileOperations.h"

#include "platform/win32.h"

namespace {

constexpr DWORD readBlockSize = 65536;

// A link opened as itself: its tag tells it from a plain file.
bool isLinkHandle(HANDLE file)
{
    FILE_ATTRIBUTE_TAG_INFO information = {};
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &information,
                                      sizeof information)) {
        return true;
    }
    return zqFileOperations::isLink(information.FileAttributes, information.ReparseTag);
}

// Opened as itself: a link of the name is never followed. Callers look for links on the way
// before they come here; a link of the name that turns up meanwhile is refused.
HANDLE openItself(const QString &path, DWORD access, DWORD shareMode, DWORD disposition)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(path, storage);
    if (!windowsPath)
        return INVALID_HANDLE_VALUE;
    return CreateFileW(windowsPath, access, shareMode, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool refuseLink(HANDLE file)
{
    CloseHandle(file);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// A write that came short without a reason is a write fault: a failure has a code to tell.
bool writeWhole(HANDLE file, const QByteArray &bytes)
{
    const DWORD size = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (size == 0 ||
        (WriteFile(file, bytes.constData(), size, &written, nullptr) && written == size)) {
        return true;
    }
    if (GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_WRITE_FAULT);
    return false;
}

// The handle is closed either way.
bool writeAndStore(HANDLE file, const QByteArray &bytes)
{
    if (writeWhole(file, bytes))
        return zqFileOperations::storeAndClose(file);
    zqFileOperations::closeHandleKeepingError(file);
    return false;
}

// Reading to the end leaves the file's position there, so that what is written next is appended.
// bytes, when given, keeps what was read, as long as that is no more than longest bytes.
bool readToEnd(HANDLE file, QByteArray *bytes, int longest)
{
    QByteArray block(static_cast<int>(readBlockSize), Qt::Uninitialized);
    zqFileOperations::BlockReader reader(file, -1);
    DWORD read = 0;
    while (reader.read(block.data(), readBlockSize, &read)) {
        if (read == 0)
            return true;
        if (!bytes)
            continue;
        if (qint64(bytes->size()) + read > longest) {
            SetLastError(ERROR_FILE_TOO_LARGE);
            return false;
        }
        bytes->append(block.constData(), static_cast<int>(read));
    }
    return false;
}

} // namespace

namespace zqFileOperations {

bool writeNewFile(const QString &path, const QByteArray &bytes)
{
    const HANDLE file = openItself(path, GENERIC_WRITE, 0, CREATE_NEW);
    return file != INVALID_HANDLE_VALUE && storeNewFile(file, path, bytes);
}

bool writeNewFileWithFullAccess(const QString &path, const QByteArray &bytes)
{
    HANDLE file = openItself(path, GENERIC_WRITE | WRITE_DAC, 0, CREATE_NEW);
    const bool maySetRights = file != INVALID_HANDLE_VALUE;
    if (!maySetRights && GetLastError() == ERROR_ACCESS_DENIED)
        file = openItself(path, GENERIC_WRITE, 0, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (maySetRights)
        setFullAccessOfHandle(file);
    return storeNewFile(file, path, bytes);
}

bool storeNewFile(HANDLE file, const QString &path, const QByteArray &bytes)
{
    if (writeAndStore(file, bytes))
        return true;
    deleteKeepingError(path);
    return false;
}

bool appendToFile(const QString &path, const QByteArray &bytes)
{
    const HANDLE file =
            openItself(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
    if (isLinkHandle(file))
        return refuseLink(file);
    if (!readToEnd(file, nullptr, 0)) {
        closeHandleKeepingError(file);
        return false;
    }
    if (writeAndStore(file, bytes))
        return true;
    if (made)
        deleteKeepingError(path);
    return false;
}

bool readFileItself(const QString &path, QByteArray *bytes, int longest)
{
    bytes->clear();
    const HANDLE file =
            openItself(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (isLinkHandle(file))
        return refuseLink(file);
    const bool read = readToEnd(file, bytes, longest);
    closeHandleKeepingError(file);
    return read;
}

} // namespace zqFileOperations
