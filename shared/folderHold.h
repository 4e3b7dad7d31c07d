// A folder held open while a phase works in it. Others on the share may replace a folder of the
// root by a link at any moment, and a phase that writes, renames or deletes by path would then
// reach through it. A handle that lists the folder and shares no deletion keeps Windows, and every
// SMB server, from renaming or removing the folder for as long as it is open, so a folder found
// plain when taken stays the folder the phase works in. The handle is opened on the entry itself,
// never through a link, so taking it is the look that tells what the entry is.
//
// A folder that cannot be held is no folder to work in: nothing keeps it from being replaced
// between a look at it and the use of a path in it. The phases leave it as it is and say so.
#pragma once

#include "fileOperations.h"
#include "platform/win32.h"

#include <QString>
#include <QStringList>

class FolderHold
{
public:
    enum class Entry {
        Folder,  // a plain folder, held now
        Link,    // a link itself (to a folder or a file); not held
        File,    // not held
        Missing, // nothing of this name, or a folder on its way is missing
        Unknown, // could not be opened or asked for another reason (another program holds it
                 // without sharing, no right to list it): not held, error() tells why
    };

    FolderHold() = default;
    ~FolderHold() { close(); }
    FolderHold(FolderHold &&other) noexcept;
    FolderHold &operator=(FolderHold &&other) noexcept;
    FolderHold(const FolderHold &) = delete;
    FolderHold &operator=(const FolderHold &) = delete;

    // Any folder held before is let go first, unchecked. A final '\' of path is left out.
    Entry take(const QString &path);
    // The root that the user named, held as the folder it leads to, also where it is a link or a
    // junction itself: the boundary starts there, whatever it is. Folder when held; release() then
    // tells whether the path still leads to that same folder.
    Entry takeRoot(const QString &path);
    bool isHeld() const { return m_handle != INVALID_HANDLE_VALUE; }
    // The entry last taken, held or not, without a final '\'.
    const QString &path() const { return m_path; }
    // Why the last take held nothing: the error of the open, or of the question through the
    // handle; ERROR_SUCCESS after a take that held the folder.
    DWORD error() const { return m_error; }

    // Whether the root held by takeRoot is still what its path leads to; false when nothing is
    // held.
    bool rootStillLeadsHere() const;
    // The folder that takeRoot holds.
    const FileIdentity &rootIdentity() const { return m_identity; }

    // Lets the folder go, and tells whether its path still leads to a plain folder, not a link (for
    // a root: to the folder held): a host that does not keep to the hold may have let the folder be
    // replaced. False when nothing was held, as nothing then kept the folder what it was.
    bool release();
    // Lets it go without a look.
    void close();

private:
    HANDLE openToTake(const QString &path, DWORD flags, CFixedStringW500 &storage,
                      const WCHAR **windowsPath, Entry *failed);

    HANDLE m_handle = INVALID_HANDLE_VALUE;
    QString m_path;
    DWORD m_error = ERROR_SUCCESS;
    bool m_isRoot = false;
    FileIdentity m_identity;
};

// Why a phase leaves a folder alone (folder in full): it could not be held, for error.
QString unheldFolderText(const QString &folder, DWORD error);

// What a phase's walks found of the folders they could not keep: the first folder found replaced
// by a link when let go, and the text of each folder left alone because it could not be held.
struct FolderHoldFindings
{
    QString replacedFolder;
    QStringList passedOver;

    // An empty path is no finding.
    void noteReplaced(const QString &folder)
    {
        if (replacedFolder.isEmpty())
            replacedFolder = folder;
    }
    // The hold's last take failed.
    void notePassedOver(const FolderHold &hold)
    {
        const QString text = unheldFolderText(hold.path(), hold.error());
        if (!passedOver.contains(text))
            passedOver.append(text);
    }
};

namespace zqRootBoundary {

// Why a file is not written. file and link are relative to root; the text names both in full.
inline QString linkOnTheWayText(const QString &root, const QString &file, const QString &link)
{
    return QStringLiteral("The file '%1' cannot be written: '%2' is a link in the root folder, "
                          "and a link may lead anywhere on the farm.\n")
            .arg(root + file, root + link);
}

// Why a phase ends that found a folder it worked in replaced by a link (folder relative to root;
// empty for the root itself).
inline QString replacedFolderText(const QString &root, const QString &folder)
{
    return linkOnTheWayText(root, folder, folder) + QStringLiteral(" Aborting!");
}

} // namespace zqRootBoundary
