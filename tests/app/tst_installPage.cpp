// The install page as the window fills it from the engine: the version texts, the file lists and
// tasks, the re-install button, the version-mismatch warning once per root text, and the folder
// dialog behind Browse.
#include "app/zqSetup.h"
#include "modalBoxSequence.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"
#include "windowFixture.h"

#include <QtTest>

using namespace zqTestFixtures;

// Each test builds a package and sometimes an installation in the test folder, opens the window on
// the install page and reads the widgets' state. Roots are typed through typeRoot, which also
// returns the boxes shown.
class tst_installPage : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileListsAndTasks_data();
    void fileListsAndTasks();
    void versionTexts_data();
    void versionTexts();
    void versionMismatchWarnsOncePerRootText();
    void versionMismatchComparesTheBareFromVersion_data();
    void versionMismatchComparesTheBareFromVersion();
    void reinstallButton_data();
    void reinstallButton();
    void browseTakesTheChosenFolder();
    void cancelledBrowseKeepsTheRoot();
    void executableRightsAndVersionErrorStayOff();

private:
    QString writePackage(PackageBuilder &package)
    {
        return package.write() ? package.folder() : QString();
    }

    // Builds an installation under path(name) whose marker holds the given version. Returns its
    // folder, or an empty string if writing fails.
    QString writeInstallation(const QString &name, const QByteArray &version)
    {
        InstallationBuilder installation(path(name));
        installation.marker().versionInfo(version);
        return installation.write() ? installation.folder() : QString();
    }

    // The install page, with every box it opens on the way answered by Ok and recorded.
    zqSetup *openInstallPage(const QString &packageFolder, bool simulate = false)
    {
        zqSetup *window = openWindow(packageFolder);
        window->engine.simulate = simulate;
        // Up to two boxes shown while walking to the page are answered with OK. Tests that check
        // this dialogue read it from m_pageDialogue.
        ModalBoxSequence boxes({ "OK", "OK" });
        walkToInstallPage(*window);
        // The page's widgets become visible through the layout's queued show, as on screen.
        QCoreApplication::processEvents();
        m_pageDialogue = boxes.dialogue();
        return window;
    }

    // What the user does by typing a root and leaving the field.
    QStringList typeRoot(zqSetup *window, const QString &root)
    {
        ModalBoxSequence boxes({ "OK", "OK" });
        window->uiInstall.editZQRoot->setText(root);
        window->editZQRoot_editingFinished();
        return boxes.dialogue();
    }

    // The dialogue recorded by the last openInstallPage.
    QStringList m_pageDialogue;
};

void tst_installPage::init()
{
    QVERIFY(setUp());
}

void tst_installPage::cleanup()
{
    tearDown();
}

void tst_installPage::fileListsAndTasks_data()
{
    QTest::addColumn<bool>("withRemovals");
    QTest::addColumn<bool>("withServer");
    QTest::addColumn<QString>("removeText");

    // A removed folder is listed as "old" followed by "(dir)" after the removed file.
    QTest::newRow("package with removals and a server")
            << true << true << "old\\config.ini\nold     (dir)";
    QTest::newRow("package without removals") << false << false << QString();
}

void tst_installPage::fileListsAndTasks()
{
    QFETCH(bool, withRemovals);
    QFETCH(bool, withServer);
    PackageBuilder package(path(QStringLiteral("package")));
    package.line("Update=1").line("thisVersion=9.1.0").line("ClearLogFiles=1");
    package.copyFolder("bin").copy("bin/win/zqClient.exe", "client");
    package.copy("render_apps/_submitplugins/zqSubmit_Maya/zqSubmit.py", "plugin");
    if (withServer)
        package.copy("bin/win64/zqServer.exe", "server");
    if (withRemovals)
        package.remove("old/config.ini").remove("old", true);
    zqSetup *window = openInstallPage(writePackage(package));

    // The folder copied whole comes first with "(dir)", then the files in the order they were
    // added, with backslashes as separators. The server file is added last.
    QString addText = QStringLiteral("bin     (dir)\nbin\\win\\zqClient.exe\n"
                                     "render_apps\\_submitplugins\\zqSubmit_Maya\\zqSubmit.py");
    if (withServer)
        addText += QStringLiteral("\nbin\\win64\\zqServer.exe");
    QCOMPARE(window->uiInstall.tableFilesAdd->toPlainText(), addText);
    // The remove label and list are shown only when the package removes something, and the delete
    // task follows them.
    QCOMPARE(window->uiInstall.labelRemove->isVisible(), withRemovals);
    QCOMPARE(window->uiInstall.tableFilesRemove->isVisible(), withRemovals);
    QTEST(window->uiInstall.tableFilesRemove->toPlainText(), "removeText");
    QVERIFY(window->uiInstall.checkCopy->isChecked());
    QCOMPARE(window->uiInstall.checkDelete->isChecked(), withRemovals);
    QCOMPARE(window->uiInstall.checkServer->isChecked(), withServer);
    QVERIFY(window->uiInstall.checkClients->isChecked());
    QVERIFY(window->uiInstall.checkClearLog->isChecked());
    QVERIFY(window->uiInstall.checkUpdateSubmission->isChecked());
    // Before Install, the file group shows and the log is hidden, which is the reverse of the
    // state after a run.
    QVERIFY(window->uiInstall.groupgfiels->isVisible());
    QVERIFY(!window->uiInstall.editLog->isVisible());
}

