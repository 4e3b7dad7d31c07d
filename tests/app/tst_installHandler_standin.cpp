// The install handler's checks and dialogues on network roots, which only the stand-in maps onto
// local folders: the order of the boxes for a fresh install and for an update, the workstation
// warning, a share root refused for access rights, and a folder that cannot be emptied.
#include "app/zqSetup.h"
#include "modalBoxSequence.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"
#include "support/savedVariable.h"
#include "windowFixture.h"

#include "engine/enginePauses.h"

#include <QtTest>

using namespace zqTestFixtures;

namespace {

// The refusal expected when the chosen root holds the folder the setup runs from. Rows compare it
// with the first box, and the hidden-name test compares it with the last box.
const QString setupInsideRootText = QStringLiteral(
        "This setup application cannot be placed inside the ZQ root folder! Please copy the setup "
        "to any other temporaly folder.");
// This is the warning for a space in the root. It is expected only on fresh installs: the update
// row with a blank in its path expects none.
const QString blankText = QStringLiteral(
        "It is recommended to have no spaces in the path to ZQ!\n\n(A plugin or render config "
        "could have problems)");
// The row whose root comes to 101 characters gets this warning, and the row with 100 passes
// without it.
const QString lengthText = QStringLiteral(
        "It is highly recommended that the base path of ZQ has less than 100 characters.");
// The question that opens a fresh install once the path checks have passed. Rows answer No to skip
// the change or Apply to make it, and either way the dialogue goes on.
const QString accessText = QStringLiteral(
        "This installer can change the user access rights for the ZQ folder\nto read/write for "
        "everyone and with the 'inherit permissions for subfolders' flag.\n\nNote that you should "
        "fine-tune the access rights in a production environment later.");
// The warning shown when the clients box is cleared for a package that holds a client executable.
// Abort stops before any copying and Ignore runs the install.
const QString clientRestartText = QStringLiteral(
        "You have choosen NOT to restart zqClients automatically.\n\nPlease create a 'Restart "
        "client executable' job via zqControl menu Clients/Command Job after the update.");

// The engine's waits are for a server that these tests do not run.
void noPause(int) {}

// The local computer's name. init registers a share under it, and checksInOrder puts it in place
// of '@' in the roots of the rows.
QString computerName()
{
    return zqSetup::localComputerName().toQString();
}

// Builds the expected workstation warning with the host exactly as written in the root. A root
// typed in small letters therefore expects a text in small letters.
QString workstationWarning(const QString &host)
{
    return QStringLiteral("You want to copy the Vantoq program files on a share on '") + host +
           QStringLiteral("'. \n'") + host +
           QStringLiteral("' is not running a server operating system.\nMicrosoft limits the "
                          "maximum number of connections for these OS.\nYou may run your farm "
                          "with 7-10 clients only.\n");
}

// A folder name that makes "\\farm\zq\" + name + "\" exactly length characters long.
QString nameForRootLength(int length)
{
    // The literal counts 11 characters after escapes: two backslashes, "farm", one backslash,
    // "zq", two backslashes. The root "\\farm\zq\" + name is 10 characters plus the name, and the
    // separator after it adds one more. So length 101 gives 90 'n's, and the root typed without
    // its last separator is counted with it.
    return QString(length - int(qstrlen("\\\\farm\\zq\\\\")), QLatin1Char('n'));
}

} // namespace

// Each test opens the setup window on a package and walks to the install page with a root filled
// in. It then clicks a button, while a ModalBoxSequence answers every box in turn and records its
// title, icon, buttons and text.
class tst_installHandler_standin : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checksInOrder_data();
    void checksInOrder();
    void clientRestartAbortLeavesInstallDisabled();
    void clientRestartIgnoredRunsWithoutClients();
    void shareRootRefusalTellsItsReason_data();
    void shareRootRefusalTellsItsReason();
    void folderThatKeepsFilesIsNotEmptied();
    void setupInsideRootUnderAnotherNameIsKept_data();
    void setupInsideRootUnderAnotherNameIsKept();
    void stoppedReinstallLeavesAFreshInstall();

