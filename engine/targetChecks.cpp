#include "zqSetupConsole.h"

bool zqSetupConsole::checkTarget()
{
    errorText.clear();
    notUpdatedHtml.clear();
    log(QStringLiteral("This build of zqSetup cannot check a target yet."));
    return false;
}
