#include "zqSetupConsole.h"

void zqSetupConsole::removeDownloadMarks(int &counter, QString folder)
{
    Q_UNUSED(counter);
    Q_UNUSED(folder);
}