private:
    // The host folder of "\\farm\zq\" + relative.
    QString shareHost(const QString &relative = QString()) const
    {
        // The local folder that init maps "\\farm\zq", "\\<this computer>\zq" and "Y:" onto. A
        // path written under any of these names lands here.
        return m_folder->path() + QStringLiteral("/share/") + relative;
    }

    // Writes a package into folder and returns that folder, or an empty string if writing fails.
    QString writePackage(const QString &folder, const QByteArray &updateLine,
                         bool withClient = false)
    {
        // The update line, when given, comes after "Update=0", and the update rows rely on it to
        // switch the package to an update.
        PackageBuilder package(folder);
        package.line("Update=0")
                .line("thisVersion=9.1.0")
                .copy("sub/cfg_global/globalconfig.ini", "[global]\n");
        if (withClient)
            package.copy("bin/win/zqClient.exe", "client");
        if (!updateLine.isEmpty())
            package.line(updateLine);
        return package.write() ? package.folder() : QString();
    }

    // Sets the root text and calls the editing-finished slot directly, as leaving the field would.
    // The engine has thus read the root before Install is clicked.
    zqSetup *openInstallPage(const QString &packageFolder, const QString &root)
    {
        zqSetup *window = openWindow(packageFolder);
        walkToInstallPage(*window);
        window->uiInstall.editZQRoot->setText(root);
        window->editZQRoot_editingFinished();
        return window;
    }

    // The share map variable, saved so that init and individual tests can overwrite it and cleanup
    // can put the old value back.
    SavedVariable m_shares{ zqShareMapVariable };
    // The product type variable. init unsets it, so only rows that name a product type set it.
    SavedVariable m_productType{ "ZQSETUP_PRODUCT_TYPE" };
    // The pause function that was in effect before init installed noPause. cleanup hands it back.
    zqEnginePauses::PauseFunction m_previousPause = nullptr;
};

// setUp has to come first, because it creates the test folder that shareHost builds on.
void tst_installHandler_standin::init()
{
    QVERIFY(setUp());
    QVERIFY(QDir().mkpath(shareHost()));
    m_shares.save();
    m_productType.save();
    qunsetenv("ZQSETUP_PRODUCT_TYPE");
    // Three names point at one local folder: the farm share, a share under this computer's name,
    // and drive Y:. So "Y:\target", "\\farm\zq\target" and "\\<name>\zq\target" are all the same
    // folder.
    qputenv(zqShareMapVariable, QStringLiteral("\\\\farm\\zq=%1;\\\\%2\\zq=%1;Y:=%1")
                                        .arg(shareHost(), computerName())
                                        .toUtf8());
    // setPause returns the function it replaces, and cleanup uses it to undo this call.
    m_previousPause = zqEnginePauses::setPause(noPause);
}

// Undoes init in reverse order: the window closes first, then injected faults, the pause and the
// variables are reset, and the fixture is torn down last.
void tst_installHandler_standin::cleanup()
{
    closeWindow();
    zqFaults::clear();
    zqEnginePauses::setPause(m_previousPause);
    m_productType.restore();
    m_shares.restore();
    tearDown();
}

