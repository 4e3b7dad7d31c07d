#include "controlScripts.h"

#include "copyPhase.h"
#include "rootBoundary.h"
#include "zqSetupConsole.h"

#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/smallFiles.h"

namespace {

// Far beyond any control script; the copy in the root may have been replaced by anything meanwhile.
constexpr int longestScript = 16 * 1024 * 1024;

} // namespace

QByteArray filledAssignments(QByteArray script, const QString &path, const zqRunPaths &paths)
{
    if (path.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive)) {
        const QByteArray root = paths.windowsRoot.toLatin1();
        script.replace("set \"ZQ_ROOT=\"", "set \"ZQ_ROOT=" + root + '"');
        script.replace("set \"ZQ_ROOT_INSTALLER=\"", "set \"ZQ_ROOT_INSTALLER=" + root + '"');
    } else if (path.endsWith(QLatin1String(".sh"), Qt::CaseInsensitive)) {
        const QByteArray root = paths.linuxRoot.toLatin1();
        script.replace("setenv ZQ_ROOT \"\"", "setenv ZQ_ROOT \"" + root + '"');
        script.replace("setenv ZQ_ROOT_INSTALLER \"\"", "setenv ZQ_ROOT_INSTALLER \"" + root + '"');
    }
    return script;
}

namespace {

// A script that is not there is passed over: there is nothing to fill. One that is there and
// cannot be read is no script of this installation's to leave unfilled.
QString unreadScriptReason(const QString &target, const QString &path, const zqRunPaths &paths,
                           DWORD code)
{
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return QString();
    const zqRootBoundary::PathPart script = zqRootBoundary::pathPartAt(target);
    if (script.isLink)
        return zqRootBoundary::linkOnTheWayText(paths.root, path, path).trimmed();
    if (script.isFolder())
        return QStringLiteral("Unable to open input file: ") + folderInTheWayText(target) +
               QLatin1Char('.');
    return QStringLiteral("Unable to open input file: ") +
           errorTextW(static_cast<int>(code)).toQString() + QLatin1Char('.');
}

} // namespace

// The farm's control scripts do not know their root until it is filled in: a script that is there
// and cannot be filled fails the run. A link that took the script's place since the copy is
// neither read nor written through, as it may lead out of the root; the filled script is written
// under a name of its own, so that a setup killed meanwhile leaves the script whole and nothing
// beside it that the next run would not clear.
QString fillRootAssignments(const QString &target, const QString &path, const zqRunPaths &paths)
{
    QByteArray script;
    if (!zqFileOperations::readFileItself(target, &script, longestScript))
        return unreadScriptReason(target, path, paths, GetLastError());
    const QByteArray filled = filledAssignments(script, path, paths);
    if (filled == script)
        return QString();
    const QString temporary = temporaryBeside(target);
    const QString reason = writeWholeFile(temporary, filled);
    if (!reason.isEmpty())
        return reason;
    return replaceByNewVersion(temporary, target);
}

bool isControlScript(const QString &path)
{
    return !path.contains(QLatin1Char('\\')) &&
           (path.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ||
            path.endsWith(QLatin1String(".sh"), Qt::CaseInsensitive));
}
