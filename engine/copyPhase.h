// The functions of the copy phase that other phases share: where a file's pristine copy lives, the
// links that keep the copy from a file, and the copy that tries once more after a pause.
#pragma once

#include "folderNames.h"
#include "rootBoundary.h"

#include <QString>

// The root-relative path of the pristine copy of a root-relative path. Pure text work. The result
// never equals path: where the folder rules find no place to put the marker folder, it goes
// beside the file (parent + marker + '\' + name), so that a pristine copy is never the installed
// file itself.
QString pristineCopyPath(const QString &path, const QString &marker);

// The lists a package names its entries in.
enum class zqListedFor { Copy, Delete };

// Whether a listed file is the administrator's to keep: the copy phase keeps a customisable file,
// or the help page, that was changed, and the removal spares an in-house file. Every phase that
// might move such a file out of the way leaves it where the copy phase and the removal find it.
bool isProtectedEntry(const QString &path, zqListedFor list, bool reinstallMode);

// The look at every file the copy phase will write, before the run changes anything. The files
// and their pristine copies, which lie in other folders, have a way each held, and a file in a
// held folder is answered by one listing of the folder where the listing tells it alike: a link
// shows there as a reparse point, which a look of its own then examines.
class CopyTargetCheck
{
public:
    explicit CopyTargetCheck(const QString &root);

    // The first link (relative to the root) on the way to the file that the copy phase writes for
    // the root-relative path, or to that file's pristine copy; empty when there is none.
    QString linkOnTheWay(const QString &path, bool reinstallMode);
    // How the run ends that linkOnTheWay refused the path to, link being what it gave: before
    // anything changes, with what stands in the way.
    QString refusalText(const QString &path, const QString &link) const;

private:
    QString linkOnTheWayTo(const QString &path, zqRootBoundary::LinkCheck &links);

    zqRootBoundary::LinkCheck m_links;
    zqRootBoundary::LinkCheck m_twinLinks;
    zqFolderListings m_listings;
};
// The error text of the second attempt when the first fails; empty on success.
QString copyFileWithRetry(const QString &source, const QString &target, int pauseMs);
// The name under which a new version of target is written beside it before it takes target's
// place whole: a setup killed meanwhile leaves the old file in place and this name for the next
// run to clear.
QString temporaryBeside(const QString &target);
// Puts the new version written at temporary in target's place, once more after a pause when that
// is refused (a virus scanner, a backup); one that cannot take the place is deleted. The error
// text, empty on success.
QString replaceByNewVersion(const QString &temporary, const QString &target);