// Each row lists the answers and the expected boxes as "title:answer" in order. firstText is the
// expected text of the first box, and runs says whether the log reaches "Installation Done.".
void tst_installHandler_standin::checksInOrder_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("root");      // '@' stands for this computer's name
    QTest::addColumn<QStringList>("setUp"); // below the share: "folder\", "file", "installation"
    QTest::addColumn<QString>("productType");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("dialogue");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<bool>("runs");

    // An empty firstText skips the comparison of the first box's text.
    const QString anyText;
    const QStringList target = { "target\\" };
    QTest::newRow("fresh install, setup inside the root")
            << false << "\\\\farm\\zq\\" << QStringList() << QString() << QStringList{ "OK" }
            << QStringList{ "Failure:OK" } << setupInsideRootText << false;
    // "Y:\" is the share root under its drive name, so the package at "\\farm\zq\setup" lies
    // inside this root too.
    QTest::newRow("fresh install, setup inside the root on the share's drive")
            << false << "Y:\\" << QStringList() << QString() << QStringList{ "OK" }
            << QStringList{ "Failure:OK" } << setupInsideRootText << false;
    QTest::newRow("fresh install, blank in the path, Ok stops")
            << false << "\\\\farm\\zq\\with blank" << QStringList{ "with blank\\" } << QString()
            << QStringList{ "OK" } << QStringList{ "Warning:OK" } << blankText << false;
    QTest::newRow("fresh install, blank in the path, Ignore goes on")
            << false << "\\\\farm\\zq\\with blank" << QStringList{ "with blank\\" } << QString()
            << QStringList{ "Ignore", "No", "OK" }
            << QStringList{ "Warning:Ignore", "Access rights:No", "Done:OK" } << blankText << true;
    QTest::newRow("fresh install, 101 characters, Ok stops")
            << false << "\\\\farm\\zq\\" + nameForRootLength(101)
            << QStringList{ nameForRootLength(101) + "\\" } << QString() << QStringList{ "OK" }
            << QStringList{ "Warning:OK" } << lengthText << false;
    QTest::newRow("fresh install, 100 characters pass")
            << false << "\\\\farm\\zq\\" + nameForRootLength(100)
            << QStringList{ nameForRootLength(100) + "\\" } << QString()
            << QStringList{ "No", "OK" } << QStringList{ "Access rights:No", "Done:OK" }
            << accessText << true;
    // The error text shows the root with a trailing separator added, although the row typed one
    // already.
    QTest::newRow("fresh install, missing folder")
            << false << "\\\\farm\\zq\\missing\\" << QStringList() << QString()
            << QStringList{ "OK" } << QStringList{ "Failure:OK" }
            << "Unable to access directory '\\\\farm\\zq\\missing\\' !" << false;
    QTest::newRow("fresh install, local drive, Ok stops")
            << false << "Y:\\target" << target << QString() << QStringList{ "OK" }
            << QStringList{ "Warning:OK" }
            << "'Y:\\target\\' is not a network path!\nAbort installation?" << false;
    // The long-path and device spellings of the drive still count as local. The warning quotes
    // them as typed, with a separator appended.
    QTest::newRow("fresh install, local drive in the long-path form, Ok stops")
            << false << "\\\\?\\Y:\\target" << target << QString() << QStringList{ "OK" }
            << QStringList{ "Warning:OK" }
            << "'\\\\?\\Y:\\target\\' is not a network path!\nAbort installation?" << false;
    QTest::newRow("fresh install, local drive in the device form, Ok stops")
            << false << "\\\\.\\Y:\\target\\" << target << QString() << QStringList{ "OK" }
            << QStringList{ "Warning:OK" }
            << "'\\\\.\\Y:\\target\\' is not a network path!\nAbort installation?" << false;
    QTest::newRow("fresh install, local drive, Ignore goes on")
            << false << "Y:\\target" << target << QString() << QStringList{ "Ignore", "No", "OK" }
            << QStringList{ "Warning:Ignore", "Access rights:No", "Done:OK" } << anyText << true;
    QTest::newRow("fresh install, share on this workstation, Abort stops")
            << false << "\\\\@\\zq\\target\\" << target << QString() << QStringList{ "Abort" }
            << QStringList{ "Warning:Abort" } << workstationWarning(computerName()) << false;
    // The host is matched against this computer's name regardless of case.
    QTest::newRow("fresh install, share on this workstation named in small letters, Ignore")
            << false << "\\\\" + computerName().toLower() + "\\zq\\target\\" << target << QString()
            << QStringList{ "Ignore", "No", "OK" }
            << QStringList{ "Warning:Ignore", "Access rights:No", "Done:OK" }
            << workstationWarning(computerName().toLower()) << true;
    QTest::newRow("fresh install, share on this workstation in the long UNC form, Abort stops")
            << false << "\\\\?\\UNC\\@\\zq\\target\\" << target << QString()
            << QStringList{ "Abort" } << QStringList{ "Warning:Abort" }
            << workstationWarning(computerName()) << false;
    // With ZQSETUP_PRODUCT_TYPE set to "3", the same share on this computer gives no workstation
    // warning, and the access question comes first.
    QTest::newRow("fresh install, share on this server")
            << false << "\\\\@\\zq\\target\\" << target << "3" << QStringList{ "No", "OK" }
            << QStringList{ "Access rights:No", "Done:OK" } << accessText << true;
    // After No to the emptying question the old file stays in place, which the tagged check in
    // checksInOrder verifies.
    QTest::newRow("fresh install, folder not empty, No keeps it")
            << false << "\\\\farm\\zq\\target\\" << QStringList{ "target\\old.txt" } << QString()
            << QStringList{ "No", "No", "OK" }
            << QStringList{ "Access rights:No", "Empty Folder:No", "Done:OK" } << accessText
            << true;
    // After OK the old subtree is gone and the package's files have been copied in. Both are
    // checked by tag below.
    QTest::newRow("fresh install, folder not empty, Ok empties it")
            << false << "\\\\farm\\zq\\target\\" << QStringList{ "target\\old\\old.txt" }
            << QString() << QStringList{ "No", "OK", "OK" }
            << QStringList{ "Access rights:No", "Empty Folder:OK", "Done:OK" } << accessText
            << true;
    QTest::newRow("fresh install, access rights applied")
            << false << "\\\\farm\\zq\\target\\" << target << QString()
            << QStringList{ "Apply", "OK" } << QStringList{ "Access rights:Apply", "Done:OK" }
            << accessText << true;
    // The update rows skip the path warnings. Instead they refuse a folder without an installation
    // marker, and a missing folder.
    QTest::newRow("update of a folder that is no installation")
            << true << "\\\\farm\\zq\\target\\" << target << QString() << QStringList{ "OK" }
            << QStringList{ "Failure:OK" }
            << "'\\\\farm\\zq\\target\\' is not an existing ZQ installation path!" << false;
    QTest::newRow("update of a missing folder")
            << true << "\\\\farm\\zq\\missing" << QStringList() << QString() << QStringList{ "OK" }
            << QStringList{ "Failure:OK" }
            << "Unable to access directory '\\\\farm\\zq\\missing\\' !" << false;
    // The last three update rows combine a blank, this workstation, a local drive and the setup
    // inside the root. Each gets straight to Done without any warning or refusal.
    QTest::newRow("update on this workstation, with a blank: no warning")
            << true << "\\\\@\\zq\\with blank\\" << QStringList{ "with blank\\installation" }
            << QString() << QStringList{ "OK" } << QStringList{ "Done:OK" } << anyText << true;
    QTest::newRow("update with the setup inside the root: no refusal")
            << true << "\\\\farm\\zq\\" << QStringList{ "installation" } << QString()
            << QStringList{ "OK" } << QStringList{ "Done:OK" } << anyText << true;
    QTest::newRow("update on a local drive: no warning")
            << true << "Y:\\target\\" << QStringList{ "target\\installation" } << QString()
            << QStringList{ "OK" } << QStringList{ "Done:OK" } << anyText << true;
}

