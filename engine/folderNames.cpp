#include "folderNames.h"

#include "shared/CFixedString.h"
#include "shared/fileOperations.h"

namespace {

bool isPlainAscii(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Names that a look by path may resolve to an entry of another name.
bool isAnsweredAlike(const QString &name)
{
    return !name.isEmpty() && isPlainAscii(name) && !name.contains(QLatin1Char('~')) &&
           !name.contains(QLatin1Char(':')) && !name.endsWith(QLatin1Char('.')) &&
           !name.endsWith(QLatin1Char(' '));
}

bool isDotEntry(const WCHAR *name)
{
    return name[0] == WCHAR('.') && (name[1] == 0 || (name[1] == WCHAR('.') && name[2] == 0));
}

} // namespace

bool zqFolderNames::list(const QString &folder)
{
    m_listed = false;
    m_entries.clear();
    QString pattern = folder;
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    CFixedStringW500 storage;
    const WCHAR *windowsPattern = zqFileOperations::win32Path(pattern, storage);
    if (!windowsPattern)
        return false;
    WIN32_FIND_DATAW data = {};
    const HANDLE search = FindFirstFileW(windowsPattern, &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (isDotEntry(data.cFileName))
            continue;
        const QString key =
                QString::fromUtf16(reinterpret_cast<const ushort *>(data.cFileName)).toCaseFolded();
        m_entries.insert(key,
                         m_entries.contains(key) ? INVALID_FILE_ATTRIBUTES : data.dwFileAttributes);
    } while (FindNextFileW(search, &data));
    const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    m_listed = whole;
    if (!whole)
        m_entries.clear();
    return whole;
}

zqFolderNames::Entry zqFolderNames::entry(const QString &name) const
{
    if (!m_listed || !isAnsweredAlike(name))
        return Entry::Unknown;
    const auto found = m_entries.constFind(name.toCaseFolded());
    if (found == m_entries.constEnd())
        return Entry::Absent;
    const DWORD attributes = found.value();
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Entry::Unknown;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Entry::Folder : Entry::File;
}
