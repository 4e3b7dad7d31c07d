/*
 * Fills the install page from the engine and follows the root field. updateInstallPage sets
 * labels, lists and check boxes from what the engine read. editZQRoot_editingFinished re-reads the
 * installation at the typed root, refreshes the root part of the page, and replaces a drive letter
 * with its share. Browse and the executable-rights button feed the same field.
 */
#include "zqSetup.h"

#include "shared/accessRights.h"
#include "shared/installationRoot.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"

#include <QMessageBox>

namespace {

QString fileListText(const QList<zqFileEntry> &entries)
{
    QStringList lines;
    lines.reserve(entries.size());
    for (const zqFileEntry &entry : entries)
        lines << (entry.isFolder ? entry.path + QStringLiteral("     (dir)") : entry.path);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void zqSetup::updateInstallPage(bool rootOnly)
{
    // A fresh install hides the update group.
    if (!engine.isUpdate) {
        uiInstall.groupUpdate->hide();
        uiInstall.labelUpdateInfo->setText(QStringLiteral("You are installing ZQ version ") +
                                           engine.thisVersion);
    } else {
        showUpdateTexts();
    }
    // The reinstall button appears when a fresh-install package meets a root that already holds an
    // installation.
    if (isInstallationRoot(engine.root) && !engine.isUpdate)
        uiInstall.buttonInstall_2->show();
    // editZQRoot_editingFinished calls back with true. Without this return, the call below would
    // recurse without end.
    if (rootOnly)
        return;

    uiInstall.tableFilesAdd->setPlainText(fileListText(engine.copyList));
    if (engine.deleteList.isEmpty()) {
        uiInstall.labelRemove->hide();
        uiInstall.tableFilesRemove->hide();
    } else {
        uiInstall.tableFilesRemove->setPlainText(fileListText(engine.deleteList));
    }
    uiInstall.checkCopy->setChecked(!engine.copyList.isEmpty());
    uiInstall.checkDelete->setChecked(!engine.deleteList.isEmpty());
    uiInstall.checkServer->setChecked(engine.packageHasServer);
    uiInstall.checkClients->setChecked(engine.packageHasClient);
    uiInstall.checkClearLog->setChecked(engine.clearLogFiles);
    uiInstall.checkUpdateSubmission->setChecked(!engine.updatedSubmitPlugins.isEmpty());

    uiInstall.editZQRoot->setText(engine.root);
    editZQRoot_editingFinished();
}

void zqSetup::showUpdateTexts()
{
    uiInstall.buttonInstall->setText(QStringLiteral("Update Vantoq"));
    uiInstall.groupUpdate->show();
    // The marker appears only in simulation.
    const QString sim = engine.simulate ? QStringLiteral("  !!! SimMode !!!  ") : QString();
    // Without a base version there is nothing to check for a mismatch.
    if (engine.thisVersionFrom.isEmpty()) {
        uiInstall.labelUpdateInfo->setText(QStringLiteral("Update") + sim +
                                           QStringLiteral(".\nInstalled ZQ version is: ") +
                                           engine.installedVersion);
        return;
    }
    uiInstall.labelUpdateInfo->setText(
            QStringLiteral("Update") + sim + QStringLiteral(" from    ") + engine.thisVersionFrom +
            QStringLiteral("    to    ") + engine.thisVersion +
            QStringLiteral(".\nFound installed ZQ version: ") + engine.installedVersion);
    warnOfVersionMismatch();
}

// Each root text is warned about once, so that leaving the field again does not repeat the box.
void zqSetup::warnOfVersionMismatch()
{
    // The list's '+' was spelt out when it was read: compared with that text, an installation of
    // exactly the base version would be told that the update does not fit.
    const QString from = QString(engine.thisVersionFrom)
                                 .remove(QLatin1String("(+ all higher versions)"))
                                 .remove(QLatin1Char('+'));
    // The compare is textual and case-insensitive. With a base of "5.0" and "5.2" installed it is
    // negative, so no warning. With "6.0" against "5.2" it warns.
    const QString rootText = uiInstall.editZQRoot->text();
    if (engine.installedVersion.isEmpty() || rootText == lastWarnedRoot ||
        QString::compare(from, engine.installedVersion, Qt::CaseInsensitive) <= 0)
        return;
    lastWarnedRoot = rootText;
    QMessageBox::warning(this, QStringLiteral("Warning"),
                         QStringLiteral("You are using an update from version ") +
                                 engine.thisVersionFrom +
                                 QStringLiteral(".\nBut your installed ZQ version is ") +
                                 engine.installedVersion + QStringLiteral(" (") + engine.root +
                                 QStringLiteral(").\n\nThis update does not seem to fit for your "
                                                "installed ZQ version."),
                         QMessageBox::Ok);
}

void zqSetup::editZQRoot_editingFinished()
{
    // The field loses its focus when a run disables it; the run's target must stay as it was.
    if (isRunUnderWay())
        return;
    const QString text = toWindowsSeparators(uiInstall.editZQRoot->text());
    // The installation is read at the typed path, before a drive letter is swapped for its share.
    engine.readExistingInstallation(text);
    updateInstallPage(true);
    // "Z:\zq" becomes the share behind Z: followed by "\zq". A drive with no share shows the UNC
    // error and keeps its text.
    if (text.size() > 1 && text.at(1) == QLatin1Char(':')) {
        const QString share = driveShareName(text);
        if (share.isEmpty()) {
            uiInstall.labelUNCError->show();
            return;
        }
        uiInstall.editZQRoot->setText(share + text.mid(2));
    }
    uiInstall.labelUNCError->hide();
}

void zqSetup::buttonBrowse_clicked()
{
    const QString folder = folderChooser(
            this, QStringLiteral("Browse Vantoq Root Directory"), uiInstall.editZQRoot->text(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled chooser returns an empty string and leaves the field as it was.
    if (folder.isEmpty())
        return;
    uiInstall.editZQRoot->setText(folder);
    editZQRoot_editingFinished();
}

void zqSetup::buttonApplyExec_clicked()
{
    // Does nothing until an installation has been read at the root.
    if (engine.installedVersion.isEmpty())
        return;
    setExecutableRights(toWindowsSeparators(uiInstall.editZQRoot->text()));
    QMessageBox::information(this, QStringLiteral("Done"), QStringLiteral("Installation Done."),
                             QMessageBox::Ok);
}
