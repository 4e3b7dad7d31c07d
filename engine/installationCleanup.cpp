#include "zqSetupConsole.h"

void zqSetupConsole::cleanUpInstallation(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
}

void zqSetupConsole::removeListedEntries(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
}
