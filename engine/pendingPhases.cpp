#include "zqSetupConsole.h"

// The clean-up, copy and report phases of the run come next. Until then the copy phase refuses,
// so that no run reports an installation it did not make; the phases before it do nothing.

void zqSetupConsole::moveDeprecatedFiles(QString relativeFolder)
{
    Q_UNUSED(relativeFolder);
}

void zqSetupConsole::cleanUpInstallation(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
}

void zqSetupConsole::removeListedEntries(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
}

void zqSetupConsole::verifyMacAppBundles(const QString &root)
{
    Q_UNUSED(root);
}

bool zqSetupConsole::copyNewFiles(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
    log(QStringLiteral("Copying new files..."), false, true);
    errorText = QStringLiteral("This build of zqSetup cannot copy the package yet.\n Aborting!");
    return false;
}

void zqSetupConsole::removeDownloadMarks(int &counter, QString folder)
{
    Q_UNUSED(counter);
    Q_UNUSED(folder);
}

void zqSetupConsole::writeUpdateReport(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
}
