// The wizard's page flow: what each Continue shows, the engine start's failure, the licence gate,
// the information page's file, the summary page, the engine's question and the log view.
#include "app/zqSetup.h"
#include "modalBoxes.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/packageBuilder.h"
#include "tools/screenshots/squeezedWidgets.h"
#include "windowFixture.h"

#include <QtTest>

using namespace zqTestFixtures;

namespace {

// The page on show: the start picture, or the title of the other pages. Every page but the start
// page has exactly one title label; a second one would be a page left behind.
QString shownPage(const zqSetup &window)
{
    const QWidget *pages = window.ui.widget_pages;
    // The start page is recognised first, by a direct child named label_screen, so it reads as
    // "start" whatever title labels sit beside it; the other pages are then told apart only by
    // their title text.
    if (pages->findChild<QLabel *>(QStringLiteral("label_screen"), Qt::FindDirectChildrenOnly))
        return QStringLiteral("start");
    // Only direct children of the page area count, so title labels nested inside a page's own
    // widgets are never found here.
    const QList<QLabel *> titles =
            pages->findChildren<QLabel *>(QStringLiteral("label"), Qt::FindDirectChildrenOnly);
    // Any count but one comes back as text such as "0 titles" or "2 titles", so a QTEST against a
    // page title fails and prints the count.
    return titles.size() == 1 ? titles.first()->text()
                              : QStringLiteral("%1 titles").arg(titles.size());
}

// A page's widgets become visible through the layout's queued show, as on screen.
void pressContinue(zqSetup &window)
{
    window.ui.buttonContinue->click();
    // Every isVisible check made right after a press relies on this event pass; without it the
    // widgets would still report the previous page's state.
    QCoreApplication::processEvents();
}

// The check box is searched for at any depth under the page area, so it is found once the licence
// page is shown. A failed QVERIFY here returns from this helper only: the test is marked failed
// and the caller goes on.
void accept(zqSetup &window)
{
    QCheckBox *box = window.ui.widget_pages->findChild<QCheckBox *>(QStringLiteral("checkAccept"));
    QVERIFY(box);
    box->setChecked(true);
}

// What the install handler does after a run with notes: the way to the summary page.
void finishRunWithNotes(zqSetup &window)
{
    // These are the button states the summary press starts from; pageFlow's summary row then
    // expects Continue hidden and Close shown as "Close", so pressing Continue, not this helper,
    // sets those.
    window.ui.buttonContinue->setText(QStringLiteral("Continue"));
    window.ui.buttonContinue->setEnabled(true);
    window.ui.buttonClose->hide();
}

// Continue pressed so many times from the start page, with what the user and a run with notes do
// on the way.
void walkPages(zqSetup &window, int presses)
{
    // Each check is made before its press, so the action belongs to the page reached by the
    // previous press. Example with 4 presses: index 1 press, index 2 accept and press, index 3
    // press, index 4 run finished and press, ending on index 5.
    for (int press = 0; press < presses; ++press) {
        if (window.pageIndex == 2)
            accept(window);
        if (window.pageIndex == 4)
            finishRunWithNotes(window);
        pressContinue(window);
    }
}

} // namespace

// Every window comes from WindowFixture's openWindow; init and cleanup bracket each test function
// and each data row with setUp and tearDown.
class tst_mainWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formsNameTheirWidgets();
    void pageFlow_data();
    void pageFlow();
    void pagesWithALargerFontAreNotSqueezed_data();
    void pagesWithALargerFontAreNotSqueezed();
    void engineStartFailureKeepsTheStartPage();
    void brokenListIsRefusedAtTheStart_data();
    void brokenListIsRefusedAtTheStart();
    void licenceNeedsAcceptance();
    void informationFile_data();
    void informationFile();
    void summaryPage_data();
    void summaryPage();
    void question_data();
    void question();
    void questionIsAnsweredOnlyByItsButtons_data();
    void questionIsAnsweredOnlyByItsButtons();
    void logLinesBeforeTheInstallPageAreDropped();
    void installPageRoot_data();
    void installPageRoot();
    void closeIsRefusedWhileARunIsUnderWay();

private:
    // A package that init accepts, in "package\".
    QString writePackage(const QByteArray &extraLine = QByteArray())
    {
        // The package is always written to the fixture's "package" folder, so a test that calls
        // this twice overwrites the first package.
        PackageBuilder package(path(QStringLiteral("package")));
        package.line("Update=0").line("thisVersion=9.1.0").copy("bin/win/zqClient.exe", "client");
        // The extra line goes after the fixed Update=0 and thisVersion lines, so a row passing
        // "Update=1" yields a list with both Update lines.
        if (!extraLine.isEmpty())
            package.line(extraLine);
        // An empty result marks a failed write; callers pass it straight to openWindow.
        return package.write() ? package.folder() : QString();
    }
};

