// The program as a user starts it: its output and exit code; and the root that the console hands
// its engine.
#include "app/helpText.h"
#include "app/startUp.h"
#include "engine/zqSetupConsole.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/packageBuilder.h"
#include "support/programRun.h"

#include <QtTest>

using namespace zqTestFixtures;

namespace {

// Made absolute while the current folder is still the one the test started in: on Windows a path
// that begins with '/' lies on the current folder's drive.
const QString program = QFileInfo(QStringLiteral(ZQSETUP_EXE)).absoluteFilePath();

const QByteArray insideText =
        "This setup application cannot be placed inside the ZQ root folder! Please copy the setup "
        "folder into any other folder.\n";

} // namespace

class tst_consoleStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void helpText_data();
    void helpText();
    void consoleFailureGivesErrorAndMinusOne();
    void missingPackage();
    void brokenPackageFile();
    void setupInsideTheRootGivesOnlyTheLog();
    void absentRootGivesOnlyTheLog_data();
    void absentRootGivesOnlyTheLog();
    void consoleRootReadsItsOwnInstallation_data();
    void consoleRootReadsItsOwnInstallation();

private:
    // A Windows path in the test's own temporary folder.
    QString path(const QString &relative) const
    {
        return toWindowsSeparators(m_folder->path()) + QLatin1Char('\\') + relative;
    }

    QTemporaryDir *m_folder = nullptr;
    QByteArray m_savedRoot;
    QString m_savedCurrent;
};

void tst_consoleStart::init()
{
    m_folder = new QTemporaryDir;
    QVERIFY(m_folder->isValid());
    m_savedRoot = qgetenv("ZQ_ROOT");
    m_savedCurrent = QDir::currentPath();
}

void tst_consoleStart::cleanup()
{
    QDir::setCurrent(m_savedCurrent);
    if (m_savedRoot.isNull())
        qunsetenv("ZQ_ROOT");
    else
        qputenv("ZQ_ROOT", m_savedRoot);
    delete m_folder;
    m_folder = nullptr;
}

static const char expectedHelp[] =
        "\n"
        "----------------------------------------------------------------\n"
        "zqSetup\n"
        "Installs and updates the Vantoq render-farm package.\n"
        "----------------------------------------------------------------\n"
        "\n"
        "Installation:\n"
        "You have to start zqSetup without any commandline parameter.\n"
        "It will then start with an user interface.\n"
        "\n"
        "\n"
        "Update:\n"
        "By default, this application starts in an UI mode.\n"
        "If you specify the -console flag, zqSetup does not start any UI (Linux note: It still "
        "requires UI libs to be installed on your system to be allowed to be started).\n"
        "Optional: -zqRoot [Path] (otherwise the setup reads the environment ZQ_ROOT.\n"
        "    \n"
        "    \n";

void tst_consoleStart::helpText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("lower case") << QStringList{ "--help" };
    QTest::newRow("capitals") << QStringList{ "--HELP" };
    QTest::newRow("followed by other options") << QStringList{ "--help", "-console" };
}

void tst_consoleStart::helpText()
{
    QFETCH(QStringList, arguments);
    const ProgramRun result = runProgram(program, arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray(expectedHelp));
    QCOMPARE(::helpText(true).toLatin1(), QByteArray(expectedHelp) + "(Please press return)\n");
}

void tst_consoleStart::consoleFailureGivesErrorAndMinusOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const ProgramRun result = runProgram(program, { "-console", "-db", dir.path() });
    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    QVERIFY2(result.out.startsWith("ERROR:\n"), result.out.constData());
    QVERIFY(result.out.endsWith('\n'));
    QVERIFY(!result.out.contains("(Please press return)"));
}

void tst_consoleStart::missingPackage()
{
    const QString packageFolder = path("package\\");
    QVERIFY(makeFolderAt(packageFolder));

    const ProgramRun result = runProgram(program, { "-console", "-db", packageFolder });
    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    const QString expected = "ERROR:\nUnable to find config file zqs.dat!\n" +
                             fullPathName(packageFolder) + "zqs.dat.\n\nInstallation aborted!\n";
    QCOMPARE(result.out, expected.toLatin1());
}

