// The target checks on network paths and drive letters, which the stand-in maps onto a temporary
// folder through ZQSETUP_SHARES.
#include "engine/zqSetupConsole.h"
#include "support/engineLog.h"
#include "support/savedVariable.h"
#include "support/fileTree.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The UNC name that init maps onto the temporary "share" folder, written with a final backslash,
// the way most tests give the root.
const QString share = QStringLiteral("\\\\farm\\zq\\");

// The single line checkTarget logs for each accepted fresh install below; the accepted update logs
// nothing at all.
const QString accessRightsText = QStringLiteral(
        "The installer will change the user access rights for the ZQ folder.\n\nIt will enable "
        "the 'inherit permissions for subfolders' flag (highly recommended/required).\n The users "
        "that have access will be set to 'EveryOne' and 'Administrators'.\n");

// Expected line for a fresh install into a folder that already holds entries; the target goes in
// exactly as set on the engine, so with share it ends in a backslash.
QString notEmptyText(const QString &target)
{
    return QStringLiteral("Installation folder is not empty.\nSetup will now delete ALL files and "
                          "folders in '") +
           target + QStringLiteral("'!\n(no matter if ZQ files or not)\n");
}

} // namespace

// Each test gets a new temporary tree, share map and engine from init, and cleanup takes all three
// down, so no test sees another's files or map.
class tst_targetChecks_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void setupReachedUnderAnotherName_data();
    void setupReachedUnderAnotherName();
    void freshInstallIntoEmptyShare();
    void freshInstallEmptiesShareFolder();
    void simulatedFreshInstallDeletesNothing();
    void updateOfInstallationOnShare();

private:
    bool check(QStringList *log);

    FileTree *m_tree = nullptr;
    // Holds zqShareMapVariable: init saves its value before overwriting it and cleanup restores
    // it, so the test map does not outlive the test.
    SavedVariable m_shares{ zqShareMapVariable };
    zqSetupConsole *m_engine = nullptr;
};

// The map sends both \\farm\zq and Z: to the same host folder, so the tests can reach one folder
// by a network name and by a drive letter.
void tst_targetChecks_standin::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    QVERIFY(m_tree->makeFolder("share"));
    m_shares.save();
    const QString folder = hostPath(m_tree->path("share"));
    // Entries are "name=target" joined by ';', e.g. "\\farm\zq=<tree>/share;Z:=<tree>/share".
    qputenv(zqShareMapVariable, QStringLiteral("\\\\farm\\zq=%1;Z:=%1").arg(folder).toLocal8Bit());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
    // Default package on \\farm\setups, which has no map entry and so lies outside any root; tests
    // that need another place set their own.
    m_engine->packageFolder = QStringLiteral("\\\\farm\\setups\\9.2\\");
}

void tst_targetChecks_standin::cleanup()
{
    // The engine goes first, then the variable is restored, then the tree and its files are
    // removed.
    delete m_engine;
    m_engine = nullptr;
    m_shares.restore();
    delete m_tree;
    m_tree = nullptr;
}

bool tst_targetChecks_standin::check(QStringList *log)
{
    // Runs checkTarget through loggedStep, which gathers the lines the engine logs into *log and
    // passes on checkTarget's result.
    return loggedStep(m_engine, [this] { return m_engine->checkTarget(); }, log);
}

void tst_targetChecks_standin::refusals_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<QString>("packageFolder");
    QTest::addColumn<QString>("expectedLine");

    const QString inside = QStringLiteral(
            "This setup application cannot be placed inside the ZQ root folder! Please copy the "
            "setup folder into any other folder.\n");
    const QString setups = QStringLiteral("\\\\farm\\setups\\");
    // Root and package differ only in letter case and the package adds "Setup", yet the package
    // still counts as inside the root.
    QTest::newRow("package folder inside the share root, other letter case")
            << "\\\\FARM\\ZQ" << false << "\\\\farm\\zq\\Setup\\" << inside;
    // Forward slashes name the same folder as backslashes.
    QTest::newRow("package folder given with slashes")
            << share << true << "//farm/zq/setup/" << inside;
    // Z: reaches the same folder as the share, but a drive-letter root is refused before anything
    // else.
    QTest::newRow("existing drive-letter root")
            << "Z:\\" << false << setups << "'Z:\\' is not a network path!\n";
    // The refusal quotes the root with a final backslash added: "Z:\jobs" shows as 'Z:\jobs\'.
    QTest::newRow("existing drive-letter folder without final backslash")
            << "Z:\\jobs" << true << setups << "'Z:\\jobs\\' is not a network path!\n";
    // No map entry exists for \\farm\other, so it cannot be reached; unlike the others this line
    // ends without a newline.
    QTest::newRow("unmapped share") << "\\\\farm\\other\\" << false << setups
                                    << "Unable to access directory '\\\\farm\\other\\' !";
    // The share holds only jobs/a.txt, which is not taken as an installation when updating.
    QTest::newRow("update of a share without installation")
            << share << true << setups << "'" + share + "' is not an Vantoq installation!\n";
}

void tst_targetChecks_standin::refusals()
{
    QFETCH(QString, root);
    QFETCH(bool, isUpdate);
    QFETCH(QString, packageFolder);
    QFETCH(QString, expectedLine);
    // A file is placed in the share so the last check can show that a refusal deletes nothing,
    // even when it is not an update.
    QVERIFY(m_tree->makeFile("share/jobs/a.txt", "a"));
    m_engine->root = root;
    m_engine->packageFolder = packageFolder;
    m_engine->isUpdate = isUpdate;

    QStringList log;
    QVERIFY(!check(&log));
    QCOMPARE(log, QStringList{ expectedLine });
    // Entries are relative to the tree, folders with a final '/'.
    QCOMPARE(m_tree->entries(), QStringList({ "share/", "share/jobs/", "share/jobs/a.txt" }));
}