void tst_installPage::versionTexts_data()
{
    QTest::addColumn<QByteArray>("updateLine");
    QTest::addColumn<QByteArray>("fromLine");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<bool>("tasksShown");

    // A fresh install hides the update tasks. The button reads Install, and the text names only
    // the package's version.
    QTest::newRow("fresh install")
            << QByteArray() << QByteArray() << false << "You are installing ZQ version 9.1.0"
            << "Install Vantoq" << false;
    QTest::newRow("update without a from version")
            << QByteArray("Update=1") << QByteArray() << false
            << "Update.\nInstalled ZQ version is: 9.0.2"
            << "Update Vantoq" << true;
    QTest::newRow("update with a from version")
            << QByteArray("Update=1") << QByteArray("thisVersionFrom=9.0.1") << false
            << "Update from    9.0.1    to    9.1.0.\nFound installed ZQ version: 9.0.2"
            << "Update Vantoq" << true;
    // Simulate mode puts the SimMode marker into the text, and the button stays the same.
    QTest::newRow("update in simulate mode")
            << QByteArray("Update=1") << QByteArray("thisVersionFrom=9.0.1") << true
            << "Update  !!! SimMode !!!   from    9.0.1    to    9.1.0.\n"
               "Found installed ZQ version: 9.0.2"
            << "Update Vantoq" << true;
}

void tst_installPage::versionTexts()
{
    QFETCH(QByteArray, updateLine);
    QFETCH(QByteArray, fromLine);
    QFETCH(bool, simulate);
    PackageBuilder package(path(QStringLiteral("package")));
    package.line("Update=0").line("thisVersion=9.1.0").copy("bin/win/zqClient.exe", "client");
    if (!updateLine.isEmpty())
        package.line(updateLine);
    if (!fromLine.isEmpty())
        package.line(fromLine);
    const QString installation = writeInstallation(QStringLiteral("farm"), "9.0.2");
    zqSetup *window = openInstallPage(writePackage(package), simulate);
    // Typing the installation's root raises no box in any row.
    QCOMPARE(typeRoot(window, installation), QStringList());

    QTEST(window->uiInstall.labelUpdateInfo->text(), "text");
    QTEST(window->uiInstall.buttonInstall->text(), "buttonText");
    QTEST(window->uiInstall.groupUpdate->isVisible(), "tasksShown");
}

void tst_installPage::versionMismatchWarnsOncePerRootText()
{
    PackageBuilder package(path(QStringLiteral("package")));
    package.essentials(true).line("thisVersion=9.1.0").line("thisVersionFrom=9.0.5+");
    const QString first = writeInstallation(QStringLiteral("first"), "9.0.2");
    const QString second = writeInstallation(QStringLiteral("second"), "9.0.2");
    const QString fitting = writeInstallation(QStringLiteral("fitting"), "9.0.7");
    zqSetup *window = openInstallPage(writePackage(package));
    // Opening the page raises no box, because no root has been typed yet.
    QCOMPARE(m_pageDialogue, QStringList());

    const QStringList warned = { "Warning:OK" };
    // The first root warns, and typing it again does not. The second root warns, and going back to
    // the first warns again. A fitting root is silent and leaves lastWarnedRoot on the first.
    QCOMPARE(typeRoot(window, first), warned);
    QCOMPARE(typeRoot(window, first), QStringList());
    QCOMPARE(typeRoot(window, second), warned);
    QCOMPARE(typeRoot(window, first), warned);
    QCOMPARE(typeRoot(window, fitting), QStringList());
    QCOMPARE(window->lastWarnedRoot, first);

    // lastWarnedRoot is still the first root here, so typing the second root warns once more.
    ModalBoxSequence boxes({ "OK" });
    window->uiInstall.editZQRoot->setText(second);
    window->editZQRoot_editingFinished();
    QCOMPARE(boxes.boxes().size(), 1);
    const ShownBox &box = boxes.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QStringList{ "OK" });
    // The text takes the engine's thisVersionFrom, which spells out the '+' of "9.0.5+".
    QCOMPARE(box.text, QStringLiteral("You are using an update from version ") +
                               window->engine.thisVersionFrom +
                               QStringLiteral(".\nBut your installed ZQ version is 9.0.2 (") +
                               second +
                               QStringLiteral(").\n\nThis update does not seem to fit for your "
                                              "installed ZQ version."));
}

void tst_installPage::versionMismatchComparesTheBareFromVersion_data()
{
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<bool>("warned");

    // With base 10.1.03, only an installed version older than the base warns.
    QTest::newRow("exactly the base") << QByteArray("10.1.03") << false;
    QTest::newRow("older than the base") << QByteArray("10.1.02") << true;
    QTest::newRow("newer than the base") << QByteArray("10.1.04") << false;
}

