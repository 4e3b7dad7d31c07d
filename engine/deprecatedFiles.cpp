#include "zqSetupConsole.h"

void zqSetupConsole::moveDeprecatedFiles(QString relativeFolder)
{
    Q_UNUSED(relativeFolder);
}
