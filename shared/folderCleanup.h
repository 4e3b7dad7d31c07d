// Deleting the files of a folder, optionally of its sub-folders too, only those old enough and
// only those whose names end in given endings, and removing the folders so emptied.
#pragma once

#include <QString>
#include <QStringList>

// minAgeMinutes of 0 or less means any age; nameEndings may be null. False only when the folder
// was to be removed and its removal failed; files left behind do not count as a failure.
// Symbolic links and junctions inside folder are removed as links and never followed.
bool deleteFolderContents(const QString &folder, bool removeFolder, bool recursive,
                          int minAgeMinutes, const QStringList *nameEndings);

// The recursive clean-up of any age, but a sub-folder directly in folder whose name is
// sparedSubFolder (without regard to case, as Windows names go) stays with everything in it, and
// folder then stays too; a link of that name is removed as any link. Other entries go as
// deleteFolderContents(folder, true, true, -1, nullptr) takes them.
void deleteFolderContentsSparing(const QString &folder, const QString &sparedSubFolder);
