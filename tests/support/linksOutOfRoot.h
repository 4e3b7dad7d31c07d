// Symbolic links in a test's folder trees, and the engine at work on a root whose links lead out of
// it. Only the stand-in makes such links: Wine cannot.
#pragma once

#include "engine/zqSetupConsole.h"
#include "shared/hostPaths.h"
#include "support/fileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The folders on the way to the link are made.
inline bool makeLink(const FileTree &linkTree, const QString &linkRelative,
                     const FileTree &targetTree, const QString &targetRelative)
{
    const QString link = hostPath(linkTree.path(linkRelative));
    return QDir().mkpath(QFileInfo(link).absolutePath()) &&
           QFile::link(hostPath(targetTree.path(targetRelative)), link);
}

inline bool isLink(const FileTree &tree, const QString &relative)
{
    return QFileInfo(hostPath(tree.path(relative))).isSymLink();
}

// The outside folder stands beside the root, not in it, so that whatever the engine does through
// a link can be seen to leave it as it was.
class RootWithOutside
{
public:
    RootWithOutside() { engine.consoleMode = false; }

    bool isValid() const { return tree.isValid() && outside.isValid(); }

    bool makeLink(const QString &relative, const QString &outsideRelative) const
    {
        return ::makeLink(tree, relative, outside, outsideRelative);
    }

    bool isLink(const QString &relative) const { return ::isLink(tree, relative); }

    FileTree tree;
    FileTree outside;
    zqSetupConsole engine;
};