void tst_mainWindow::init()
{
    // A false setUp fails the row here, before its test body runs.
    QVERIFY(setUp());
}

void tst_mainWindow::cleanup()
{
    tearDown();
}

void tst_mainWindow::formsNameTheirWidgets()
{
    zqSetup *window = openWindow(writePackage());
    // Object name, title and page size are fixed values from the forms; the page area's minimum of
    // 1024 by 600 is the size pagesWithALargerFontAreNotSqueezed relies on.
    QCOMPARE(window->objectName(), QStringLiteral("zqSetupClass"));
    QCOMPARE(window->windowTitle(), QStringLiteral("zqSetup"));
    QCOMPARE(window->ui.widget_pages->minimumSize(), QSize(1024, 600));
    QCOMPARE(window->ui.labelInfo->text(), QStringLiteral("."));
    // In Qt button text "&&" is a literal ampersand rather than a mnemonic marker, so the button
    // reads "Abort & Close".
    QCOMPARE(window->ui.buttonClose->text(), QStringLiteral("Abort && Close"));
    const QStringList names = { "centralWidget", "widget_pages", "widget_border", "buttonContinue",
                                "buttonClose",   "labelInfo",    "label_screen" };
    for (const QString &name : names)
        QVERIFY2(window->findChild<QWidget *>(name), qPrintable(name));

    // Start, then licence with acceptance, then information, then install: three presses and one
    // acceptance reach the install page at index 4.
    pressContinue(*window);
    accept(*window);
    pressContinue(*window);
    pressContinue(*window);
    const QStringList installNames = { "label_logoZQ",
                                       "label_logoStamp",
                                       "label",
                                       "labelUNCError",
                                       "labelUpdateVersionError",
                                       "labelUpdateInfo",
                                       "label_2",
                                       "editZQRoot",
                                       "buttonBrowse",
                                       "buttonInstall",
                                       "buttonInstall_2",
                                       "label_7",
                                       "buttonApplyExec",
                                       "labelInfo",
                                       "label_6",
                                       "groupUpdate",
                                       "checkCopy",
                                       "checkDelete",
                                       "checkUpdateSubmission",
                                       "checkClearLog",
                                       "checkClients",
                                       "checkServer",
                                       "groupgfiels",
                                       "label_5",
                                       "labelRemove",
                                       "tableFilesAdd",
                                       "tableFilesRemove",
                                       "editLog" };
    // The install form's widgets are searched under the page area only, so each must be placed
    // inside it to be found.
    for (const QString &name : installNames)
        QVERIFY2(window->ui.widget_pages->findChild<QWidget *>(name), qPrintable(name));
    QCOMPARE(window->ui.widget_pages->objectName(), QStringLiteral("widget_pages"));
    // On the install page of this Update=0 package the clients box can be changed while the copy
    // box cannot.
    QVERIFY(window->uiInstall.checkClients->isEnabled());
    QVERIFY(!window->uiInstall.checkCopy->isEnabled());
}

void tst_mainWindow::pageFlow_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<bool>("continueVisible");
    QTest::addColumn<bool>("continueEnabled");
    QTest::addColumn<QString>("continueText");
    QTest::addColumn<bool>("closeVisible");
    QTest::addColumn<QString>("closeText");
    QTest::addColumn<bool>("borderVisible");

    const QString cont = QStringLiteral("Continue");
    const QString abort = QStringLiteral("Abort && Close");
    // Index 1 is the start page, reached with no press; it is the only row where the border is
    // hidden.
    QTest::newRow("start page") << 0 << "start" << 1 << true << true << cont << true << abort
                                << false;
    QTest::newRow("licence page") << 1 << "End User License Agreement" << 2 << true << true << cont
                                  << true << abort << true;
    QTest::newRow("information page")
            << 2 << "Information" << 3 << true << true << cont << true << abort << true;
    // On the install page Continue stays visible but is disabled and relabelled, so only the
    // page's own buttons move on from there.
    QTest::newRow("install page") << 3 << "Install" << 4 << true << false
                                  << "Please use the button above" << true << abort << true;
    QTest::newRow("summary page after a run with notes")
            << 4 << "Update Summary" << 5 << false << true << cont << true << "Close" << true;
}

