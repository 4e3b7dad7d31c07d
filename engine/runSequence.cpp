#include "zqSetupConsole.h"

bool zqSetupConsole::run()
{
    errorText = QStringLiteral("This build of zqSetup cannot install yet.");
    return false;
}