void tst_installHandler_standin::checksInOrder()
{
    QFETCH(bool, update);
    QFETCH(QString, root);
    QFETCH(QStringList, setUp);
    QFETCH(QString, productType);
    QFETCH(QString, firstText);
    QFETCH(bool, runs);
    // '@' becomes this computer's name, so the root names the share registered for it in init.
    root.replace(QLatin1Char('@'), computerName());
    // Each item is a path below "\\farm\zq\". An item ending in "installation" gets a marker in
    // its parent folder, one ending in '\' becomes a folder, and any other becomes a file holding
    // "old".
    for (const QString &item : setUp) {
        const QString windowsPath = QStringLiteral("\\\\farm\\zq\\") + item;
        if (item.endsWith(QStringLiteral("installation"))) {
            // Dropping "installation" leaves the parent path with its trailing separator, for
            // example "with blank\".
            InstallationBuilder installation(windowsPath.chopped(int(qstrlen("installation"))));
            QVERIFY(installation.marker().write());
        } else if (item.endsWith(QLatin1Char('\\'))) {
            QVERIFY(makeFolderAt(windowsPath));
        } else {
            QVERIFY(writeFileAt(windowsPath, "old"));
        }
    }
    if (!productType.isEmpty())
        qputenv("ZQSETUP_PRODUCT_TYPE", productType.toUtf8());
    // The setup lies on the share, inside its root but beside every folder on it.
    const QString package =
            writePackage(QStringLiteral("\\\\farm\\zq\\setup"), update ? "Update=1" : "");
    zqSetup *window = openInstallPage(package, root);

    QFETCH(QStringList, answers);
    // Each box that opens takes the next answer in the list.
    ModalBoxSequence boxes(answers);
    window->uiInstall.buttonInstall->click();
    QTEST(boxes.dialogue(), "dialogue");
    if (!firstText.isEmpty())
        QCOMPARE(boxes.boxes().first().text, firstText);
    const QString log = window->uiInstall.editLog->toPlainText();
    QCOMPARE(log.contains(QStringLiteral("Installation Done.")), runs);
    // Whatever the outcome, after Install the log is shown, the file group is hidden and Install
    // is enabled again.
    QVERIFY(window->uiInstall.editLog->isVisible());
    QVERIFY(!window->uiInstall.groupgfiels->isVisible());
    QVERIFY(window->uiInstall.buttonInstall->isEnabled());
    if (runs)
        QCOMPARE(window->engine.root, window->uiInstall.editZQRoot->text());
    // These checks are keyed on the row names, so renaming a row silently drops its check.
    if (QTest::currentDataTag() == QByteArray("fresh install, folder not empty, No keeps it"))
        QVERIFY(QFile::exists(shareHost(QStringLiteral("target/old.txt"))));
    if (QTest::currentDataTag() == QByteArray("fresh install, folder not empty, Ok empties it")) {
        QVERIFY(!QFile::exists(shareHost(QStringLiteral("target/old"))));
        QVERIFY(QFile::exists(shareHost(QStringLiteral("target/sub/cfg_global/globalconfig.ini"))));
    }
    if (QTest::currentDataTag() == QByteArray("fresh install, access rights applied"))
        QVERIFY(log.startsWith(QStringLiteral("Access rights changed.\n")));
}

