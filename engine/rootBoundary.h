// Whether a path below the root may be written or deleted. The root is a share that users fill by
// hand, and a symbolic link or junction inside it may lead anywhere on the farm: nothing that the
// clean-up or a re-install touches may lie behind one, and a link itself is left as it is.
#pragma once

#include "platform/win32.h"
#include "shared/fileOperations.h"
#include "shared/folderHold.h"
#include "shared/paths.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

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
// in a few hundred folders, the folders on the way of the last path asked about are held open
// (FolderHold) and not asked about again while the next paths go the same way: held, they cannot
// be renamed away and replaced by a link meanwhile. Only the folders of one way are held, so a
// tree of thousands of folders costs a handle per level; a way left is let go from its deepest
// folder up. The last part of a path, the file itself, is always asked and never held, so that
// the phase may delete or rename it, a folder too; nothing is asked below a folder seen missing.
class LinkCheck
{
public:
    explicit LinkCheck(const QString &root, FolderChanges changes = FolderChanges::mayCreate)
        : m_root(root)
        , m_remembersMissing(changes == FolderChanges::none)
    {}

    const QString &root() const { return m_root; }

    bool leadsOutsideRoot(const QString &relativePath, PathPart *itself = nullptr)
    {
        return !linkOnTheWay(relativePath, itself).isEmpty();
    }

    // The part of relativePath that leads out of the root (a link, or a name that climbs up),
    // relative to the root; empty when none does. itself, when given, receives what the walk saw
    // of the last part: missing when a folder on the way is; left as it is when the walk stopped
    // at a link or a climb before it.
    QString linkOnTheWay(const QString &relativePath, PathPart *itself = nullptr);

    // The same for a folder that the phase is to work in, which is held too. *whole, when given,
    // tells whether every part of it is there (and held, where it could be).
    QString holdWay(const QString &relativeFolder, bool *whole = nullptr);

    // Lets every folder go, as before a question to the user, whose workaround may rebuild them,
    // and at the end of the phase; what was seen missing is forgotten too.
    void release();

    // The first folder (relative to the root) that was found a link when it was let go: replaced
    // while the phase worked in it, by a host that does not keep to the hold. What the phase did
    // there may have gone anywhere; empty while nothing was found.
    const QString &replacedFolder() const { return m_replacedFolder; }
    // The same found by another walk of the phase (path in full, below the root); an empty path
    // is no finding.
    void noteReplaced(const QString &path)
    {
        if (m_replacedFolder.isEmpty() && !path.isEmpty())
            m_replacedFolder = path.mid(m_root.size());
    }

private:
    // A folder on the held way; one that could not be opened was seen plain by its attributes.
    struct WayFolder
    {
        QString path;
        FolderHold hold;
    };
    struct Walk;

    QString walk(const QStringList &parts, int folderCount, PathPart *itself, bool *whole);
    int heldDepthOf(const QStringList &parts, int folderCount) const;
    bool checkFolder(const QString &path, Walk *walk);
    void letGoFrom(int depth);

    QString m_root;
    bool m_remembersMissing;
    // m_heldWay[i] is the folder of the first i + 1 parts of the last way walked.
    std::vector<WayFolder> m_heldWay;
    QSet<QString> m_missingFolders;
    QString m_replacedFolder;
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

// Why a phase ends that found a folder it worked in replaced by a link (folder relative to root).
inline QString replacedFolderText(const QString &root, const QString &folder)
{
    return linkOnTheWayText(root, folder, folder) + QStringLiteral(" Aborting!");
}

} // namespace zqRootBoundary