void tst_mainWindow::pageFlow()
{
    QFETCH(int, presses);
    zqSetup *window = openWindow(writePackage());
    walkPages(*window, presses);
    QTEST(shownPage(*window), "page");
    QTEST(window->pageIndex, "pageIndex");
    QTEST(window->ui.buttonContinue->isVisible(), "continueVisible");
    QTEST(window->ui.buttonContinue->isEnabled(), "continueEnabled");
    QTEST(window->ui.buttonContinue->text(), "continueText");
    QTEST(window->ui.buttonClose->isVisible(), "closeVisible");
    // Close is enabled on every page of the flow, though its text changes on the summary page.
    QVERIFY(window->ui.buttonClose->isEnabled());
    QTEST(window->ui.buttonClose->text(), "closeText");
    QTEST(window->ui.widget_border->isVisible(), "borderVisible");
    // The info label is filled only once the first press has started the engine; it then shows the
    // version from writePackage's thisVersion line and the full path of the package's zqs.dat.
    if (presses >= 1) {
        QCOMPARE(window->ui.labelInfo->text(),
                 QStringLiteral("Vantoq ver 9.1.0 \n") +
                         fullPathName(path(QStringLiteral("package\\zqs.dat"))));
    }
}

void tst_mainWindow::pagesWithALargerFontAreNotSqueezed_data()
{
    QTest::addColumn<int>("presses");

    // Same press counts as pageFlow, one row per page from start to summary.
    QTest::newRow("start page") << 0;
    QTest::newRow("licence page") << 1;
    QTest::newRow("information page") << 2;
    QTest::newRow("install page") << 3;
    QTest::newRow("summary page") << 4;
}

// The forms were drawn for a small font; with a larger one the install page needs more than the
// page area's 600 pixels, and the window must grow rather than squeeze its widgets.
void tst_mainWindow::pagesWithALargerFontAreNotSqueezed()
{
    QFETCH(int, presses);
    const QFont font = QApplication::font();
    QFont larger = font;
    larger.setPointSize(12);
    // The larger font is set before the window opens, so the forms are laid out with it from the
    // start.
    QApplication::setFont(larger);
    zqSetup *window = openWindow(writePackage());
    walkPages(*window, presses);
    QCoreApplication::processEvents();
    const QStringList squeezed = squeezedWidgets(*window);
    // The font is put back before the check, since a failing QVERIFY returns at once and would
    // otherwise leave the larger font for later tests.
    QApplication::setFont(font);
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QLatin1Char('\n'))));
}

void tst_mainWindow::engineStartFailureKeepsTheStartPage()
{
    // An empty folder as the package gives the engine no zqs.dat, so its start fails on the first
    // Continue.
    QVERIFY(makeFolderAt(path(QStringLiteral("empty"))));
    zqSetup *window = openWindow(path(QStringLiteral("empty\\")));
    // The answerer is set up before the press that opens the modal box, and answers it with OK.
    ModalBoxAnswer answer(QStringLiteral("OK"));
    pressContinue(*window);
    QVERIFY(answer.answered());
    QCOMPARE(answer.title(), QStringLiteral("Failure"));
    QCOMPARE(answer.icon(), QMessageBox::Warning);
    QVERIFY(!window->engine.errorText.isEmpty());
    // The box shows the engine's errorText word for word.
    QCOMPARE(answer.text(), window->engine.errorText);
    QCOMPARE(shownPage(*window), QStringLiteral("start"));
    // The index stays at 1 and Continue is disabled, so the user cannot get past the start page
    // after the failure.
    QCOMPARE(window->pageIndex, 1);
    QVERIFY(!window->ui.buttonContinue->isEnabled());
    QVERIFY(!window->ui.widget_border->isVisible());

    // Close still works after the failure and hides the window.
    window->ui.buttonClose->click();
    QVERIFY(!window->isVisible());
}

