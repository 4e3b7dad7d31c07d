// A file in a test's folder tree dated days back, for the steps that judge files by their age.
#pragma once

#include "shared/CTimeValue.h"
#include "shared/fileOperations.h"
#include "support/fileTree.h"

inline bool makeAgedFile(const FileTree &tree, const QString &relative, qint64 ageDays,
                         const QByteArray &contents)
{
    if (!tree.makeFile(relative, contents))
        return false;
    CTimeValue time(true);
    time.seconds -= ageDays * 24 * 60 * 60;
    return setFileTimes(tree.path(relative), &time);
}
