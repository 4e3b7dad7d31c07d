/*
 * Tells whether a root already holds an installation: any one of several marker files or the
 * configuration folder under it suffices, and for a debug root the release root's relink
 * configuration counts too.
 */
#include "installationRoot.h"

#include "fileOperations.h"

namespace {

const QString configFolder = QStringLiteral("sub\\cfg_global\\");
const QString windowsBinaries = QStringLiteral("bin\\win64\\");
const QString relinkConfig = QStringLiteral("sub\\cfg_global\\relink_win.cfg");

// A debug build's root keeps its configuration beside it, in the root of the release build.
QString releaseRootOf(const QString &root)
{
    // Every "_debug" in the path is replaced, so "D:\x_debug\" gives "D:\x_release\"; a root
    // without it comes back unchanged, and the last check then repeats the one before it.
    return QString(root).replace(QStringLiteral("_debug"), QStringLiteral("_release"));
}

} // namespace

bool isInstallationRoot(const QString &root)
{
    // An empty root would turn the markers into paths relative to the current folder.
    if (root.isEmpty())
        return false;
    return fileExists(root + configFolder + QStringLiteral("globalconfig.ini")) ||
           dirExists(root + configFolder) ||
           fileExists(root + windowsBinaries + QStringLiteral("zqClientconsole.exe")) ||
           fileExists(root + windowsBinaries + QStringLiteral("zqServerconsole.exe")) ||
           fileExists(root + windowsBinaries + QStringLiteral("zqControl.exe")) ||
           fileExists(root + relinkConfig) || fileExists(releaseRootOf(root) + relinkConfig);
}