// The list spells the '+' out as "(+ all higher versions)": the update fits its base itself.
void tst_installPage::versionMismatchComparesTheBareFromVersion()
{
    QFETCH(QByteArray, installed);
    QFETCH(bool, warned);
    PackageBuilder package(path(QStringLiteral("package")));
    package.essentials(true).line("thisVersion=10.2.00").line("thisVersionFrom=10.1.03+");
    const QString installation = writeInstallation(QStringLiteral("farm"), installed);
    zqSetup *window = openInstallPage(writePackage(package));
    QCOMPARE(window->engine.thisVersionFrom, QStringLiteral("10.1.03(+ all higher versions)"));

    QCOMPARE(typeRoot(window, installation), warned ? QStringList{ "Warning:OK" } : QStringList());
}

void tst_installPage::reinstallButton_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("overInstallation");
    QTest::addColumn<bool>("shown");

    // Only a fresh-install package typed over an existing installation shows the re-install
    // button.
    QTest::newRow("fresh-install package over an installation") << false << true << true;
    QTest::newRow("fresh-install package over an empty folder") << false << false << false;
    QTest::newRow("update package over an installation") << true << true << false;
}

void tst_installPage::reinstallButton()
{
    QFETCH(bool, update);
    QFETCH(bool, overInstallation);
    PackageBuilder package(path(QStringLiteral("package")));
    package.line("Update=0").line("thisVersion=9.1.0").copy("bin/win/zqClient.exe", "client");
    if (update)
        package.line("Update=1");
    QString root = path(QStringLiteral("farm\\"));
    if (overInstallation)
        root = writeInstallation(QStringLiteral("farm"), "9.0.2");
    else
        QVERIFY(makeFolderAt(root));
    zqSetup *window = openInstallPage(writePackage(package));
    // The button is hidden until a root has been typed.
    QVERIFY(!window->uiInstall.buttonInstall_2->isVisible());
    typeRoot(window, root);
    QTEST(window->uiInstall.buttonInstall_2->isVisible(), "shown");
}

void tst_installPage::browseTakesTheChosenFolder()
{
    PackageBuilder package(path(QStringLiteral("package")));
    package.essentials().line("thisVersion=9.1.0");
    const QString installation = writeInstallation(QStringLiteral("farm"), "9.0.2");
    zqSetup *window = openInstallPage(writePackage(package));
    window->uiInstall.editZQRoot->setText(path(QStringLiteral("start\\")));
    QString caption;
    QString startFolder;
    QFileDialog::Options options;
    QWidget *dialogParent = nullptr;
    // The test replaces the folder chooser, so no dialog opens. The lambda records what Browse
    // passes and returns the installation as the chosen folder.
    window->folderChooser = [&](QWidget *parent, const QString &title, const QString &start,
                                QFileDialog::Options chosenOptions) {
        dialogParent = parent;
        caption = title;
        startFolder = start;
        options = chosenOptions;
        return installation;
    };

    window->uiInstall.buttonBrowse->click();
    QCOMPARE(dialogParent, static_cast<QWidget *>(window));
    QCOMPARE(caption, QStringLiteral("Browse Vantoq Root Directory"));
    // Browse starts in the folder the field holds at the moment of the click.
    QCOMPARE(startFolder, path(QStringLiteral("start\\")));
    QCOMPARE(options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // The chosen folder is taken as an edited root: the engine reads the installation there.
    QCOMPARE(window->engine.root, installation);
    QCOMPARE(window->engine.installedVersion, QStringLiteral("9.0.2"));
    QVERIFY(window->uiInstall.buttonInstall_2->isVisible());
}

void tst_installPage::cancelledBrowseKeepsTheRoot()
{
    PackageBuilder package(path(QStringLiteral("package")));
    package.essentials().line("thisVersion=9.1.0");
    zqSetup *window = openInstallPage(writePackage(package));
    const QString root = path(QStringLiteral("farm\\"));
    typeRoot(window, root);
    const QString engineRoot = window->engine.root;
    // An empty string from the chooser counts as a cancel.
    window->folderChooser = [](QWidget *, const QString &, const QString &, QFileDialog::Options) {
        return QString();
    };
    window->uiInstall.buttonBrowse->click();
    // The field and the engine keep the root that was typed before.
    QCOMPARE(window->uiInstall.editZQRoot->text(), root);
    QCOMPARE(window->engine.root, engineRoot);
}

void tst_installPage::executableRightsAndVersionErrorStayOff()
{
    PackageBuilder package(path(QStringLiteral("package")));
    package.essentials(true).line("thisVersion=9.1.0").line("thisVersionFrom=9.0.5");
    const QString installation = writeInstallation(QStringLiteral("farm"), "9.0.2");
    zqSetup *window = openInstallPage(writePackage(package));
    // The version warning is shown, but the exec-rights button stays disabled and the version
    // error label stays hidden.
    QCOMPARE(typeRoot(window, installation), QStringList{ "Warning:OK" });
    QVERIFY(!window->uiInstall.buttonApplyExec->isEnabled());
    QVERIFY(!window->uiInstall.labelUpdateVersionError->isVisible());
}

QTEST_MAIN(tst_installPage)
#include "tst_installPage.moc"