void tst_mainWindow::brokenListIsRefusedAtTheStart_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("error"); // how the engine's text begins

    const QString noFile = QStringLiteral("Config file zqs.dat lists no file to copy");
    // An empty list and 64 KiB of junk both end in the same refusal: neither contains a Copy line
    // the engine accepts.
    QTest::newRow("empty") << QByteArray() << noFile;
    QTest::newRow("64 KiB of junk") << QByteArray(64 * 1024, '\xa5') << noFile;
    QTest::newRow("no Update line") << QByteArray("thisVersion=9.1\nCopy=0;a\n")
                                    << QStringLiteral("Config file zqs.dat lacks the key Update");
    // The checksum field has nine hex digits, one more than 32 bits can hold.
    QTest::newRow("checksum beyond 32 bits")
            << QByteArray("Update=0\nCopy=0;a;1e8b7be43\n")
            << QStringLiteral("Invalid CRC checksum in config file zqs.dat");
    // A folder name ending in a dot is refused, and the error quotes the offending line.
    QTest::newRow("folder name ending in a dot")
            << QByteArray("Update=0\nCopy=0;a\nCopy=1;sub./log\n")
            << QStringLiteral("Invalid path in config file zqs.dat!\nCopy=1;sub./log\n");
}

// The window shows the refusal on its start page, before the user can choose a root to change.
void tst_mainWindow::brokenListIsRefusedAtTheStart()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, error);
    PackageBuilder package(path(QStringLiteral("package")));
    package.content("a", "a").listBytes(list);
    QVERIFY(package.write());
    const QString root = path(QStringLiteral("root\\"));
    // The root already holds an administrator's file, so the test can see whether the refusal
    // touched anything there.
    QVERIFY(writeFileAt(root + QStringLiteral("admin\\notes.txt"), "the admin's own"));

    zqSetup *window = openWindow(package.folder(), root);
    ModalBoxAnswer answer(QStringLiteral("OK"));
    pressContinue(*window);
    QVERIFY(answer.answered());
    QCOMPARE(answer.title(), QStringLiteral("Failure"));
    QVERIFY2(answer.text().startsWith(error), qPrintable(answer.text()));
    QCOMPARE(shownPage(*window), QStringLiteral("start"));
    QVERIFY(!window->ui.buttonContinue->isEnabled());
    // After the refusal the root still holds only its admin folder: nothing was created beside it.
    QCOMPARE(QDir(hostPath(root)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{ QStringLiteral("admin") });
    QFile notes(hostPath(root + QStringLiteral("admin\\notes.txt")));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    // The existing file keeps its bytes too.
    QCOMPARE(notes.readAll(), QByteArray("the admin's own"));
}

void tst_mainWindow::licenceNeedsAcceptance()
{
    zqSetup *window = openWindow(writePackage());
    pressContinue(*window);
    QTextEdit *licence = window->uiEula.textInfo;
    QVERIFY(licence->isReadOnly());
    QVERIFY(licence->toPlainText().contains(QStringLiteral("End User License Agreement")));
    // Plain text holding no literal "<b>" means the licence's markup is rendered, not shown as
    // source.
    QVERIFY(!licence->toPlainText().contains(QStringLiteral("<b>")));
    QVERIFY(!window->uiEula.checkAccept->isChecked());

    // Without acceptance two presses leave the licence page at index 2.
    pressContinue(*window);
    pressContinue(*window);
    QCOMPARE(shownPage(*window), QStringLiteral("End User License Agreement"));
    QCOMPARE(window->pageIndex, 2);

    // Only once the box is checked does Continue move on to the information page, index 3.
    accept(*window);
    pressContinue(*window);
    QCOMPARE(shownPage(*window), QStringLiteral("Information"));
    QCOMPARE(window->pageIndex, 3);
}

void tst_mainWindow::informationFile_data()
{
    QTest::addColumn<QByteArray>("updateLine");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("shown");

    QTest::newRow("install information only")
            << QByteArray() << QStringList{ "info_install.htm" } << "info_install.htm";
    QTest::newRow("package page before update information")
            << QByteArray() << QStringList{ "zqs.htm", "info_update.htm" } << "zqs.htm";
    QTest::newRow("update information before install information, fresh install")
            << QByteArray() << QStringList{ "info_update.htm", "info_install.htm" }
            << "info_update.htm";
    QTest::newRow("install information for an update")
            << QByteArray("Update=1") << QStringList{ "info_install.htm" } << "info_install.htm";
    // With no information file the text view is hidden; the page itself is still shown.
    QTest::newRow("no information") << QByteArray() << QStringList() << QString();
}