// Only Abort, answered to the client restart warning, leaves Install disabled.
void tst_installHandler_standin::clientRestartAbortLeavesInstallDisabled()
{
    QVERIFY(QDir().mkpath(shareHost(QStringLiteral("target"))));
    zqSetup *window = openInstallPage(
            writePackage(toWindowsSeparators(m_folder->path()) + QStringLiteral("\\package"),
                         QByteArray(), true),
            QStringLiteral("\\\\farm\\zq\\target\\"));
    // The clients box starts checked because the package holds "bin/win/zqClient.exe".
    QVERIFY(window->uiInstall.checkClients->isChecked());
    window->uiInstall.checkClients->setChecked(false);

    // The access question comes before the client warning, so Abort answers the second box.
    ModalBoxSequence boxes({ "No", "Abort" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.dialogue(), QStringList({ "Access rights:No", "Warning:Abort" }));
    QCOMPARE(boxes.boxes().last().text, clientRestartText);
    QVERIFY(!window->uiInstall.buttonInstall->isEnabled());
    QVERIFY(window->engine.packageHasClient);
    QVERIFY(window->uiInstall.editLog->toPlainText().isEmpty());
    // The log stays empty because nothing ran, yet the engine has already taken the root.
    QCOMPARE(window->engine.root, QStringLiteral("\\\\farm\\zq\\target\\"));
}

void tst_installHandler_standin::clientRestartIgnoredRunsWithoutClients()
{
    QVERIFY(QDir().mkpath(shareHost(QStringLiteral("target"))));
    zqSetup *window = openInstallPage(
            writePackage(toWindowsSeparators(m_folder->path()) + QStringLiteral("\\package"),
                         QByteArray(), true),
            QStringLiteral("\\\\farm\\zq\\target\\"));
    window->uiInstall.checkClients->setChecked(false);
    bool clientsDuringTheRun = true;
    // The lambda reads packageHasClient whenever the engine writes to the log. The flag starts
    // true, so a run that never logs fails the check.
    connect(&window->engine, &zqSetupConsole::WriteLogSignal, window,
            [&] { clientsDuringTheRun = window->engine.packageHasClient; });

    ModalBoxSequence boxes({ "No", "Ignore", "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.dialogue(), QStringList({ "Access rights:No", "Warning:Ignore", "Done:OK" }));
    QVERIFY(!clientsDuringTheRun);
    // The answer was for that run: the package still holds its clients.
    QVERIFY(window->engine.packageHasClient);
    // The client file is still copied, although the run went on without the clients.
    QVERIFY(QFile::exists(shareHost(QStringLiteral("target/bin/win/zqClient.exe"))));
}

// Five spellings of the share root itself: the plain form, the long UNC form, a "." step, a
// doubled separator and a ".." step.
void tst_installHandler_standin::shareRootRefusalTellsItsReason_data()
{
    QTest::addColumn<QString>("root");

    QTest::newRow("share root") << R"(\\farm\zq\)";
    QTest::newRow("long UNC form") << R"(\\?\UNC\farm\zq\)";
    QTest::newRow("current folder of the share") << R"(\\farm\zq\.\)";
    QTest::newRow("doubled separator") << R"(\\farm\zq\\)";
    QTest::newRow("by way of a folder") << R"(\\farm\zq\sub\..\)";
}

void tst_installHandler_standin::shareRootRefusalTellsItsReason()
{
    QFETCH(QString, root);
    zqSetup *window = openInstallPage(
            writePackage(toWindowsSeparators(m_folder->path()) + QStringLiteral("\\package"),
                         QByteArray()),
            root);
    // The package lies outside the share, and the share folder starts empty. So no refusal and no
    // emptying question come between the three boxes.
    ModalBoxSequence boxes({ "Apply", "OK", "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.dialogue(), QStringList({ "Access rights:Apply", "Warning:OK", "Done:OK" }));
    QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Question);
    QCOMPARE(boxes.boxes().at(1).icon, QMessageBox::Warning);
    QCOMPARE(boxes.boxes().at(2).icon, QMessageBox::Information);
    // The failure quotes the root as typed and appends the system text for
    // ERROR_INVALID_PARAMETER. The install still goes on to Done.
    QCOMPARE(boxes.boxes().at(1).text,
             QStringLiteral("Unable to change access rights of folder '") + root +
                     QStringLiteral("': ") + errorTextW(ERROR_INVALID_PARAMETER).toQString());
    QVERIFY(!window->uiInstall.editLog->toPlainText().contains(
            QStringLiteral("Access rights changed.")));
}

// The clean-up passes over files it cannot delete and still reports success.
void tst_installHandler_standin::folderThatKeepsFilesIsNotEmptied()
{
    QVERIFY(writeFileAt(toWindowsSeparators(shareHost(QStringLiteral("target/locked.txt"))),
                        "in use"));
    // Every DeleteFileW call on locked.txt now fails with a sharing violation until cleanup clears
    // the faults.
    zqFaults::failCall("DeleteFileW", u"locked.txt", ERROR_SHARING_VIOLATION);
    zqSetup *window = openInstallPage(
            writePackage(toWindowsSeparators(m_folder->path()) + QStringLiteral("\\package"),
                         QByteArray()),
            QStringLiteral("\\\\farm\\zq\\target\\"));

    ModalBoxSequence boxes({ "No", "OK", "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.dialogue(),
             QStringList({ "Access rights:No", "Empty Folder:OK", "Failure:OK" }));
    QCOMPARE(boxes.boxes().at(1).icon, QMessageBox::Question);
    // The emptying question offers OK before No.
    QCOMPARE(boxes.boxes().at(1).buttons, QStringList({ "OK", "No" }));
    QCOMPARE(boxes.boxes().last().text,
             QStringLiteral("Unable to empty folder '\\\\farm\\zq\\target\\' !"));
    // The log stays empty because the install never started after the failure, and Install stays
    // usable.
    QVERIFY(window->uiInstall.editLog->toPlainText().isEmpty());
    QVERIFY(window->uiInstall.buttonInstall->isEnabled());
}

void tst_installHandler_standin::setupInsideRootUnderAnotherNameIsKept_data()
{
    // Both rows name the package folder under a name that does not start with the root's.
    QTest::addColumn<QString>("packageFolder"); // '@' stands for the test's own folder

    QTest::newRow("named through a link outside the root") << "@\\setupLink\\";
    QTest::newRow("named by a share of its own") << "\\\\farm\\pkgin\\";
}

// The package lies in the root, but no name of it begins with the root's: the emptying finds it.
void tst_installHandler_standin::setupInsideRootUnderAnotherNameIsKept()
{
    QFETCH(QString, packageFolder);
    // The map holds only two shares here. shareHost ends in '/', so pkgin resolves to the package
    // folder inside target.
    qputenv(zqShareMapVariable, QStringLiteral("\\\\farm\\zq=%1;\\\\farm\\pkgin=%1target/setup")
                                        .arg(shareHost())
                                        .toUtf8());
    // The package lies inside the root that is later emptied.
    QVERIFY(!writePackage(QStringLiteral("\\\\farm\\zq\\target\\setup"), QByteArray()).isEmpty());
    QVERIFY(writeFileAt(QStringLiteral("\\\\farm\\zq\\target\\old\\old.txt"), "old"));
    QVERIFY(QFile::link(shareHost(QStringLiteral("target/setup")),
                        m_folder->path() + QStringLiteral("/setupLink")));
    zqSetup *window =
            openInstallPage(packageFolder.replace(QLatin1Char('@'), path(QString()).chopped(1)),
                            QStringLiteral("\\\\farm\\zq\\target\\"));

    // The emptying question is accepted, yet the refusal follows and nothing is deleted: both the
    // package and the old file remain.
    ModalBoxSequence boxes({ "No", "OK", "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(boxes.dialogue(),
             QStringList({ "Access rights:No", "Empty Folder:OK", "Failure:OK" }));
    QCOMPARE(boxes.boxes().last().text, setupInsideRootText);
    QVERIFY(QFile::exists(shareHost(QStringLiteral("target/setup/zqs.dat"))));
    QVERIFY(QFile::exists(shareHost(QStringLiteral("target/old/old.txt"))));
    QVERIFY(window->uiInstall.editLog->toPlainText().isEmpty());
}

// A re-install that stops at a check must not turn the next Install into an update.
void tst_installHandler_standin::stoppedReinstallLeavesAFreshInstall()
{
    // The installation marker in "farm" makes the re-install button appear once that root has been
    // read.
    InstallationBuilder installation(QStringLiteral("\\\\farm\\zq\\farm"));
    QVERIFY(installation.marker().write());
    QVERIFY(writeFileAt(QStringLiteral("\\\\farm\\zq\\with blank\\old.txt"), "old"));
    zqSetup *window = openInstallPage(
            writePackage(toWindowsSeparators(m_folder->path()) + QStringLiteral("\\package"),
                         QByteArray()),
            QStringLiteral("\\\\farm\\zq\\farm\\"));
    QVERIFY(window->uiInstall.buttonInstall_2->isVisible());

    // The field now names a folder that is no installation: the re-install is refused.
    window->uiInstall.editZQRoot->setText(QStringLiteral("\\\\farm\\zq\\with blank\\"));
    {
        // The block ends the first sequence before the second starts, so each records only the
        // boxes of its own click.
        ModalBoxSequence refused({ "OK" });
        window->uiInstall.buttonInstall_2->click();
        QCOMPARE(refused.dialogue(), QStringList({ "Failure:OK" }));
        QVERIFY(!window->engine.isUpdate);
    }

    // A plain Install on the same text now gets the fresh-install blank warning, which shows that
    // no update mode carried over.
    ModalBoxSequence fresh({ "OK" });
    window->uiInstall.buttonInstall->click();
    QCOMPARE(fresh.dialogue(), QStringList({ "Warning:OK" }));
    QCOMPARE(fresh.boxes().first().text, blankText);
}

QTEST_MAIN(tst_installHandler_standin)
#include "tst_installHandler_standin.moc"
