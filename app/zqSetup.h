// The wizard window: five pages shown one after the other in the main form's page area, the
// engine held by value, and the slots that serve the engine's log and question.
#pragma once

#include "engine/zqSetupConsole.h"
#include "runCloseGuard.h"
#include "shared/CFixedString.h"

#include "ui_page_eula.h"
#include "ui_page_info.h"
#include "ui_page_install.h"
#include "ui_page_start.h"
#include "ui_page_summary.h"
#include "ui_zqSetup.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QString>

#include <functional>

class zqSetup : public QMainWindow
{
    Q_OBJECT

public:
    zqSetup(const QString &root, const char *programPath,
            Qt::WindowFlags flags = Qt::WindowFlags());
    ~zqSetup() override;

    // The install handler sets it around the engine's run: the run processes events, and a window
    // closed meanwhile would be destroyed under the engine that is still working in it.
    void setRunUnderWay(bool underWay);
    bool isRunUnderWay() const;

    // The folder dialog of the install page's Browse button; tests put their own answer here.
    using FolderChooser =
            std::function<QString(QWidget *parent, const QString &caption,
                                  const QString &startFolder, QFileDialog::Options options)>;
    FolderChooser folderChooser = &QFileDialog::getExistingDirectory;

    // Whether the local Windows is a server edition.
    static bool isServerOS();
    // The name by which a share on this computer names its server.
    static CFixedString500 localComputerName();
    // computerName without its domain part; a missing name or "localhost" becomes
    // "NoHostNameSet_", which names no server.
    static CFixedString500 shareHostName(CFixedStringW500 computerName);

    zqSetupConsole engine;
    Ui::zqSetupClass ui;
    Ui::page_start uiStart;
    Ui::page_eula uiEula;
    Ui::page_info uiInfo;
    Ui::page_install uiInstall;
    Ui::page_summary uiSummary;
    const QString &commandLineRoot;
    QString lastWarnedRoot;
    int pageIndex = 0;
    CFixedString500 programPath;

public slots:
    void WriteLog(QString msg);
    void onShowMessageBox(QString message, QString buttonA, QString buttonB, bool *buttonAClicked);
    void on_buttonContinue_clicked();
    void on_buttonClose_clicked();
    void buttonInstall_clicked();
    void buttonInstall_2_clicked();
    void editZQRoot_editingFinished();
    void buttonBrowse_clicked();
    void buttonApplyExec_clicked();

private:
    void nextPage();
    bool startEngine();
    void deleteChildWidgets(QWidget *container);
    void showLicencePage();
    bool showInformationPage();
    void showInstallPage();
    void showSummaryPage();
    void centreOnScreen();
    void growToFitPage();
    void growToSizeHint();

    void updateInstallPage(bool rootOnly);
    void showUpdateTexts();
    void warnOfVersionMismatch();

    void runInstall(bool reinstall);
    QString installTarget() const;
    bool targetAccepted(const QString &target);
    bool serverWarningIgnored(const QString &host);
    void offerFullAccess(const QString &target);
    bool emptyingAccepted(const QString &target);
    bool clientRestartAccepted();
    void runEngine();
    void setRunControlsEnabled(bool enabled);
    QString runNotes() const;

    runCloseGuard closeGuard;
};
