/*
 * Handles the install page's two install buttons: Install runs with the package's own mode, and
 * the second button forces a reinstall treated as an update. runInstall changes engine.isUpdate,
 * reinstallMode, root and packageHasClient, then passes the target through targetAccepted and
 * clientRestartAccepted. runEngine runs only if both accept. A fresh install faces warnings on
 * spaces, length, local paths and workstation hosts, plus offers to open access rights and empty
 * the folder. An update needs only an existing installation root. isUpdate is put back whenever an
 * attempt stops before the run.
 */
#include "zqSetup.h"

#include "shared/CDirectoryLister.h"
#include "shared/accessRights.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/folderCleanup.h"
#include "shared/installationRoot.h"
#include "shared/paths.h"

#include <QMessageBox>

namespace {

using RtlGetVersionCall = LONG(WINAPI *)(RTL_OSVERSIONINFOW *);

// GetComputerNameW's buffer, in characters.
constexpr DWORD computerNameCapacity = 255;
// The check counts the trailing '\' that installTarget appends.
constexpr int longestRecommendedRoot = 100;

// Returns false so that a check can end with "return refuse(...)".
bool refuse(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("Failure"), text, QMessageBox::Ok);
    return false;
}

// stopButton is Ok or Abort; Ignore goes on.
bool warningIgnored(QWidget *parent, const QString &text, QMessageBox::StandardButton stopButton)
{
    // True only for Ignore; any other answer stops the caller.
    return QMessageBox::warning(parent, QStringLiteral("Warning"), text,
                                stopButton | QMessageBox::Ignore,
                                QMessageBox::NoButton) == QMessageBox::Ignore;
}

bool refuseSetupInside(QWidget *parent)
{
    return refuse(parent, QStringLiteral("This setup application cannot be placed inside the ZQ "
                                         "root folder! Please copy the setup to any other "
                                         "temporaly folder."));
}

bool folderHoldsEntries(const QString &folder)
{
    // next() is true as soon as one entry is found, so the folder need not be read whole.
    CDirectoryLister lister;
    lister.open(folder, true, true, false, false);
    return lister.next();
}

// The server part of a UNC path, in whatever form the path names its share; empty for a path that
// has none.
QString hostOf(const QString &target)
{
    // mid(2) drops the leading "\\". "\\srv\zq\" gives "srv\zq\" and then "srv". "C:\zq\" gives
    // "\zq\", whose '\' at index 0 makes the result empty.
    const QString afterPrefix = resolvedPath(target).mid(2);
    return afterPrefix.left(afterPrefix.indexOf(QLatin1Char('\\')));
}

} // namespace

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
    // A run processes events, so a click during it arrives here and is dropped.
    if (isRunUnderWay())
        return;
    uiInstall.groupgfiels->hide();
    uiInstall.editLog->show();
    // An attempt that stops before the run must not leave a fresh-install package marked as an
    // update: a later Install would take the update road.
    const bool isUpdateBefore = engine.isUpdate;
    engine.reinstallMode = reinstall;
    // A reinstall goes through the update checks, not those of a fresh install.
    if (reinstall)
        engine.isUpdate = true;

    const QString target = installTarget();
    if (!targetAccepted(target)) {
        engine.isUpdate = isUpdateBefore;
        return;
    }
    uiInstall.buttonInstall->setEnabled(false);
    // The engine gets the field text as typed, not the normalised target.
    engine.root = uiInstall.editZQRoot->text();
    // The answer on the clients' restart is for this run only: the next attempt starts from what
    // the package holds and asks again.
    const bool packageHasClient = engine.packageHasClient;
    if (!clientRestartAccepted()) {
        engine.isUpdate = isUpdateBefore;
        return;
    }
    runEngine();
    engine.packageHasClient = packageHasClient;
}

QString zqSetup::installTarget() const
{
    // For example "//srv/zq" becomes "\\srv\zq\".
    QString target = toWindowsSeparators(uiInstall.editZQRoot->text());
    if (!target.endsWith(QLatin1Char('\\')))
        target += QLatin1Char('\\');
    return target;
}