void tst_targetChecks_standin::setupReachedUnderAnotherName_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("packageFolder");

    // Z: maps straight to the share's folder.
    QTest::newRow("package on the share's drive") << share << "Z:\\setup\\";
    // Y: maps to \\farm\zq, which maps on to the folder, so the name must be resolved twice.
    QTest::newRow("package on the share's mapped drive") << share << "Y:\\setup\\";
    // The root is the package folder itself; the package is named by a lower-case drive letter and
    // upper-case folder.
    QTest::newRow("package is the root, on the share's drive") << "\\\\farm\\zq\\setup"
                                                               << "z:\\SETUP\\";
    QTest::newRow("root is the package's files folder, on the share's drive")
            << "\\\\farm\\zq\\setup\\files"
            << "Z:\\setup\\";
    // "setup\..\" comes back to \\farm\zq\, so the root contains the package.
    QTest::newRow("root named by a way into the package and back") << "\\\\farm\\zq\\setup\\..\\"
                                                                   << "\\\\farm\\zq\\setup\\";
    QTest::newRow("package named by a way through another folder")
            << "\\\\farm\\zq\\setup\\"
            << "\\\\farm\\zq\\jobs\\..\\setup\\";
    // The way up from these names never meets the root: only the folders it holds tell.
    QTest::newRow("package inside the root, named through a link outside it")
            << share << "<tree>\\outside\\setupLink\\";
    // \\farm\pkgin maps to <folder>/setup, a share of the package alone.
    QTest::newRow("package inside the root, named by a share of its own")
            << share << "\\\\farm\\pkgin\\";
}

// A fresh install would empty the root, the package with it.
void tst_targetChecks_standin::setupReachedUnderAnotherName()
{
    QFETCH(QString, root);
    QFETCH(QString, packageFolder);
    const QString folder = hostPath(m_tree->path("share"));
    // Replaces the map from init with one that adds Y: and \\farm\pkgin; cleanup still restores
    // the value saved in init.
    qputenv(zqShareMapVariable,
            QStringLiteral("\\\\farm\\zq=%1;Z:=%1;Y:=\\\\farm\\zq;\\\\farm\\pkgin=%1/setup")
                    .arg(folder)
                    .toLocal8Bit());
    // The package holds a list file and a client executable under files, and the root holds an
    // unrelated jobs file, so a wrongful emptying would show.
    QVERIFY(m_tree->makeFile("share/setup/zqs.dat", "list"));
    QVERIFY(m_tree->makeFile("share/setup/files/bin/win/zqClient.exe", "exe"));
    QVERIFY(m_tree->makeFile("share/jobs/a.txt", "a"));
    QVERIFY(m_tree->makeFolder("outside"));
    // outside/setupLink points at share/setup, letting the package be named from outside the root.
    QVERIFY(QFile::link(hostPath(m_tree->path("share/setup")),
                        hostPath(m_tree->path("outside/setupLink"))));
    // The snapshot is taken after the link exists, so it includes the outside entries too.
    const QStringList before = m_tree->entries();
    m_engine->root = root;
    // "<tree>" in a row stands for the tree's root, known only at run time.
    m_engine->packageFolder = QString(packageFolder).replace("<tree>", m_tree->root());

    QStringList log;
    QVERIFY(!check(&log));
    QCOMPARE(log, QStringList{ QStringLiteral("This setup application cannot be placed inside the "
                                              "ZQ root folder! Please copy the setup folder into "
                                              "any other folder.\n") });
    QCOMPARE(m_tree->entries(), before);
}

void tst_targetChecks_standin::freshInstallIntoEmptyShare()
{
    m_engine->root = QStringLiteral("\\\\farm\\zq");

    QStringList log;
    QVERIFY(check(&log));
    QCOMPARE(log, QStringList{ accessRightsText });
    QCOMPARE(m_tree->entries(), QStringList{ "share/" });
}

void tst_targetChecks_standin::freshInstallEmptiesShareFolder()
{
    QVERIFY(m_tree->makeFile("share/sub/deeper/a.txt", "a"));
    QVERIFY(m_tree->makeFile("share/b.txt", "b"));
    QVERIFY(m_tree->makeFolder("share/empty"));
    m_engine->root = share;

    QStringList log;
    QVERIFY(check(&log));
    QCOMPARE(log, QStringList({ accessRightsText, notEmptyText(share) }));
    QCOMPARE(m_tree->entries(), QStringList{ "share/" });
}

void tst_targetChecks_standin::simulatedFreshInstallDeletesNothing()
{
    QVERIFY(m_tree->makeFile("share/sub/a.txt", "a"));
    m_engine->root = share;
    m_engine->simulate = true;
    const QStringList before = m_tree->entries();

    QStringList log;
    QVERIFY(check(&log));
    QCOMPARE(log,
             QStringList({ accessRightsText, notEmptyText(share),
                           "Simulate: would delete ALL files and folders in '" + share + "'" }));
    QCOMPARE(m_tree->entries(), before);
}

void tst_targetChecks_standin::updateOfInstallationOnShare()
{
    QVERIFY(m_tree->makeFile("share/bin/win/zqClient.exe", "exe"));
    QVERIFY(m_tree->makeFile("share/jobs/a.txt", "a"));
    m_engine->root = share;
    m_engine->isUpdate = true;
    const QStringList before = m_tree->entries();

    QStringList log;
    QVERIFY(check(&log));
    QCOMPARE(log, QStringList());
    QCOMPARE(m_tree->entries(), before);
}

QTEST_GUILESS_MAIN(tst_targetChecks_standin)
#include "tst_targetChecks_standin.moc"
