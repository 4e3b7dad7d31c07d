// The install handler through the window, end to end: the example packages installed, updated
// with the farm server answering, and re-installed; and the window's controls while a run is
// under way and after one, a second run included.
#include "app/zqSetup.h"
#include "engine/enginePauses.h"
#include "modalBoxSequence.h"
#include "platform/win32.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/farmServer.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"
#include "support/testShare.h"
#include "windowFixture.h"

#include <QtTest>

using namespace zqTestFixtures;

namespace {

// Short real pauses: the farm server's thread needs the time to answer.
void shortPause(int milliseconds)
{
    // Installed as the engine's pause in init(). It caps each pause at 20 ms: a request of 500 ms
    // sleeps 20 ms and one of 5 ms sleeps 5 ms.
    QThread::msleep(static_cast<unsigned long>(qMin(milliseconds, 20)));
}

QString examplePackage(const char *name)
{
    // The folder named by ZQ_EXAMPLES plus the given name, in backslash form with a trailing
    // backslash.
    return toWindowsSeparators(
                   QDir(QStringLiteral(ZQ_EXAMPLES)).absoluteFilePath(QString::fromLatin1(name))) +
           QLatin1Char('\\');
}

// A root on a drive letter is warned about as no network path; a test folder may be one.
QStringList networkAnswer(const QString &root)
{
    // Decides by the second character only. "C:\..." gets an "Ignore" for the warning box, while a
    // UNC root such as "\\host\..." gets no answer, so the count of answers matches the boxes that
    // appear.
    return root.size() > 1 && root.at(1) == QLatin1Char(':') ? QStringList{ "Ignore" }
                                                             : QStringList();
}

QStringList networkDialogue(const QString &root)
{
    // The expected record of that same box as "title:button". It must be decided exactly as
    // networkAnswer is, or the dialogue comparisons fail.
    return root.size() > 1 && root.at(1) == QLatin1Char(':') ? QStringList{ "Warning:Ignore" }
                                                             : QStringList();
}

// What the window's controls allow at one moment.
struct ControlStates
{
    bool install = false;
    bool reinstall = false;
    bool rootField = false;
    bool browse = false;
    bool close = false;
    bool cont = false;
    bool runUnderWay = false;
    // Starts true because controlStates leaves it alone; only the sampler in
    // controlsWaitWhileARunIsUnderWay fills it from close().
    bool closeAccepted = true;
};

// Reads whether each control is enabled, not whether it is visible.
ControlStates controlStates(zqSetup &window)
{
    ControlStates states;
    states.install = window.uiInstall.buttonInstall->isEnabled();
    states.reinstall = window.uiInstall.buttonInstall_2->isEnabled();
    states.rootField = window.uiInstall.editZQRoot->isEnabled();
    states.browse = window.uiInstall.buttonBrowse->isEnabled();
    states.close = window.ui.buttonClose->isEnabled();
    states.cont = window.ui.buttonContinue->isEnabled();
    states.runUnderWay = window.isRunUnderWay();
    return states;
}

} // namespace

class tst_installHandler : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void examplesInstalledUpdatedAndReinstalled();
    void controlsWaitWhileARunIsUnderWay();
    void secondRunShowsTheButtonItsOutcomeLeaves();
    void failedRunKeepsContinueAsItWas();
    void refusedRenameTellsItsReason();
    void driveFolderInDeviceFormsIsNoNetworkPath_data();
    void driveFolderInDeviceFormsIsNoNetworkPath();
    void clientRestartAnswerHoldsForItsRunOnly();
    void shareHostName_data();
    void shareHostName();