void tst_mainWindow::informationFile()
{
    QFETCH(QByteArray, updateLine);
    QFETCH(QStringList, files);
    QFETCH(QString, shown);
    const QString package = writePackage(updateLine);
    // Each file holds its own name in a paragraph, so the plain text on show tells which file was
    // picked.
    for (const QString &name : files)
        QVERIFY(writeFileAt(package + name, "<p>" + name.toUtf8() + "</p>"));

    zqSetup *window = openWindow(package);
    pressContinue(*window);
    accept(*window);
    pressContinue(*window);
    QCOMPARE(shownPage(*window), QStringLiteral("Information"));
    QCOMPARE(window->uiInfo.textInfo->isVisible(), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(window->uiInfo.textInfo->toPlainText(), shown);
}

void tst_mainWindow::summaryPage_data()
{
    QTest::addColumn<bool>("hasReportPath");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("shown");

    QTest::newRow("report with accented names written in Latin-1")
            << true << QByteArray("<html><body><p>M\xfcller's caf\xe9 config</p></body></html>")
            << QString::fromUtf8("Müller's café config");
    QTest::newRow("report ends at a zero byte")
            << true << bytesOf("<p>kept</p>\0<p>after the zero</p>") << "kept";
    // The root's file may have been made huge by anyone: it is never read beyond 16 MiB.
    QTest::newRow("report beyond 16 MiB is not shown")
            << true << bytesOf("<p>kept</p>\0") + QByteArray(16 << 20, ' ') << QString();
    // The path is set but, with empty report bytes, the test writes no file there.
    QTest::newRow("report path without a file") << true << QByteArray() << QString();
    QTest::newRow("no report") << false << QByteArray() << QString();
}

void tst_mainWindow::summaryPage()
{
    QFETCH(bool, hasReportPath);
    QFETCH(QByteArray, report);
    zqSetup *window = openWindow(writePackage());
    const QString reportPath = path(QStringLiteral("UpdateInfo_2026_12_13.htm"));
    // The report is written only for non-empty rows, which is what leaves "report path without a
    // file" without a file.
    if (!report.isEmpty())
        QVERIFY(writeFileAt(reportPath, report));
    // The path is set before the walk, so the summary page reads it when it is reached.
    if (hasReportPath)
        window->engine.reportFilePath = reportPath;

    // The same walk as walkPages with 4 presses, with the run's finishing states set just before
    // the last press.
    pressContinue(*window);
    accept(*window);
    pressContinue(*window);
    pressContinue(*window);
    finishRunWithNotes(*window);
    pressContinue(*window);
    QCOMPARE(shownPage(*window), QStringLiteral("Update Summary"));
    QTEST(window->uiSummary.textSummary->toPlainText(), "shown");

    // Close on the summary page ends the wizard by hiding the window.
    window->ui.buttonClose->click();
    QVERIFY(!window->isVisible());
}

void tst_mainWindow::question_data()
{
    QTest::addColumn<QString>("buttonA");
    QTest::addColumn<QString>("buttonB");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("firstChosen");

    QTest::newRow("empty first button")
            << QString() << QString() << QStringList{ "OK" } << "OK" << true;
    QTest::newRow("two buttons, first chosen")
            << "Retry"
            << "Cancel" << QStringList{ "Cancel", "Retry" } << "Retry" << true;
    QTest::newRow("two buttons, second chosen")
            << "Retry"
            << "Cancel" << QStringList{ "Cancel", "Retry" } << "Cancel" << false;
}

void tst_mainWindow::question()
{
    QFETCH(QString, buttonA);
    QFETCH(QString, buttonB);
    QFETCH(QString, press);
    zqSetup *window = openWindow(writePackage());
    ModalBoxAnswer answer(press);
    // Preset to the opposite of the answer, so that only the slot can make it right.
    bool firstChosen = press != (buttonA.isEmpty() ? QStringLiteral("OK") : buttonA);
    emit window->engine.showMessageBox(QStringLiteral("Rename failed. Retry?"), buttonA, buttonB,
                                       &firstChosen);
    QVERIFY(answer.answered());
    QCOMPARE(answer.title(), QStringLiteral("Setup"));
    QCOMPARE(answer.text(), QStringLiteral("Rename failed. Retry?"));
    QCOMPARE(answer.icon(), QMessageBox::Warning);
    QStringList buttons = answer.buttonTexts();
    buttons.sort();
    QTEST(buttons, "buttons");
    // The default button is the first button, or OK when the first is empty.
    QCOMPARE(answer.defaultButtonText(), buttonA.isEmpty() ? QStringLiteral("OK") : buttonA);
    QTEST(firstChosen, "firstChosen");
}

void tst_mainWindow::questionIsAnsweredOnlyByItsButtons_data()
{
    QTest::addColumn<ModalBoxAnswer::Stray>("stray");

    // Escape and a close request are the two ways of leaving a box other than its buttons.
    QTest::newRow("Escape") << ModalBoxAnswer::Stray::EscapeKey;
    QTest::newRow("close request") << ModalBoxAnswer::Stray::CloseRequest;
}

// The engine asks whether to retry a rename or to abort the update and revert its renames: a
// stray key or the title bar's close must not choose for the user.
void tst_mainWindow::questionIsAnsweredOnlyByItsButtons()
{
    QFETCH(ModalBoxAnswer::Stray, stray);
    zqSetup *window = openWindow(writePackage());
    // The answerer first sends the stray input, then presses Retry if the box is still open.
    ModalBoxAnswer answer(QStringLiteral("Retry"), stray);
    // Starting false means only the Retry press can make the flag true.
    bool retry = false;
    emit window->engine.showMessageBox(QStringLiteral("Rename failed. Retry?"),
                                       QStringLiteral("Retry"), QStringLiteral("Abort"), &retry);
    // The box must still be open after the stray input; only then is Retry pressed.
    QVERIFY(answer.openAfterStray());
    QVERIFY(answer.answered());
    QVERIFY(retry);
}

void tst_mainWindow::logLinesBeforeTheInstallPageAreDropped()
{
    zqSetup *window = openWindow(writePackage());
    // A line logged before the install page is shown is not kept for later.
    window->engine.log(QStringLiteral("before the install page"));
    pressContinue(*window);
    accept(*window);
    pressContinue(*window);
    pressContinue(*window);
    QPlainTextEdit *log = window->uiInstall.editLog;
    // On reaching the install page the log view is hidden and empty.
    QVERIFY(!log->isVisible());
    QVERIFY(log->toPlainText().isEmpty());

    window->engine.log(QStringLiteral("Copy bin\\win\\zqClient.exe"), true);
    window->engine.log(QStringLiteral("Installation Done."));
    // The log view becomes visible once lines arrive on the install page.
    QVERIFY(log->isVisible());
    // Lines are joined with a single newline and the dropped early line does not reappear.
    QCOMPARE(log->toPlainText(), QStringLiteral("Copy bin\\win\\zqClient.exe\nInstallation Done."));
}

void tst_mainWindow::installPageRoot_data()
{
    QTest::addColumn<bool>("givenOnCommandLine");
    QTest::addColumn<QString>("shown");

    QTest::newRow("root from the command line, ZQ_ROOT names an installation")
            << true << "target\\";
    QTest::newRow("no root on the command line") << false << "installed\\";
}

// The engine's start replaces a root that is no installation with the installation of ZQ_ROOT; a
// root given on the command line must still be the one the install page offers.
void tst_mainWindow::installPageRoot()
{
    QFETCH(bool, givenOnCommandLine);
    QFETCH(QString, shown);
    InstallationBuilder installed(path(QStringLiteral("installed")));
    installed.marker().versionInfo("9.0.2");
    QVERIFY(installed.write());
    QVERIFY(makeFolderAt(path(QStringLiteral("target"))));
    // ZQ_ROOT names a real installation, so the engine's start has one to fall back on.
    qputenv("ZQ_ROOT", installed.folder().toUtf8());

    zqSetup *window = openWindow(writePackage(),
                                 givenOnCommandLine ? path(QStringLiteral("target\\")) : QString());
    pressContinue(*window);
    // After the start the engine's root is the ZQ_ROOT installation in both rows, even when
    // another root was given.
    QCOMPARE(window->engine.root, installed.folder());
    accept(*window);
    pressContinue(*window);
    pressContinue(*window);
    // The install page puts the command line's root back when one was given; otherwise the
    // installation found through ZQ_ROOT stays.
    QCOMPARE(window->uiInstall.editZQRoot->text(), path(shown));
    QCOMPARE(window->engine.root, path(shown));
}

void tst_mainWindow::closeIsRefusedWhileARunIsUnderWay()
{
    zqSetup *window = openWindow(writePackage());
    // While a run is under way both the Close button and a close request are refused and the
    // window stays shown.
    window->setRunUnderWay(true);
    window->ui.buttonClose->click();
    QVERIFY(window->isVisible());
    // close() returning false shows the close event was ignored, not merely delayed.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());

    // Once the run is over the same Close click hides the window.
    window->setRunUnderWay(false);
    window->ui.buttonClose->click();
    QVERIFY(!window->isVisible());
}

// QTEST_MAIN is used because these tests need a widget application, unlike the console-only update
// test.
QTEST_MAIN(tst_mainWindow)
#include "tst_mainWindow.moc"
