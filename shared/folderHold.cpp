#include "folderHold.h"

#include "errorTexts.h"

#include <utility>

namespace {

// What the handle tells of the entry it is open on. A file system, or a server, that answers no
// tag query still tells the attributes through the handle; the tag is then left to a look at the
// path. False, with the last error, when the handle answers neither.
bool readHeldAttributes(HANDLE handle, DWORD *attributes, DWORD *tag, bool *tagKnown)
{
    FILE_ATTRIBUTE_TAG_INFO information = {};
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information,
                                     sizeof information)) {
        *attributes = information.FileAttributes;
        *tag = information.ReparseTag;
        *tagKnown = true;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION basic = {};
    if (!GetFileInformationByHandle(handle, &basic))
        return false;
    *attributes = basic.dwFileAttributes;
    *tag = 0;
    *tagKnown = false;
    return true;
}

bool isReparsePoint(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Some file systems answer a handle opened on a link with what the link leads to (Wine does so for
// a host's symbolic link), while the path's own attributes still mark the reparse point: a folder
// counts as plain only when both say so. The look at the path comes once the folder is held, so
// that nothing can take its place in between. A reparse point whose tag the handle could not tell
// counts as plain only when the look at the path tells that it is no link.
FolderHold::Entry entryOfHandle(HANDLE handle, const WCHAR *windowsPath, DWORD *error)
{
    DWORD attributes = 0;
    DWORD tag = 0;
    bool tagKnown = false;
    if (!readHeldAttributes(handle, &attributes, &tag, &tagKnown)) {
        *error = GetLastError();
        return FolderHold::Entry::Unknown;
    }
    if (tagKnown && zqFileOperations::isLink(attributes, tag))
        return FolderHold::Entry::Link;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FolderHold::Entry::File;
    const DWORD pathAttributes = GetFileAttributesW(windowsPath);
    const bool seenAtPath = pathAttributes != INVALID_FILE_ATTRIBUTES;
    if (seenAtPath && isReparsePoint(pathAttributes) &&
        zqFileOperations::isLinkPath(windowsPath, pathAttributes))
        return FolderHold::Entry::Link;
    if (!tagKnown && isReparsePoint(attributes) && !seenAtPath)
        return FolderHold::Entry::Link;
    return FolderHold::Entry::Folder;
}

FolderHold::Entry entryOfFailedOpen(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                   ? FolderHold::Entry::Missing
                   : FolderHold::Entry::Unknown;
}

// The entry itself: after a final '\' a link might be taken for what it leads to.
QString entryName(const QString &path)
{
    QString name = path;
    if (name.size() > 3 && name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    return name;
}

} // namespace

FolderHold::FolderHold(FolderHold &&other) noexcept
    : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE))
    , m_path(std::move(other.m_path))
    , m_error(other.m_error)
    , m_isRoot(other.m_isRoot)
    , m_identity(other.m_identity)
{}

FolderHold &FolderHold::operator=(FolderHold &&other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        m_path = std::move(other.m_path);
        m_error = other.m_error;
        m_isRoot = other.m_isRoot;
        m_identity = other.m_identity;
    }
    return *this;
}

FolderHold::Entry FolderHold::take(const QString &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = nullptr;
    Entry failed = Entry::Unknown;
    const HANDLE handle =
            openToTake(path, FILE_FLAG_OPEN_REPARSE_POINT, storage, &windowsPath, &failed);
    if (handle == INVALID_HANDLE_VALUE)
        return failed;
    const Entry entry = entryOfHandle(handle, windowsPath, &m_error);
    if (entry != Entry::Folder) {
        zqFileOperations::closeHandleKeepingError(handle);
        return entry;
    }
    m_handle = handle;
    return entry;
}

FolderHold::Entry FolderHold::takeRoot(const QString &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = nullptr;
    Entry failed = Entry::Unknown;
    const HANDLE handle = openToTake(path, 0, storage, &windowsPath, &failed);
    if (handle == INVALID_HANDLE_VALUE)
        return failed;
    m_isRoot = true;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(handle, &information)) {
        m_error = GetLastError();
        zqFileOperations::closeHandleKeepingError(handle);
        return Entry::Unknown;
    }
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        m_error = ERROR_DIRECTORY;
        return Entry::File;
    }
    m_identity = identityOf(information);
    m_handle = handle;
    return Entry::Folder;
}

// Lets go of what was held before and opens the entry of path to hold it, with flags; on failure,
// *failed tells what the entry is and error() why.
HANDLE FolderHold::openToTake(const QString &path, DWORD flags, CFixedStringW500 &storage,
                              const WCHAR **windowsPath, Entry *failed)
{
    close();
    m_path = entryName(path);
    m_isRoot = false;
    m_error = ERROR_SUCCESS;
    *windowsPath = zqFileOperations::win32Path(m_path, storage);
    if (!*windowsPath) {
        m_error = GetLastError();
        *failed = Entry::Unknown;
        return INVALID_HANDLE_VALUE;
    }
    // Listing is data access, which takes part in the sharing check; a handle for the attributes
    // alone would hold nothing. Reading and writing stay shared, so that the files in the folder
    // are as free as before.
    const HANDLE handle = CreateFileW(*windowsPath, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = GetLastError();
        *failed = entryOfFailedOpen(m_error);
    }
    return handle;
}

bool FolderHold::rootStillLeadsHere() const
{
    FileIdentity now;
    return isHeld() && fileIdentity(m_path, &now) && now.isSameAs(m_identity);
}

bool FolderHold::release()
{
    if (!isHeld())
        return false;
    if (m_isRoot) {
        const bool same = rootStillLeadsHere();
        close();
        return same;
    }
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

QString unheldFolderText(const QString &folder, DWORD error)
{
    return QStringLiteral("The folder '%1' cannot be held open, and a folder that is not held may "
                          "be replaced by a link meanwhile: nothing in it is changed. %2")
            .arg(folder, errorTextW(static_cast<int>(error)).toQString());
}
