// The control scripts of the root folder come with empty root assignments; the copy phase fills in
// the root of this installation once it has brought them.
#pragma once

#include <QByteArray>
#include <QString>

struct zqRunPaths;

// Whether a root-relative path names a control script of the root folder: a ".bat" or ".sh" file
// directly in it.
bool isControlScript(const QString &path);

// The script at the root-relative path with its empty root assignments filled.
QByteArray filledAssignments(QByteArray script, const QString &path, const zqRunPaths &paths);

// Fills the root assignments of the script at target, never through a link: the script is read as
// itself, and the filled one written beside it and moved into its place whole. Empty when the
// script is filled, has nothing to fill, or is not there at all; else why it could not be filled,
// and the script is left as it was.
QString fillRootAssignments(const QString &target, const QString &path, const zqRunPaths &paths);
