// Whether a path below the root may be written or deleted. The root is a share that users fill by
// hand, and a symbolic link or junction inside it may lead anywhere on the farm: nothing that the
// clean-up or a re-install touches may lie behind one, and a link itself is left as it is.
#pragma once

#include "platform/win32.h"
#include "shared/fileOperations.h"
#include "shared/folderHold.h"
#include "shared/paths.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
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
    // tells whether every part of it is there, and held.
    //
    // A folder on the way that cannot be held (another program holds it without sharing, no right
    // to list it) is refused as a link is: nothing keeps it from being replaced between a look
    // and the use of a path in it. It is asked again on the next way through it, and
    // wayRefusalText() and passedOver() tell why it was refused.
    QString holdWay(const QString &relativeFolder, bool *whole = nullptr);

    // Why the file (relative to the root) is not to be written, link being what linkOnTheWay or
    // holdWay gave on its way: a link, or a folder that could not be held. Ends with a line end.
    QString wayRefusalText(const QString &file, const QString &link) const;
    // Whether link, as linkOnTheWay or holdWay gave it, is a folder refused as it could not be
    // held.
    bool isUnheld(const QString &link) const { return m_unheld.contains(link); }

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
    // What the phase's own walks below the folders it holds found.
    void note(const FolderHoldFindings &findings)
    {
        noteReplaced(findings.replacedFolder);
        for (const QString &text : findings.passedOver) {
            if (!m_passedOver.contains(text))
                m_passedOver.append(text);
        }
    }
    // The texts of the folders refused because they could not be held, for the phase to log.
    const QStringList &passedOver() const { return m_passedOver; }

private:
    // A folder on the held way.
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
    // The folders refused as they could not be held (relative to the root), with their texts.
    QHash<QString, QString> m_unheld;
    QStringList m_passedOver;
};

// The root of a run, held by each of its phases: the root that the user named, as the folder it
// leads to (FolderHold::takeRoot), so that it cannot be replaced by a link while a phase builds its
// paths on it. Every phase must find the folder that the first one held.
class HeldRoot
{
public:
    explicit HeldRoot(const QString &root)
        : m_root(root)
    {}

    // Runs phase with the root held. False, with *failure set, when the root cannot be held, or
    // leads elsewhere than it did for the first phase (the phase does not run), or no longer leads
    // to the folder held once the phase lets it go (the link text); then no later phase runs. Else
    // the phase's own result, and *failure as the phase left it.
    bool run(const std::function<bool()> &phase, QString *failure);

private:
    QString m_root;
    bool m_known = false;
    FileIdentity m_identity;
    bool m_lost = false;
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

} // namespace zqRootBoundary
