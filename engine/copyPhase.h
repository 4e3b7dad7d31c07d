// The functions of the copy phase that other phases share: where a file's pristine copy lives, the
// links that keep the copy from a file, and the copy that tries once more after a pause.
#pragma once

#include <QString>

namespace zqRootBoundary {
class LinkCheck;
}

// The root-relative path of the pristine copy of a root-relative path. Pure text work. The result
// never equals path: where the folder rules find no place to put the marker folder, it goes
// beside the file (parent + marker + '\' + name), so that a pristine copy is never the installed
// file itself.
QString pristineCopyPath(const QString &path, const QString &marker);
// The first link (relative to the root) on the way to the file that the copy phase writes for the
// root-relative path, or to that file's pristine copy; empty when there is none. The pristine
// copy is asked through twinLinks: it lies in another folder, and one check would let go of the
// file's way and take it again for every file.
QString linkOnTheWayOfCopy(zqRootBoundary::LinkCheck &links, zqRootBoundary::LinkCheck &twinLinks,
                           const QString &path, bool reinstallMode);
// The error text of the second attempt when the first fails; empty on success.
QString copyFileWithRetry(const QString &source, const QString &target, int pauseMs);
// The name under which a new version of target is written beside it before it takes target's
// place whole: a setup killed meanwhile leaves the old file in place and this name for the next
// run to clear.
QString temporaryBeside(const QString &target);
