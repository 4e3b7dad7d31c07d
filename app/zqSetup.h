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

#include <QMainWindow>
#include <QString>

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

    void updateInstallPage(bool rootOnly);
    void runInstall(bool reinstall);

    runCloseGuard closeGuard;
};
