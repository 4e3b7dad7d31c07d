#include "zqSetupConsole.h"

void zqSetupConsole::verifyMacAppBundles(const QString &root)
{
    Q_UNUSED(root);
}

void zqSetupConsole::verifyMacAppFiles(const QString &root, const QString &relativePath,
                                       const bool &topLevel)
{
    Q_UNUSED(root);
    Q_UNUSED(relativePath);
    Q_UNUSED(topLevel);
}