bool zqSetup::targetAccepted(const QString &target)
{
    // For an update only the existence check and the installation-root check below apply.
    const bool fresh = !engine.isUpdate;
    if (fresh && engine.isSetupInside(target))
        return refuseSetupInside(this);
    if (fresh && target.contains(QLatin1Char(' ')) &&
        !warningIgnored(this,
                        QStringLiteral("It is recommended to have no spaces in the path to ZQ!\n\n"
                                       "(A plugin or render config could have problems)"),
                        QMessageBox::Ok)) {
        return false;
    }
    if (fresh && target.size() > longestRecommendedRoot &&
        !warningIgnored(this,
                        QStringLiteral("It is highly recommended that the base path of ZQ has less "
                                       "than 100 characters."),
                        QMessageBox::Ok)) {
        return false;
    }
    if (!dirExists(target)) {
        return refuse(this, QStringLiteral("Unable to access directory '") + target +
                                    QStringLiteral("' !"));
    }
    if (fresh && !isNetworkPath(target) &&
        !warningIgnored(this,
                        QStringLiteral("'") + target +
                                QStringLiteral("' is not a network path!\nAbort installation?"),
                        QMessageBox::Ok)) {
        return false;
    }
    // An empty host never equals localComputerName, which always returns a name, so a local path
    // passes here.
    if (fresh && !serverWarningIgnored(hostOf(target)))
        return false;
    // An update must land on an existing installation; it is offered neither access rights nor
    // emptying.
    if (!fresh) {
        if (!isInstallationRoot(target)) {
            return refuse(this,
                          QStringLiteral("'") + target +
                                  QStringLiteral("' is not an existing ZQ installation path!"));
        }
        return true;
    }
    // A failed rights change only warns; it never stops the install.
    offerFullAccess(target);
    return emptyingAccepted(target);
}

// The workstation editions of Windows take only a few connections to a share.
bool zqSetup::serverWarningIgnored(const QString &host)
{
    const QString computerName = localComputerName().toQString();
    // A host other than this computer passes. So does this computer if it runs a server edition.
    // If the version cannot be read, isServerOS says false and the warning appears.
    if (QString::compare(host, computerName, Qt::CaseInsensitive) != 0 || isServerOS())
        return true;
    return warningIgnored(
            this,
            QStringLiteral("You want to copy the Vantoq program files on a share on '") + host +
                    QStringLiteral("'. \n'") + host +
                    QStringLiteral("' is not running a server operating system.\nMicrosoft limits "
                                   "the maximum number of connections for these OS.\nYou may run "
                                   "your farm with 7-10 clients only.\n"),
            QMessageBox::Abort);
}

void zqSetup::offerFullAccess(const QString &target)
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Access rights"),
            QStringLiteral("This installer can change the user access rights for the ZQ folder\nto "
                           "read/write for everyone and with the 'inherit permissions for "
                           "subfolders' flag.\n\nNote that you should fine-tune the access rights "
                           "in a production environment later."),
            QMessageBox::Apply | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Apply)
        return;
    CFixedStringW500 path(target);
    if (setFullAccessUnlessShareRoot(path)) {
        WriteLog(QStringLiteral("Access rights changed."));
        return;
    }
    const QString reason = errorTextW(-1).toQString();
    QMessageBox::warning(this, QStringLiteral("Warning"),
                         QStringLiteral("Unable to change access rights of folder '") + target +
                                 QStringLiteral("': ") + reason,
                         QMessageBox::Ok);
}

// The emptying passes over files it cannot delete; only a second look tells whether the folder was
// emptied.
bool zqSetup::emptyingAccepted(const QString &target)
{
    // An empty folder is taken without a question.
    if (!folderHoldsEntries(target))
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Empty Folder"),
            QStringLiteral("Installation folder is not empty.\nShould setup delete all files and "
                           "folders in '") +
                    target + QStringLiteral("'? (recommended)"),
            QMessageBox::Ok | QMessageBox::No, QMessageBox::NoButton);
    // Answering No keeps the files and still goes on with the install.
    if (answer != QMessageBox::Ok)
        return true;
    CFolderEmptying emptying;
    // When prepareEmptying refuses, the setup-inside message is shown.
    if (!engine.prepareEmptying(target, &emptying))
        return refuseSetupInside(this);
    // The emptying's own refusal text is preferred; the generic one is only used when that text is
    // empty.
    if (!emptying.carryOut() || folderHoldsEntries(target)) {
        return refuse(this, emptying.refusal().isEmpty()
                                    ? QStringLiteral("Unable to empty folder '") + target +
                                              QStringLiteral("' !")
                                    : emptying.refusal());
    }
    return true;
}

bool zqSetup::clientRestartAccepted()
{
    // No question when the package has no client part or the restart box is checked.
    if (!engine.packageHasClient || uiInstall.checkClients->isChecked())
        return true;
    if (!warningIgnored(
                this,
                QStringLiteral("You have choosen NOT to restart zqClients automatically.\n\n"
                               "Please create a 'Restart client executable' job via "
                               "zqControl menu Clients/Command Job after the update."),
                QMessageBox::Abort)) {
        return false;
    }
    // The run is told there is no client part. runInstall restores the flag once the run is over.
    engine.packageHasClient = false;
    return true;
}

