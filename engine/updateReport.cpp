#include "zqSetupConsole.h"

void zqSetupConsole::writeUpdateReport(const zqRunPaths &paths)
{
    Q_UNUSED(paths);
}
