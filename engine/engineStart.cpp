#include "zqSetupConsole.h"

// The package list reader comes next; until then the engine refuses to start rather than pretend
// that a package was read.
bool zqSetupConsole::init(const char *programPath)
{
    Q_UNUSED(programPath);
    errorText = QStringLiteral("This build of zqSetup cannot read a package yet.");
    return false;
}
