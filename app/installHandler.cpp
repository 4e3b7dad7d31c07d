#include "zqSetup.h"

void zqSetup::buttonInstall_clicked()
{
    runInstall(false);
}

void zqSetup::buttonInstall_2_clicked()
{
    runInstall(true);
}

void zqSetup::runInstall(bool reinstall)
{
    Q_UNUSED(reinstall);
}
