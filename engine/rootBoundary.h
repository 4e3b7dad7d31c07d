// Whether a path below the root may be written or deleted. The root is a share that users fill by
// hand, and a symbolic link or junction inside it may lead anywhere on the farm: nothing that the
// clean-up or a re-install touches may lie behind one, and a link itself is left as it is.
#pragma once

#include "platform/win32.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace zqRootBoundary {

// What the walk asks of one part of a path. The attributes are INVALID_FILE_ATTRIBUTES for a path
// that does not exist, or is too long for Windows to reach anything (the operation itself reports
// that).
struct PathPart
{
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    bool isLink = false;

    bool isFolder() const
    {
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

inline PathPart pathPartAt(const QString &path)
{
    PathPart part;
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(path, storage);
    if (windowsPath) {
        part.attributes = GetFileAttributesW(windowsPath);
        part.isLink = zqFileOperations::isLinkPath(windowsPath, part.attributes);
    }
    return part;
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

// Whether a path below the root leads out of it. For a phase that asks about thousands of files
// in a few hundred folders, a folder seen to be a plain folder is not asked about again. Only the
// phase itself changes the root meanwhile, and it makes folders, never links; the last part of a
// path, the file itself, is always asked.
class LinkCheck
{
public:
    explicit LinkCheck(const QString &root)
        : m_root(root)
    {}

    bool leadsOutsideRoot(const QString &relativePath)
    {
        return !linkOnTheWay(relativePath).isEmpty();
    }

    // The part of relativePath that leads out of the root (a link, or a name that climbs up),
    // relative to the root; empty when none does.
    QString linkOnTheWay(const QString &relativePath)
    {
        QString path = m_root;
        const QStringList parts =
                toWindowsSeparators(relativePath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size(); ++i) {
            path += parts.at(i);
            if (climbsUp(parts.at(i)))
                return path.mid(m_root.size());
            const bool isFolder = i + 1 < parts.size();
            if (!isFolder || !m_plainFolders.contains(path)) {
                const PathPart part = pathPartAt(path);
                if (part.isLink)
                    return path.mid(m_root.size());
                // A folder that does not exist yet leads nowhere now; it is asked about again
                // once it may exist.
                if (isFolder && part.isFolder())
                    m_plainFolders.insert(path);
            }
            path += QLatin1Char('\\');
        }
        return QString();
    }

private:
    QString m_root;
    QSet<QString> m_plainFolders;
};

// root ends with '\'. Parts of relativePath that do not exist yet lead nowhere.
inline bool leadsOutsideRoot(const QString &root, const QString &relativePath)
{
    return LinkCheck(root).leadsOutsideRoot(relativePath);
}

inline QString linkOnTheWay(const QString &root, const QString &relativePath)
{
    return LinkCheck(root).linkOnTheWay(relativePath);
}

// Why a file is not written. file and link are relative to root; the text names both in full.
inline QString linkOnTheWayText(const QString &root, const QString &file, const QString &link)
{
    return QStringLiteral("The file '%1' cannot be written: '%2' is a link in the root folder, "
                          "and a link may lead anywhere on the farm.\n")
            .arg(root + file, root + link);
}

} // namespace zqRootBoundary
