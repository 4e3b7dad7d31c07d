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
// that); error says which.
struct PathPart
{
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD error = ERROR_SUCCESS;
    bool isLink = false;

    bool isFolder() const
    {
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    bool isFile() const
    {
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    // Known not to be there. A part that could not be asked for another reason (no access, a
    // length Windows refuses) might still hide a link below it.
    bool isMissing() const
    {
        return attributes == INVALID_FILE_ATTRIBUTES &&
               (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
    }
};

inline PathPart missingPart()
{
    PathPart part;
    part.error = ERROR_PATH_NOT_FOUND;
    return part;
}

inline PathPart pathPartAt(const QString &path)
{
    PathPart part;
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(path, storage);
    if (!windowsPath) {
        part.error = ERROR_FILENAME_EXCED_RANGE;
        return part;
    }
    part.attributes = GetFileAttributesW(windowsPath);
    if (part.attributes == INVALID_FILE_ATTRIBUTES)
        part.error = GetLastError();
    part.isLink = zqFileOperations::isLinkPath(windowsPath, part.attributes);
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

// What a phase may do to the folders of the root while it asks about its paths.
enum class FolderChanges {
    mayCreate, // a missing folder is asked about again, since the phase may have made it
    none,      // a folder seen missing stays missing for the rest of the phase
};

// Whether a path below the root leads out of it. For a phase that asks about thousands of files
// in a few hundred folders, a folder seen to be a plain folder is not asked about again, and
// nothing is asked below a folder seen missing. Only the phase itself changes the root meanwhile,
// and it makes folders, never links; the last part of a path, the file itself, is always asked,
// unless a folder on its way is missing.
class LinkCheck
{
public:
    explicit LinkCheck(const QString &root, FolderChanges changes = FolderChanges::mayCreate)
        : m_root(root)
        , m_remembersMissing(changes == FolderChanges::none)
    {}

    bool leadsOutsideRoot(const QString &relativePath, PathPart *itself = nullptr)
    {
        return !linkOnTheWay(relativePath, itself).isEmpty();
    }

    // The part of relativePath that leads out of the root (a link, or a name that climbs up),
    // relative to the root; empty when none does. itself, when given, receives what the walk saw
    // of the last part: missing when a folder on the way is; left as it is when the walk stopped
    // at a link or a climb before it.
    QString linkOnTheWay(const QString &relativePath, PathPart *itself = nullptr)
    {
        QString path = m_root;
        const QStringList parts =
                toWindowsSeparators(relativePath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        // Below a missing folder nothing exists to be asked about; a name that climbs up is
        // still refused by its text.
        bool missingOnTheWay = false;
        for (int i = 0; i < parts.size(); ++i) {
            path += parts.at(i);
            if (climbsUp(parts.at(i)))
                return path.mid(m_root.size());
            const bool isFolder = i + 1 < parts.size();
            if (missingOnTheWay || (isFolder && m_plainFolders.contains(path))) {
                if (!isFolder && itself)
                    *itself = missingPart();
            } else if (isFolder && m_missingFolders.contains(path)) {
                missingOnTheWay = true;
            } else {
                const PathPart part = pathPartAt(path);
                if (part.isLink)
                    return path.mid(m_root.size());
                if (!isFolder && itself)
                    *itself = part;
                noteFolder(path, part, isFolder);
                missingOnTheWay = isFolder && part.isMissing();
            }
            path += QLatin1Char('\\');
        }
        return QString();
    }

private:
    // A folder that does not exist yet leads nowhere now; unless the phase makes no folders, it is
    // asked about again once it may exist.
    void noteFolder(const QString &path, const PathPart &part, bool isFolder)
    {
        if (!isFolder)
            return;
        if (part.isFolder())
            m_plainFolders.insert(path);
        else if (m_remembersMissing && part.isMissing())
            m_missingFolders.insert(path);
    }

    QString m_root;
    bool m_remembersMissing;
    QSet<QString> m_plainFolders;
    QSet<QString> m_missingFolders;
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
