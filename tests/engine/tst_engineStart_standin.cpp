// Starting the engine from a drive letter: the stand-in's share map plays the mapped drives.
#include "engine/zqSetupConsole.h"
#include "platform/win32.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"
#include "support/savedVariable.h"

#include <QTemporaryDir>
#include <QtTest>

using zqTestFixtures::PackageBuilder;
using zqTestFixtures::ProgramFolderOverride;

// Every row builds its own console and program folder override; init writes the share map and the
// package, and cleanup gives the share map variable its earlier value back.
class tst_engineStart_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void programOnADrive_data();
    void programOnADrive();
    void unreachableDrive_data();
    void unreachableDrive();

private:
    // One temporary folder for the whole class; every row's drives and shares lead into it.
    QTemporaryDir m_dir;
    // Bound to the share map variable; saved in init before it is overwritten and restored in
    // cleanup.
    SavedVariable m_shares{ zqShareMapVariable };
};

void tst_engineStart_standin::init()
{
    QVERIFY(m_dir.isValid());
    m_shares.save();
    const QByteArray host = m_dir.path().toUtf8();
    // Entries are name=target pairs split by ';': Y: and W: lead to \\srv\pkg (W: spelled with
    // slashes and a final '/'), \\srv\pkg and Z: lead into the temporary folder, X: to a share
    // with no entry of its own and N: to a bare "\\".
    qputenv(zqShareMapVariable, "Y:=\\\\srv\\pkg;\\\\srv\\pkg=" + host + ";Z:=" + host +
                                        ";W:=//srv/pkg/;X:=\\\\gone\\share;N:=\\\\");
    // Written under its share name, so the map leads it into the temporary folder and every row
    // that reaches \\srv\pkg\setups\9.2 finds it.
    PackageBuilder package(QStringLiteral("\\\\srv\\pkg\\setups\\9.2"));
    package.essentials().line("thisVersion=9.2");
    QVERIFY(package.write());
}

void tst_engineStart_standin::cleanup()
{
    m_shares.restore();
}

void tst_engineStart_standin::programOnADrive_data()
{
    // A program folder and the package folder the start must settle on; drives that map to
    // \\srv\pkg give the share form, while Z: keeps its letter because it maps straight to a
    // folder.
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("packageFolder");

    QTest::newRow("mapped drive") << QStringLiteral("Y:\\setups\\9.2\\")
                                  << QStringLiteral("\\\\srv\\pkg\\setups\\9.2\\");
    QTest::newRow("mapped drive in lower case, slashes")
            << QStringLiteral("y:/setups/9.2/") << QStringLiteral("\\\\srv\\pkg\\setups\\9.2\\");
    QTest::newRow("drive mapped with slashes")
            << QStringLiteral("W:\\setups\\9.2\\") << QStringLiteral("\\\\srv\\pkg\\setups\\9.2\\");
    QTest::newRow("local drive") << QStringLiteral("Z:\\setups\\9.2\\")
                                 << QStringLiteral("Z:\\setups\\9.2\\");
    QTest::newRow("network path") << QStringLiteral("\\\\srv\\pkg\\setups\\9.2\\")
                                  << QStringLiteral("\\\\srv\\pkg\\setups\\9.2\\");
}

void tst_engineStart_standin::programOnADrive()
{
    QFETCH(QString, programFolder);
    const ProgramFolderOverride program(programFolder);
    // A new console per row, not one shared through init.
    zqSetupConsole engine;
    QVERIFY2(engine.init("zqSetup.exe"), qPrintable(engine.errorText));
    // QTEST compares against the row's packageFolder column.
    QTEST(engine.packageFolder, "packageFolder");
    QCOMPARE(engine.thisVersion, QStringLiteral("9.2"));
}

void tst_engineStart_standin::unreachableDrive_data()
{
    // A drive and the share form of the program folder that the error text must show; neither
    // place holds a zqs.dat.
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("packageFolder");

    // A remembered connection whose server is gone still gives the share's name.
    QTest::newRow("server gone") << "X:"
                                 << "\\\\gone\\share\\tools\\setups\\9.2\\";
    // Without a name the drive stays: the bare rest would be a folder of the current drive.
    QTest::newRow("connection remembered without a name") << "N:"
                                                          << "N:\\tools\\setups\\9.2\\";
}

void tst_engineStart_standin::unreachableDrive()
{
    QFETCH(QString, drive);
    QFETCH(QString, packageFolder);
    // For "X:" the program folder is X:\tools\setups\9.2\.
    const ProgramFolderOverride program(drive + QStringLiteral("\\tools\\setups\\9.2\\"));
    zqSetupConsole engine;
    QVERIFY(!engine.init("zqSetup.exe"));
    // Header, then each place searched followed by '.' and a line end: for "X:" first
    // \\gone\share\tools\setups\9.2\zqs.dat., then X:\zqs.dat., then a blank line and the abort
    // line.
    QCOMPARE(engine.errorText, QStringLiteral("Unable to find config file zqs.dat!\n") +
                                       packageFolder + QStringLiteral("zqs.dat.\n") + drive +
                                       QStringLiteral("\\zqs.dat.\n\nInstallation aborted!"));
    // The failed start leaves packageFolder at the drive's root, the last place searched.
    QCOMPARE(engine.packageFolder, drive + QLatin1Char('\\'));
}

QTEST_GUILESS_MAIN(tst_engineStart_standin)
#include "tst_engineStart_standin.moc"
