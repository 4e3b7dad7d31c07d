#include "controlScripts.h"

#include "copyPhase.h"
#include "zqSetupConsole.h"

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

// A script that cannot be filled is passed over: the installation works without its root filled
// in, and the user can fill it in by hand. A link that took the script's place since the copy is
// neither read nor written through, as it may lead out of the root; the filled script is written
// under a name of its own, so that a setup killed meanwhile leaves the script whole and nothing
// beside it that the next run would not clear.
void fillRootAssignments(const QString &target, const QString &path, const zqRunPaths &paths)
{
    QByteArray script;
    if (!zqFileOperations::readFileItself(target, &script, longestScript))
        return;
    const QByteArray filled = filledAssignments(script, path, paths);
    if (filled == script)
        return;
    const QString temporary = temporaryBeside(target);
    if (!writeWholeFile(temporary, filled).isEmpty())
        return;
    if (!replaceFile(temporary, target))
        deleteFile(temporary);
}

bool isControlScript(const QString &path)
{
    return !path.contains(QLatin1Char('\\')) &&
           (path.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ||
            path.endsWith(QLatin1String(".sh"), Qt::CaseInsensitive));
}