void tst_consoleStart::brokenPackageFile()
{
    PackageBuilder package(path("package"));
    package.line("Update=0").content("bin/a.txt", "a").line("Copy=0;bin/a.txt;12345678");
    QVERIFY(package.write());

    const ProgramRun result =
            runProgram(program, { "-console", "-db", package.folder(), "-zqRoot", path("root") });
    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    QCOMPARE(result.out,
             QByteArray("ERROR:\nWrong CRC checksum, please re-download and/or re-extract!\n\n"
                        "File broken: bin\\a.txt\n"));
}

void tst_consoleStart::setupInsideTheRootGivesOnlyTheLog()
{
    PackageBuilder package(path("root\\setup"));
    package.line("Update=0").copy("bin/a.txt", "a");
    QVERIFY(package.write());

    const ProgramRun result =
            runProgram(program, { "-console", "-db", package.folder(), "-zqRoot", path("ROOT") });
    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    QCOMPARE(result.out, insideText + '\n');
}

void tst_consoleStart::absentRootGivesOnlyTheLog_data()
{
    QTest::addColumn<QStringList>("rootArguments");
    QTest::addColumn<QByteArray>("expectedOutput");

    // An absent folder on a drive letter is first of all not there.
    QTest::newRow("absent root on a drive letter")
            << QStringList{ "-zqRoot", "C:\\zqSetupAbsentRoot" }
            << QByteArray("Unable to access directory 'C:\\zqSetupAbsentRoot\\' !\n");
    QTest::newRow("empty root value")
            << QStringList{ "-zqRoot", "" } << QByteArray("Unable to access directory '\\' !\n");
    QTest::newRow("no root at all")
            << QStringList() << QByteArray("Unable to access directory '\\' !\n");
}

void tst_consoleStart::absentRootGivesOnlyTheLog()
{
    QFETCH(QStringList, rootArguments);
    QFETCH(QByteArray, expectedOutput);
    PackageBuilder package(path("package"));
    package.line("Update=0").copy("bin/a.txt", "a");
    QVERIFY(package.write());

    // Named relative to the current folder, which the program shares: a package path that begins
    // with '\' would lie inside the root "\" that an empty value gives.
    QVERIFY(QDir::setCurrent(m_folder->path()));
    const ProgramRun result =
            runProgram(program, QStringList{ "-console", "-db", "package" } + rootArguments);
    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    QCOMPARE(result.out, expectedOutput);
}

void tst_consoleStart::consoleRootReadsItsOwnInstallation_data()
{
    QTest::addColumn<QString>("rootValue");
    // The engine's root, installedVersion and shRoot.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no -zqRoot: the installation that ZQ_ROOT names")
            << "" << QStringList{ "named\\", "9.1.26", "/farm/named" };
    QTest::newRow("-zqRoot names another installation")
            << "given\\"
            << QStringList{ "given\\", "9.1.25  [9.1.26 Release Candidate]", "/farm/given" };
    QTest::newRow("-zqRoot names a folder without installation")
            << "plain\\" << QStringList{ "plain\\", "", "" };
    QTest::newRow("-zqRoot names a folder that is not there")
            << "absent\\" << QStringList{ "absent\\", "", "" };
}

// The version that the report shows and the root written into the copied scripts are the
// target's, never those of the installation that ZQ_ROOT names.
void tst_consoleStart::consoleRootReadsItsOwnInstallation()
{
    QFETCH(QString, rootValue);
    QFETCH(QStringList, expected);
    PackageBuilder package(path("package"));
    package.line("Update=1").copy("bin/a.txt", "a");
    InstallationBuilder named(path("named"));
    named.marker().versionInfo("9.1.26\n").controlScript("setenv ZQ_ROOT /farm/named\n");
    InstallationBuilder given(path("given"));
    given.marker(InstallationBuilder::clientMarker())
            .versionInfo("9.1.26rc\n")
            .controlScript("setenv ZQ_ROOT '/farm/given'\n");
    QVERIFY(package.write() && named.write() && given.write() && makeFolderAt(path("plain")));
    qputenv("ZQ_ROOT", named.folder().toLocal8Bit());

    zqSetupConsole engine;
    engine.packageFolder = package.folder();
    QVERIFY2(engine.init("zqSetup"), qPrintable(engine.errorText));
    useConsoleRoot(engine, rootValue.isEmpty() ? QString() : path(rootValue));

    QCOMPARE(engine.root, path(expected.at(0)));
    QCOMPARE(engine.installedVersion, expected.at(1));
    QCOMPARE(engine.shRoot, expected.at(2));
}

QTEST_GUILESS_MAIN(tst_consoleStart)
#include "tst_consoleStart.moc"