void zqSetup::runEngine()
{
    // setRunControlsEnabled(true) enables Continue unconditionally, so on failure its earlier
    // state is put back.
    const bool continueWasEnabled = ui.buttonContinue->isEnabled();
    setRunUnderWay(true);
    setRunControlsEnabled(false);
    const bool succeeded = engine.run();
    setRunUnderWay(false);
    setRunControlsEnabled(true);
    if (!succeeded) {
        ui.buttonContinue->setEnabled(continueWasEnabled);
        refuse(this, engine.errorText);
        return;
    }
    // Notes lead to Continue and the next page; without notes only Close is shown.
    const QString notes = runNotes();
    QMessageBox::information(this, QStringLiteral("Done"),
                             QStringLiteral("Installation Done.\n") + notes, QMessageBox::Ok);
    ui.buttonContinue->setText(QStringLiteral("Continue"));
    ui.buttonContinue->setEnabled(true);
    ui.buttonClose->setEnabled(true);
    if (!notes.isEmpty()) {
        ui.buttonContinue->show();
        ui.buttonClose->hide();
    } else {
        ui.buttonClose->setText(QStringLiteral("Close"));
        ui.buttonClose->show();
        ui.buttonContinue->hide();
    }
}

// The run processes events after every log line: whatever could start a second run, change its
// target or take its page away waits until it ends.
void zqSetup::setRunControlsEnabled(bool enabled)
{
    uiInstall.buttonInstall->setEnabled(enabled);
    uiInstall.buttonInstall_2->setEnabled(enabled);
    uiInstall.editZQRoot->setEnabled(enabled);
    uiInstall.buttonBrowse->setEnabled(enabled);
    ui.buttonClose->setEnabled(enabled);
    ui.buttonContinue->setEnabled(enabled);
}

QString zqSetup::runNotes() const
{
    // A fresh install never has notes.
    if (!engine.isUpdate)
        return QString();
    QString notes;
    if (!engine.removedHtml.isEmpty())
        notes += QStringLiteral(" - some file have been REMOVED. IMPORTANT!\n");
    if (!engine.notUpdatedHtml.isEmpty())
        notes += QStringLiteral(" - some customized files that have NOT been updated\n");
    if (!engine.updatedSubmitPlugins.isEmpty())
        notes += QStringLiteral(" - some updated submission plugins might need a reinstallation\n");
    if (notes.isEmpty())
        return notes;
    // An update that only removed files gives "\n\nPlease continue to next page as ...\n - some
    // file have been REMOVED. IMPORTANT!\n".
    return QStringLiteral("\n\nPlease continue to next page as ...\n") + notes;
}

bool zqSetup::isServerOS()
{
    // GetModuleHandleW only looks up a module already loaded; it loads nothing.
    const HMODULE ntdll = GetModuleHandleW(ZQ_W("ntdll.dll"));
    if (!ntdll)
        return false;
    // No import library offers RtlGetVersion; unlike GetVersionEx it tells the truth without a
    // manifest.
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersionCall>(
            reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!rtlGetVersion)
        return false;
    // The size given is that of the EX structure, which asks for wProductType to be filled as
    // well.
    RTL_OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // A status of 0 is success. Any product type other than workstation counts as a server.
    return rtlGetVersion(reinterpret_cast<RTL_OSVERSIONINFOW *>(&version)) == 0 &&
           version.wProductType != VER_NT_WORKSTATION;
}

CFixedString500 zqSetup::localComputerName()
{
    // length goes in as the buffer's capacity and comes back as the characters written. If the
    // call fails, the name stays empty.
    WCHAR buffer[computerNameCapacity] = {};
    DWORD length = computerNameCapacity;
    CFixedStringW500 name;
    if (GetComputerNameW(buffer, &length))
        name.append(buffer, static_cast<int>(length));
    return shareHostName(name);
}

CFixedString500 zqSetup::shareHostName(CFixedStringW500 computerName)
{
    // "pc.domain" becomes "pc". A dot at index 0 is left alone.
    const int dot = computerName.indexOfNoCase(WCHAR('.'));
    if (dot > 0)
        computerName.truncate(dot);
    // An empty name or "localhost" becomes a fixed placeholder, so the result is never empty.
    if (computerName.isEmpty() || computerName.equalsNoCase(CFixedStringW500("localhost")))
        computerName.set("NoHostNameSet_");
    return computerName.toNarrow();
}
