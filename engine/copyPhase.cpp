#include "zqSetupConsole.h"

#include "copyPhase.h"

#include "shared/fileOperations.h"
#include "shared/paths.h"

QString pristineCopyPath(const QString &path, const QString &marker)
{
    return parentDir(path) + marker + QLatin1Char('\\') + fileNameOfPath(path);
}

QString copyFileWithRetry(const QString &source, const QString &target, int pauseMs)
{
    return copyFile(source, target, pauseMs);
}

bool zqSetupConsole::copyNewFiles(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
    log(QStringLiteral("Copying new files..."), false, true);
    errorText = QStringLiteral("This build of zqSetup cannot copy the package yet.\n Aborting!");
    return false;
}
