#include "zqSetup.h"

#include "pageTexts.h"
#include "shared/fileOperations.h"
#include "shared/hostPaths.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {

const QString licencePath = QStringLiteral(":/internal_files/ReleaseInfos/EULA.htm");

// The page area's height in the main window form.
constexpr int pageAreaMinimumHeight = 600;

// The package's own page wins over the general ones; whether the package is an update does not
// decide between them.
QString informationFile(const QString &packageFolder)
{
    const QString candidates[] = { QStringLiteral("zqs.htm"), QStringLiteral("info_update.htm") };
    for (const QString &name : candidates) {
        if (fileExists(packageFolder + name))
            return packageFolder + name;
    }
    return packageFolder + QStringLiteral("info_install.htm");
}

} // namespace

zqSetup::zqSetup(const QString &root, const char *programPath, Qt::WindowFlags flags)
    : QMainWindow(nullptr, flags)
    , commandLineRoot(root)
    , programPath(programPath)
{
    ui.setupUi(this);
    uiInstall.editLog = nullptr;
    nextPage();
    if (!commandLineRoot.isEmpty())
        engine.root = commandLineRoot;
    engine.consoleMode = false;
    connect(&engine, &zqSetupConsole::WriteLogSignal, this, &zqSetup::WriteLog);
    connect(&engine, &zqSetupConsole::showMessageBox, this, &zqSetup::onShowMessageBox,
            Qt::DirectConnection);
    installEventFilter(&closeGuard);
    centreOnScreen();
}

zqSetup::~zqSetup() = default;

void zqSetup::setRunUnderWay(bool underWay)
{
    closeGuard.setRunUnderWay(underWay);
}

bool zqSetup::isRunUnderWay() const
{
    return closeGuard.isRunUnderWay();
}

void zqSetup::centreOnScreen()
{
    const QRect screenArea = screen()->geometry();
    const QRect frame = frameGeometry();
    move(screenArea.center().x() - frame.width() / 2, screenArea.center().y() - frame.height() / 2);
}

// Lines of the engine's start come before the install page and its log view exist: they are
// dropped.
void zqSetup::WriteLog(QString msg)
{
    if (!uiInstall.editLog)
        return;
    uiInstall.editLog->show();
    uiInstall.editLog->appendPlainText(msg);
    QScrollBar *scrollBar = uiInstall.editLog->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    QCoreApplication::processEvents();
}

void zqSetup::onShowMessageBox(QString message, QString buttonA, QString buttonB,
                               bool *buttonAClicked)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Setup"), message, QMessageBox::NoButton,
                    this);
    // Neither button has a role that rejects, so the box has no escape button: Escape or the title
    // bar's close cannot choose an answer (such as aborting an update and reverting its renames);
    // only a click does.
    QAbstractButton *first = buttonA.isEmpty() ? box.addButton(QMessageBox::Ok)
                                               : box.addButton(buttonA, QMessageBox::ActionRole);
    if (!buttonB.isEmpty())
        box.addButton(buttonB, QMessageBox::ActionRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(first));
    box.exec();
    if (buttonAClicked)
        *buttonAClicked = box.clickedButton() == first;
}

void zqSetup::on_buttonContinue_clicked()
{
    nextPage();
}

void zqSetup::on_buttonClose_clicked()
{
    close();
}

void zqSetup::nextPage()
{
    switch (pageIndex) {
    case 0:
        uiStart.setupUi(ui.widget_pages);
        ui.widget_border->hide();
        break;
    case 1:
        if (!startEngine()) {
            ui.buttonContinue->setEnabled(false);
            return;
        }
        showLicencePage();
        break;
    case 2:
        if (!showInformationPage())
            return;
        break;
    case 3:
        showInstallPage();
        break;
    case 4:
        showSummaryPage();
        break;
    default:
        close();
        break;
    }
    growToFitPage();
    ++pageIndex;
}

// The page area is at least 1024 x 600, but a page whose widgets need more at the page area's width
// (the install page with a font larger than the forms were drawn for) would be squeezed in it: the
// page area's minimum grows to what the page needs, and the window grows to its size hint, so that
// the bottom row and the page's width get their room too. The page's widgets count only once their
// layout's queued show has run, hence the queued call, and the layouts that those shows asked to be
// redone are redone before the page is measured.
void zqSetup::growToFitPage()
{
    QMetaObject::invokeMethod(
            this,
            [this] {
                growToSizeHint();
                QWidget *pages = ui.widget_pages;
                const QLayout *page = pages->layout();
                if (!page)
                    return;
                const int needed = page->hasHeightForWidth()
                                           ? page->totalHeightForWidth(pages->width())
                                           : page->totalSizeHint().height();
                pages->setMinimumHeight(qMax(pageAreaMinimumHeight, needed));
                growToSizeHint();
            },
            Qt::QueuedConnection);
}

