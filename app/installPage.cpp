#include "zqSetup.h"

#include "shared/paths.h"

void zqSetup::updateInstallPage(bool rootOnly)
{
    if (rootOnly)
        return;
    uiInstall.editZQRoot->setText(engine.root);
    editZQRoot_editingFinished();
}

void zqSetup::editZQRoot_editingFinished()
{
    engine.readExistingInstallation(toWindowsSeparators(uiInstall.editZQRoot->text()));
}

void zqSetup::buttonBrowse_clicked() {}

void zqSetup::buttonApplyExec_clicked() {}
