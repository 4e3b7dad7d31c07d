#include "folderHold.h"

#include "fileOperations.h"

#include <utility>

namespace {

// Some file systems answer a handle opened on a link with what the link leads to (Wine does so for
// a host's symbolic link), while the path's own attributes still mark the reparse point: a folder
// counts as plain only when both say so. The look at the path comes once the folder is held, so
// that nothing can take its place in between.
FolderHold::Entry entryOfHandle(HANDLE handle, const WCHAR *windowsPath)
{
    FILE_ATTRIBUTE_TAG_INFO information = {};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information,
                                      sizeof information))
        return FolderHold::Entry::Unknown;
    if (zqFileOperations::isLink(information.FileAttributes, information.ReparseTag))
        return FolderHold::Entry::Link;
    if (!(information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FolderHold::Entry::File;
    const DWORD attributes = GetFileAttributesW(windowsPath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        zqFileOperations::isLinkPath(windowsPath, attributes))
        return FolderHold::Entry::Link;
    return FolderHold::Entry::Folder;
}

FolderHold::Entry entryOfFailedOpen(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                   ? FolderHold::Entry::Missing
                   : FolderHold::Entry::Unknown;
}

} // namespace

FolderHold::FolderHold(FolderHold &&other) noexcept
    : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE))
    , m_path(std::move(other.m_path))
{}

FolderHold &FolderHold::operator=(FolderHold &&other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        m_path = std::move(other.m_path);
    }
    return *this;
}

FolderHold::Entry FolderHold::take(const QString &path)
{
    close();
    // The entry itself: after a final '\' a link might be taken for what it leads to.
    QString name = path;
    if (name.size() > 3 && name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(name, storage);
    if (!windowsPath)
        return Entry::Unknown;
    // Listing is data access, which takes part in the sharing check; a handle for the attributes
    // alone would hold nothing. Reading and writing stay shared, so that the files in the folder
    // are as free as before.
    const HANDLE handle =
            CreateFileW(windowsPath, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return entryOfFailedOpen(GetLastError());
    const Entry entry = entryOfHandle(handle, windowsPath);
    if (entry != Entry::Folder) {
        CloseHandle(handle);
        return entry;
    }
    m_handle = handle;
    m_path = name;
    return entry;
}

bool FolderHold::release()
{
    if (!isHeld())
        return true;
    close();
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(m_path, storage);
    if (!windowsPath)
        return true;
    const DWORD attributes = GetFileAttributesW(windowsPath);
    return attributes == INVALID_FILE_ATTRIBUTES ||
           !zqFileOperations::isLinkPath(windowsPath, attributes);
}

void FolderHold::close()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
}
