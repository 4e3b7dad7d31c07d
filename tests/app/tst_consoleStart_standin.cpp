// The console started on a network root, which the stand-in maps onto a temporary folder through
// ZQSETUP_SHARES.
#include "platform/win32.h"
#include "shared/paths.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"
#include "support/programRun.h"

#include <QtTest>

using namespace zqTestFixtures;

namespace {

// Made absolute while the current folder is still the one the test started in: on Windows a path
// that begins with '/' lies on the current folder's drive.
const QString program = QFileInfo(QStringLiteral(ZQSETUP_EXE)).absoluteFilePath();
const QString share = QStringLiteral("\\\\farm\\zq\\");

const QByteArray accessRightsText =
        "The installer will change the user access rights for the ZQ folder.\n\nIt will enable "
        "the 'inherit permissions for subfolders' flag (highly recommended/required).\n The users "
        "that have access will be set to 'EveryOne' and 'Administrators'.\n";
const QByteArray notEmptyText = "Installation folder is not empty.\nSetup will now delete ALL "
                                "files and folders in '\\\\farm\\zq\\'!\n(no matter if ZQ files "
                                "or not)\n";
const QByteArray runDone = "\nInstallation Done.\n";

QStringList shareEntries(const FileTree &tree)
{
    return tree.entries().filter(QRegularExpression("^share/"));
}

} // namespace

class tst_consoleStart_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshInstallEmptiesTheRoot();
    void simulateDeletesNothing();
    void refusedRootGivesOnlyTheLog_data();
    void refusedRootGivesOnlyTheLog();
    void updateOfTheInstallationThatZqRootNames();

private:
    ProgramRun runConsole(const QStringList &arguments, const QByteArray &zqRoot = QByteArray());
    bool writePackage(const QByteArray &updateLine);

    FileTree *m_tree = nullptr;
    PackageBuilder *m_package = nullptr;
};

void tst_consoleStart_standin::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    QVERIFY(m_tree->makeFolder("share"));
    m_package = new PackageBuilder(m_tree->path("package"));
}

void tst_consoleStart_standin::cleanup()
{
    delete m_package;
    m_package = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

bool tst_consoleStart_standin::writePackage(const QByteArray &updateLine)
{
    m_package->line(updateLine).copy("bin/win/zqClient.exe", "client").copyFolder("sub");
    return m_package->write();
}

ProgramRun tst_consoleStart_standin::runConsole(const QStringList &arguments,
                                                const QByteArray &zqRoot)
{
    QProcessEnvironment environment = environmentWithoutRoot();
    const QString folder = hostPath(m_tree->path("share"));
    environment.insert(zqShareMapVariable, QStringLiteral("\\\\farm\\zq=%1;Z:=%1").arg(folder));
    if (!zqRoot.isNull())
        environment.insert(QStringLiteral("ZQ_ROOT"), QString::fromLatin1(zqRoot));
    return runProgram(program, QStringList{ "-console", "-db", m_package->folder() } + arguments,
                      environment);
}

void tst_consoleStart_standin::freshInstallEmptiesTheRoot()
{
    QVERIFY(writePackage("Update=0"));
    QVERIFY(m_tree->makeFile("share/jobs/scene.ma", "scene"));
    QVERIFY(m_tree->makeFile("share/notes.txt", "notes"));

    const ProgramRun result = runConsole({ "-zqRoot", "//farm/zq" });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.startsWith(accessRightsText + '\n' + notEmptyText + '\n'));
    QVERIFY(result.out.endsWith(runDone));
    QCOMPARE(shareEntries(*m_tree), QStringList({ "share/", "share/bin/", "share/bin/win/",
                                                  "share/bin/win/zqClient.exe", "share/sub/" }));
    QCOMPARE(m_tree->contents("share/bin/win/zqClient.exe"), QByteArray("client"));
}

void tst_consoleStart_standin::simulateDeletesNothing()
{
    QVERIFY(writePackage("Update=0"));
    QVERIFY(m_tree->makeFile("share/jobs/scene.ma", "scene"));
    QVERIFY(m_tree->makeFolder("share/empty"));
    const QStringList before = m_tree->entries();

    const ProgramRun result = runConsole({ "-simulate", "-zqRoot", share });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.startsWith(
            accessRightsText + '\n' + notEmptyText + '\n' +
            "Simulate: would delete ALL files and folders in '\\\\farm\\zq\\'\n"));
    QVERIFY(result.out.endsWith(runDone));
    // Only the folders that the copy needs are made.
    QStringList expected = before + QStringList({ "share/bin/", "share/bin/win/", "share/sub/" });
    expected.sort();
    QCOMPARE(m_tree->entries(), expected);
}

void tst_consoleStart_standin::refusedRootGivesOnlyTheLog_data()
{
    QTest::addColumn<QByteArray>("updateLine");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("expectedOutput");

    QTest::newRow("existing drive-letter root")
            << QByteArray("Update=0") << "Z:\\" << QByteArray("'Z:\\' is not a network path!\n\n");
    QTest::newRow("unmapped share") << QByteArray("Update=0") << "\\\\farm\\other"
                                    << QByteArray("Unable to access directory "
                                                  "'\\\\farm\\other\\' !\n");
    QTest::newRow("update of a share without installation")
            << QByteArray("Update=1") << share
            << QByteArray("'\\\\farm\\zq\\' is not an Vantoq installation!\n\n");
}

void tst_consoleStart_standin::refusedRootGivesOnlyTheLog()
{
    QFETCH(QByteArray, updateLine);
    QFETCH(QString, root);
    QFETCH(QByteArray, expectedOutput);
    QVERIFY(writePackage(updateLine));
    QVERIFY(m_tree->makeFile("share/jobs/scene.ma", "scene"));
    const QStringList before = m_tree->entries();

    const ProgramRun result = runConsole({ "-zqRoot", root });
    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    QCOMPARE(result.out, expectedOutput);
    QCOMPARE(m_tree->entries(), before);
}

void tst_consoleStart_standin::updateOfTheInstallationThatZqRootNames()
{
    QVERIFY(writePackage("Update=1"));
    QVERIFY(m_tree->makeFile("share/sub/cfg_global/globalconfig.ini"));
    QVERIFY(m_tree->makeFile("share/jobs/scene.ma", "scene"));

    const ProgramRun result = runConsole({}, "\\\\farm\\zq");
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // The list that the run takes its files from comes first.
    const QList<QByteArray> lines = result.out.split('\n');
    QVERIFY(lines.value(0).startsWith("Package list: "));
    QVERIFY(lines.value(0).endsWith("\\package\\zqs.dat"));
    QVERIFY(lines.value(1).startsWith("Informing ZQ to shutdown service zqClients"));
    QVERIFY(result.out.endsWith(runDone));
    QCOMPARE(m_tree->contents("share/bin/win/zqClient.exe"), QByteArray("client"));
    QCOMPARE(m_tree->contents("share/jobs/scene.ma"), QByteArray("scene"));
    QCOMPARE(shareEntries(*m_tree).filter(QRegularExpression("^share/UpdateInfo_.*\\.htm$")).size(),
             1);
}

QTEST_GUILESS_MAIN(tst_consoleStart_standin)
#include "tst_consoleStart_standin.moc"