private:
    // Closes any earlier window first, so each call works on a fresh window. editingFinished is
    // called directly because setText does not emit it. Whatever boxes the page shows are kept in
    // m_pageDialogue for the caller to check.
    zqSetup *openInstallPage(const QString &packageFolder, const QString &root)
    {
        closeWindow();
        zqSetup *window = openWindow(packageFolder);
        walkToInstallPage(*window);
        // The page may warn that the update does not fit the installed version.
        ModalBoxSequence boxes({ "OK", "OK" });
        window->uiInstall.editZQRoot->setText(root);
        window->editZQRoot_editingFinished();
        m_pageDialogue = boxes.dialogue();
        return window;
    }

    // An update package and an installation for it, so that a run needs no network path.
    zqSetup *openUpdateOfInstallation()
    {
        // One changed program, an update flag and a newer version than the installation's 9.0.2,
        // so that a run takes the update path.
        PackageBuilder package(path(QStringLiteral("package")));
        package.line("Update=1").line("thisVersion=9.1.0").copy("bin/win64/zqControl.exe", "new");
        InstallationBuilder installation(path(QStringLiteral("farm")));
        installation.marker().versionInfo("9.0.2");
        installation.markerFolder(QStringLiteral("bin\\win64"))
                .markerFolder(QStringLiteral("bin\\lx64"));
        // Returns null if either tree cannot be written; each caller checks for null before going
        // on.
        if (!package.write() || !installation.write())
            return nullptr;
        return openInstallPage(package.folder(), installation.folder());
    }

    // Holds the engine's pause from before init(), restored in cleanup() so the short pause never
    // outlives one test.
    zqEnginePauses::PauseFunction m_previousPause = nullptr;
    QStringList m_pageDialogue;
};

void tst_installHandler::init()
{
    QVERIFY(setUp());
    // setPause returns the pause it replaces.
    m_previousPause = zqEnginePauses::setPause(shortPause);
}

void tst_installHandler::cleanup()
{
    // Undoes the steps of init() in reverse order: window, then pause, then fixture.
    closeWindow();
    zqEnginePauses::setPause(m_previousPause);
    tearDown();
}

void tst_installHandler::examplesInstalledUpdatedAndReinstalled()
{
    const QString root = path(QStringLiteral("farm\\"));
    QVERIFY(makeFolderAt(root));

    // A fresh install: no notes, so the window ends without the summary page.
    zqSetup *window = openInstallPage(examplePackage("package-install"), root);
    QCOMPARE(window->uiInstall.buttonInstall->text(), QStringLiteral("Install Vantoq"));
    QVERIFY(!window->uiInstall.buttonInstall_2->isVisible());
    {
        // One answer per box in order: the network warning (only for a drive-letter root), "No" to
        // the access-rights question, then "OK" to the end box.
        ModalBoxSequence boxes(networkAnswer(root) + QStringList{ "No", "OK" });
        window->uiInstall.buttonInstall->click();
        const QStringList dialogue =
                networkDialogue(root) + QStringList{ "Access rights:No", "Done:OK" };
        QCOMPARE(boxes.dialogue(), dialogue);
        QCOMPARE(boxes.boxes().last().text, QStringLiteral("Installation Done.\n"));
        QCOMPARE(boxes.boxes().last().icon, QMessageBox::Information);
    }
    QVERIFY(window->uiInstall.editLog->toPlainText().endsWith(
            QStringLiteral("Installation Done.")));
    // A file taken from the package shows that the copy actually ran.
    QVERIFY(fileExists(root + QStringLiteral("sub\\cfg_global\\globalconfig.ini")));
    QVERIFY(!window->ui.buttonContinue->isVisible());
    QVERIFY(window->ui.buttonClose->isVisible());
    QCOMPARE(window->ui.buttonClose->text(), QStringLiteral("Close"));

    // The update, with the server answering: the run's notes lead to the summary page.
    FarmServer server(root);
    // The server must be running before the click, because the update run contacts it;
    // shutdownRequests() then counts exactly one request.
    FarmServerThread serverThread(&server);
    serverThread.start();
    window = openInstallPage(examplePackage("package-update"), root);
    QCOMPARE(window->uiInstall.buttonInstall->text(), QStringLiteral("Update Vantoq"));
    // Read from the root when the page opened, which by then holds the first install.
    QCOMPARE(window->engine.installedVersion, QStringLiteral("10.1.03"));
    // The update from "10.1.03+" fits the installed 10.1.03: no warning.
    QCOMPARE(m_pageDialogue, QStringList());
    {
        ModalBoxSequence boxes({ "OK" });
        window->uiInstall.buttonInstall->click();
        QCOMPARE(boxes.dialogue(), QStringList{ "Done:OK" });
        QVERIFY2(boxes.boxes().first().text.startsWith(QStringLiteral(
                         "Installation Done.\n\n\nPlease continue to next page as ...\n")),
                 qPrintable(boxes.boxes().first().text));
    }
    // Stopped before checking, so that failed() and the request count are final.
    serverThread.stop();
    QVERIFY(!serverThread.failed());
    QCOMPARE(server.shutdownRequests(), 1);
    QVERIFY(window->ui.buttonContinue->isVisible());
    QVERIFY(window->ui.buttonContinue->isEnabled());
    QCOMPARE(window->ui.buttonContinue->text(), QStringLiteral("Continue"));
    QVERIFY(!window->ui.buttonClose->isVisible());
    // The update run sets the report path. Continue then leads to the summary page, which names
    // the new version.
    QVERIFY(!window->engine.reportFilePath.isEmpty());
    window->ui.buttonContinue->click();
    QCOMPARE(window->uiSummary.label->text(), QStringLiteral("Update Summary"));
    QVERIFY(window->uiSummary.textSummary->toPlainText().contains(QStringLiteral("10.1.04")));

    // The re-install of the fresh-install package over the updated root takes the update road.
    window = openInstallPage(examplePackage("package-install"), root);
    // Shown now because the root holds an installation.
    QVERIFY(window->uiInstall.buttonInstall_2->isVisible());
    {
        ModalBoxSequence boxes({ "OK" });
        window->uiInstall.buttonInstall_2->click();
        QCOMPARE(boxes.titles(), QStringList{ "Done" });
    }
    // The re-install runs as an update, and still writes a report.
    QVERIFY(window->engine.reinstallMode);
    QVERIFY(window->engine.isUpdate);
    QVERIFY(window->uiInstall.editLog->toPlainText().endsWith(
            QStringLiteral("Installation Done.")));
    QVERIFY(fileExists(window->engine.reportFilePath));
}

