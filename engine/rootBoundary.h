// Whether a path below the root may be written or deleted. The root is a share that users fill by
// hand, and a symbolic link or junction inside it may lead anywhere on the farm: nothing that the
// clean-up or a re-install touches may lie behind one, and a link itself is left as it is.
#pragma once

#include "platform/win32.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"

#include <QString>
#include <QStringList>

namespace zqRootBoundary {

inline bool isLink(const QString &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(path, storage);
    // A path too long for Windows reaches nothing; the operation itself reports it.
    if (!windowsPath)
        return false;
    const DWORD attributes = GetFileAttributesW(windowsPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Windows reads a name of nothing but dots and blanks as "." or "..".
inline bool climbsUp(const QString &part)
{
    for (const QChar character : part) {
        if (character != QLatin1Char('.') && character != QLatin1Char(' '))
            return false;
    }
    return true;
}

// root ends with '\'. Parts of relativePath that do not exist yet lead nowhere.
inline bool leadsOutsideRoot(const QString &root, const QString &relativePath)
{
    QString path = root;
    const QStringList parts =
            toWindowsSeparators(relativePath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        path += part;
        if (climbsUp(part) || isLink(path))
            return true;
        path += QLatin1Char('\\');
    }
    return false;
}

} // namespace zqRootBoundary