void zqSetup::growToSizeHint()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    resize(size().expandedTo(sizeHint()));
}

bool zqSetup::startEngine()
{
    if (!engine.init(programPath.data())) {
        QMessageBox::warning(this, QStringLiteral("Failure"), engine.errorText, QMessageBox::Ok);
        return false;
    }
    QString info = QStringLiteral("Vantoq ver %1 ").arg(engine.thisVersion);
    if (engine.isUpdate)
        info += QStringLiteral(".    Upgrade from %1.").arg(engine.thisVersionFrom);
    info += QLatin1Char('\n') + engine.packageFolder + QStringLiteral("zqs.dat");
    ui.labelInfo->setText(info);
    return true;
}

void zqSetup::deleteChildWidgets(QWidget *container)
{
    while (!container->children().isEmpty())
        delete container->children().constFirst();
}

void zqSetup::showLicencePage()
{
    ui.widget_border->show();
    deleteChildWidgets(ui.widget_pages);
    uiEula.setupUi(ui.widget_pages);
    QByteArray bytes;
    if (readWholeFile(licencePath, bytes))
        uiEula.textInfo->setHtml(pageHtml(bytes));
}

bool zqSetup::showInformationPage()
{
    if (!uiEula.checkAccept->isChecked())
        return false;
    deleteChildWidgets(ui.widget_pages);
    uiInfo.setupUi(ui.widget_pages);
    const QString path = informationFile(engine.packageFolder);
    QByteArray bytes;
    if (!fileExists(path))
        uiInfo.textInfo->hide();
    else if (readWholeFile(hostPath(path), bytes))
        uiInfo.textInfo->setHtml(pageHtml(bytes));
    return true;
}

void zqSetup::showInstallPage()
{
    deleteChildWidgets(ui.widget_pages);
    uiInstall.setupUi(ui.widget_pages);
    connect(uiInstall.buttonInstall, &QPushButton::clicked, this, &zqSetup::buttonInstall_clicked);
    connect(uiInstall.buttonInstall_2, &QPushButton::clicked, this,
            &zqSetup::buttonInstall_2_clicked);
    connect(uiInstall.buttonBrowse, &QPushButton::clicked, this, &zqSetup::buttonBrowse_clicked);
    connect(uiInstall.buttonApplyExec, &QPushButton::clicked, this,
            &zqSetup::buttonApplyExec_clicked);
    connect(uiInstall.editZQRoot, &QLineEdit::editingFinished, this,
            &zqSetup::editZQRoot_editingFinished);
    uiInstall.editLog->hide();
    uiInstall.buttonApplyExec->setEnabled(false);
    ui.buttonContinue->setEnabled(false);
    ui.buttonContinue->setText(QStringLiteral("Please use the button above"));
    uiInstall.labelUNCError->hide();
    uiInstall.labelUpdateVersionError->hide();
    uiInstall.buttonInstall_2->hide();
    // The engine's start may have replaced the root with the installation that ZQ_ROOT names; a
    // root given on the command line is where the user asked the package to go.
    if (!commandLineRoot.isEmpty()) {
        engine.root = commandLineRoot;
        uiInstall.editZQRoot->setText(commandLineRoot);
        editZQRoot_editingFinished();
    }
    updateInstallPage(false);
}

void zqSetup::showSummaryPage()
{
    ui.buttonContinue->hide();
    ui.buttonClose->show();
    ui.buttonClose->setEnabled(true);
    ui.buttonClose->setText(QStringLiteral("Close"));
    deleteChildWidgets(ui.widget_pages);
    // The log view went with the install page.
    uiInstall.editLog = nullptr;
    uiSummary.setupUi(ui.widget_pages);
    QByteArray bytes;
    if (!engine.reportFilePath.isEmpty() && fileExists(engine.reportFilePath) &&
        readWholeFile(hostPath(engine.reportFilePath), bytes))
        uiSummary.textSummary->setHtml(reportHtml(bytes));
}