void tst_installHandler::controlsWaitWhileARunIsUnderWay()
{
    zqSetup *window = openUpdateOfInstallation();
    QVERIFY(window);
    ControlStates during;
    bool sampled = false;
    // The first log line is written while the run is under way, so the sampler sees the controls
    // at that moment; the flag keeps later lines from overwriting that sample.
    connect(&window->engine, &zqSetupConsole::WriteLogSignal, window, [&] {
        if (sampled)
            return;
        sampled = true;
        during = controlStates(*window);
        // close() called during the run must be refused and the window must stay open.
        during.closeAccepted = window->close();
    });

    ModalBoxSequence boxes({ "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.titles(), QStringList{ "Done" });
    QVERIFY(sampled);
    QVERIFY(!during.install);
    QVERIFY(!during.reinstall);
    QVERIFY(!during.rootField);
    QVERIFY(!during.browse);
    QVERIFY(!during.close);
    QVERIFY(!during.cont);
    QVERIFY(during.runUnderWay);
    QVERIFY(!during.closeAccepted);
    QVERIFY(window->isVisible());

    // After the run the controls come back. Continue is left out because its state depends on the
    // outcome, as the next tests show.
    const ControlStates after = controlStates(*window);
    QVERIFY(after.install);
    QVERIFY(after.reinstall);
    QVERIFY(after.rootField);
    QVERIFY(after.browse);
    QVERIFY(after.close);
    QVERIFY(!after.runUnderWay);
    QVERIFY(window->close());
}

void tst_installHandler::secondRunShowsTheButtonItsOutcomeLeaves()
{
    zqSetup *window = openUpdateOfInstallation();
    QVERIFY(window);
    // The package's list of changed submission plug-ins gives a note; the run leaves it alone.
    const QStringList plugins = { QStringLiteral("render_apps/_submitplugins/zqSubmit_Maya.py") };
    // Set directly on the engine. It decides whether the end box carries the note and whether
    // Continue is offered.
    window->engine.updatedSubmitPlugins = plugins;
    {
        ModalBoxSequence boxes({ "OK" });
        window->uiInstall.buttonInstall->click();
        // value(0) gives an empty entry when no box appeared, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(boxes.boxes().value(0).text,
                 QStringLiteral("Installation Done.\n\n\nPlease continue to next page as ...\n"
                                " - some updated submission plugins might need a "
                                "reinstallation\n"));
    }
    QVERIFY(window->ui.buttonContinue->isVisible());
    QVERIFY(!window->ui.buttonClose->isVisible());

    // With no note the same window switches to Close, showing that the buttons follow the latest
    // run rather than the first.
    window->engine.updatedSubmitPlugins.clear();
    {
        ModalBoxSequence boxes({ "OK" });
        window->uiInstall.buttonInstall->click();
        QCOMPARE(boxes.boxes().value(0).text, QStringLiteral("Installation Done.\n"));
    }
    QVERIFY(!window->ui.buttonContinue->isVisible());
    QVERIFY(window->ui.buttonClose->isVisible());
    QVERIFY(window->ui.buttonClose->isEnabled());
    QCOMPARE(window->ui.buttonClose->text(), QStringLiteral("Close"));

    // A third run with the note brings Continue back, enabled.
    window->engine.updatedSubmitPlugins = plugins;
    {
        ModalBoxSequence boxes({ "OK" });
        window->uiInstall.buttonInstall->click();
        QCOMPARE(boxes.titles(), QStringList{ "Done" });
    }
    QVERIFY(window->ui.buttonContinue->isVisible());
    QVERIFY(window->ui.buttonContinue->isEnabled());
    QVERIFY(!window->ui.buttonClose->isVisible());
}

// A run that fails gives its reason and lets the user try again; it does not open the way on.
void tst_installHandler::failedRunKeepsContinueAsItWas()
{
    zqSetup *window = openUpdateOfInstallation();
    QVERIFY(window);
    // The package's file is missing, so the copy fails.
    QVERIFY(QFile::remove(
            hostPath(path(QStringLiteral("package\\files\\bin\\win64\\zqControl.exe")))));
    ModalBoxSequence boxes({ "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.titles(), QStringList{ "Failure" });
    QVERIFY(!window->engine.errorText.isEmpty());
    // The failure box shows the engine's own error text, word for word.
    QCOMPARE(boxes.boxes().first().text, window->engine.errorText);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Warning);
    QVERIFY(!window->ui.buttonContinue->isEnabled());
    // Continue stays disabled and points back to the page, while the controls for another try are
    // enabled again.
    QCOMPARE(window->ui.buttonContinue->text(), QStringLiteral("Please use the button above"));
    QVERIFY(window->ui.buttonClose->isEnabled());
    QVERIFY(window->uiInstall.buttonInstall->isEnabled());
    QVERIFY(window->uiInstall.editZQRoot->isEnabled());
    QVERIFY(!window->isRunUnderWay());
}

// A program held open against renaming through the question: after "Abort" the run ends, and its
// box names the file that stood in the way and the reason.
void tst_installHandler::refusedRenameTellsItsReason()
{
    zqSetup *window = openUpdateOfInstallation();
    QVERIFY(window);
    const QString program = path(QStringLiteral("farm\\bin\\win64\\zqControl.exe"));
    QVERIFY(writeFileAt(program, "old"));
    // Opened with read sharing only and no delete sharing, so a rename of the file fails with a
    // sharing violation while this handle is open.
    HANDLE held =
            CreateFileW(reinterpret_cast<const WCHAR *>(program.utf16()), GENERIC_READ,
                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    ModalBoxSequence boxes({ "Abort", "OK" });
    window->uiInstall.buttonInstall->click();
    // Closed straight after the run and before any check, so a failing check does not leave the
    // file held.
    CloseHandle(held);
    QCOMPARE(boxes.dialogue(), QStringList({ "Setup:Abort", "Failure:OK" }));
    // The box names the full path and the system's message for the sharing violation.
    QCOMPARE(boxes.boxes().last().text,
             QStringLiteral("Unable to rename/access file\n '%1' !\n%2\n Aborting!")
                     .arg(fullPathName(program), errorTextW(ERROR_SHARING_VIOLATION).toQString()));
    QCOMPARE(boxes.boxes().last().icon, QMessageBox::Warning);
    QFile kept(hostPath(program));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The old content shows that the file was not replaced.
    QCOMPARE(kept.readAll(), QByteArray("old"));
}

void tst_installHandler::driveFolderInDeviceFormsIsNoNetworkPath_data()
{
    QTest::addColumn<QString>("prefix");

    // Both prefixes start with two backslashes, like a UNC path, but lead to a drive folder.
    QTest::newRow("long-path form") << R"(\\?\)";
    QTest::newRow("device form") << R"(\\.\)";
}

// Past the warning the folder would be emptied and installed into.
void tst_installHandler::driveFolderInDeviceFormsIsNoNetworkPath()
{
    QFETCH(QString, prefix);
    const QString folder = fullPathName(path(QStringLiteral("farm")));
    QVERIFY(writeFileAt(folder + QStringLiteral("\\keep.txt"), "kept"));
    // For example, "\\?\" followed by the full drive path of farm and a trailing backslash.
    const QString root = prefix + folder + QLatin1Char('\\');
    zqSetup *window = openInstallPage(examplePackage("package-install"), root);

    // "OK" answers the box's "Abort installation?", so the run stops at the warning.
    ModalBoxSequence boxes({ "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.dialogue(), QStringList{ "Warning:OK" });
    QCOMPARE(boxes.boxes().first().text,
             QLatin1Char('\'') + root +
                     QStringLiteral("' is not a network path!\nAbort installation?"));
    // The kept file and the empty log show that nothing was emptied or installed.
    QVERIFY(fileExists(folder + QStringLiteral("\\keep.txt")));
    QVERIFY(window->uiInstall.editLog->toPlainText().isEmpty());
}

// "Ignore" answers for the run it was given for: after that run failed, the next one restarts the
// clients that the package brings, as its ticked box says.
void tst_installHandler::clientRestartAnswerHoldsForItsRunOnly()
{
    TestShare share;
    // The test fails, and does not skip, when the share cannot be reached. A root on the share is
    // a network path, so no network warning appears.
    QVERIFY2(share.isReachable(), TestShare::unreachableText());
    FileTree farm(TestShare::name());
    QVERIFY(farm.isValid());
    PackageBuilder package(path(QStringLiteral("package")));
    package.line("Update=1").line("thisVersion=9.1.0").copy("bin/win/zqClient.exe", "new client");
    InstallationBuilder installation(farm.path(QStringLiteral("farm")));
    installation.marker().versionInfo("9.0.2");
    installation.markerFolder(QStringLiteral("bin\\win64"))
            .markerFolder(QStringLiteral("bin\\lx64"))
            .markerFolder(QStringLiteral("autoload"));
    QVERIFY(package.write() && installation.write());
    zqSetup *window = openInstallPage(package.folder(), installation.folder());
    // The page ticks the client restart for this package on its own.
    QVERIFY(window->uiInstall.checkClients->isChecked());

    // The package's program is missing, so that the first run fails.
    const QString client = hostPath(package.filePath("bin/win/zqClient.exe"));
    QVERIFY(QFile::rename(client, client + QStringLiteral(".away")));
    // Unticked, so the first run asks about the client restart and "Ignore" is given; then the
    // missing program makes that run fail.
    window->uiInstall.checkClients->setChecked(false);
    {
        ModalBoxSequence boxes({ "Ignore", "OK" });
        window->uiInstall.buttonInstall->click();
        QCOMPARE(boxes.dialogue(), QStringList({ "Warning:Ignore", "Failure:OK" }));
    }
    QVERIFY(QFile::rename(client + QStringLiteral(".away"), client));
    // With the program back and the box ticked, the second run asks nothing and ends with Done
    // only.
    window->uiInstall.checkClients->setChecked(true);
    {
        ModalBoxSequence boxes({ "OK" });
        window->uiInstall.buttonInstall->click();
        QCOMPARE(boxes.dialogue(), QStringList{ "Done:OK" });
    }
    // The restart file that the run writes asks for the client restart, so the first run's
    // "Ignore" did not carry over.
    QCOMPARE(farm.contents(QStringLiteral("farm/autoload/setup_restart.cmd")),
             QByteArray("RestartClients\r\n\r\n"));
}

void tst_installHandler::shareHostName_data()
{
    QTest::addColumn<QString>("computerName");
    QTest::addColumn<QString>("host");

    // The name is cut at its first dot unless it begins with one: "pc.example" gives "pc", while
    // ".pc" stays whole. An empty name or localhost in any case, with or without a domain, gives
    // "NoHostNameSet_".
    QTest::newRow("plain name") << "ThisPC"
                                << "ThisPC";
    QTest::newRow("name with a domain") << "pc.example"
                                        << "pc";
    QTest::newRow("name that begins with a dot") << ".pc"
                                                 << ".pc";
    QTest::newRow("no name") << QString() << "NoHostNameSet_";
    QTest::newRow("localhost in capitals") << "LOCALHOST"
                                           << "NoHostNameSet_";
    QTest::newRow("localhost with a domain") << "localhost.example"
                                             << "NoHostNameSet_";
}

// A share on this computer is compared with the name that the computer gives itself.
void tst_installHandler::shareHostName()
{
    QFETCH(QString, computerName);
    QTEST(zqSetup::shareHostName(CFixedStringW500(computerName)).toQString(), "host");
}

QTEST_MAIN(tst_installHandler)
#include "tst_installHandler.moc"
