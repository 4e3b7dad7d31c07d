// Starting the engine: where the package folder comes from, the plug-in patterns, and the
// installation that "ZQ_ROOT" names when the root is none.
#include "engine/packageListParser.h"
#include "engine/zqSetupConsole.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/packageBuilder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using zqTestFixtures::bytesOf;
using zqTestFixtures::InstallationBuilder;
using zqTestFixtures::PackageBuilder;
using zqTestFixtures::ProgramFolderOverride;

// Each test starts from init with a new temporary folder, a program folder three levels below
// m_folder\program\, a new console and ZQ_ROOT unset; cleanup puts ZQ_ROOT back as it was and
// drops the objects, so no test sees another's state.
class tst_engineStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void packageFolderFromTheCommandLine_data();
    void packageFolderFromTheCommandLine();
    void programOnALocalDrive();
    void failedListStopsTheStart();
    void startClearsTheErrorTexts();
    void patternFile_data();
    void patternFile();
    void patternFileIsOptional();
    void patternFileWithALineBeyondTheBoundGivesNoPattern();
    void zqRootNamesTheInstallation();
    void zqRootWithoutInstallation();
    void rootAlreadyAnInstallation();

private:
    // Joins with a backslash onto m_folder, which init already turned to backslashes, so
    // path("pkg") gives m_folder\pkg; callers write their relative parts with backslashes as well.
    QString path(const char *relative) const
    {
        return m_folder + QLatin1Char('\\') + QLatin1String(relative);
    }

    // Held by pointer so init can make a new folder for each test and cleanup can remove it in a
    // set order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProgramFolderOverride> m_program;
    std::unique_ptr<zqSetupConsole> m_engine;
    QString m_folder;
    // Kept together with m_hadZqRoot because qgetenv gives an empty array both for an unset
    // variable and for one set to nothing.
    QByteArray m_savedZqRoot;
    bool m_hadZqRoot = false;
};

void tst_engineStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // All later paths are built from this backslash form, so comparisons with the engine's results
    // do not depend on the separator the temporary folder comes back with.
    m_folder = toWindowsSeparators(m_dir->path());
    // Three levels above this program folder lies m_folder\program\, which holds no list.
    m_program = std::make_unique<ProgramFolderOverride>(path("program\\a\\b\\c\\"));
    m_engine = std::make_unique<zqSetupConsole>();
    // Read before unsetting, so cleanup can bring back exactly the earlier state.
    m_hadZqRoot = qEnvironmentVariableIsSet("ZQ_ROOT");
    m_savedZqRoot = qgetenv("ZQ_ROOT");
    // With ZQ_ROOT gone, a test names an installation only by setting the variable itself.
    qunsetenv("ZQ_ROOT");
}

void tst_engineStart::cleanup()
{
    // An earlier ZQ_ROOT, even an empty one, comes back; one that was not set stays unset,
    // whatever the test put there.
    if (m_hadZqRoot)
        qputenv("ZQ_ROOT", m_savedZqRoot);
    else
        qunsetenv("ZQ_ROOT");
    // The temporary folder is dropped last, after the console and the program folder override that
    // point into it.
    m_engine.reset();
    m_program.reset();
    m_dir.reset();
}

void tst_engineStart::packageFolderFromTheCommandLine_data()
{
    // Each row appends its ending to the package path after its backslashes were turned into
    // slashes; all three spellings must end as the same full path.
    QTest::addColumn<QString>("ending");

    QTest::newRow("without final separator") << QString();
    QTest::newRow("with final backslash") << QStringLiteral("\\");
    QTest::newRow("with final slash") << QStringLiteral("/");
}

// The "-db" folder is taken as given, '/' turned into '\' and a final '\' added; the program's
// own folder plays no part.
void tst_engineStart::packageFolderFromTheCommandLine()
{
    QFETCH(QString, ending);
    PackageBuilder package(path("pkg"));
    package.essentials().line("thisVersion=9.2");
    QVERIFY(package.write());
    // With the "with final slash" row this is m_folder\pkg spelled with '/' throughout, plus a
    // final '/'.
    m_engine->packageFolder =
            QString(path("pkg")).replace(QLatin1Char('\\'), QLatin1Char('/')) + ending;
    QVERIFY2(m_engine->init("zqSetup.exe"), qPrintable(m_engine->errorText));
    // The expected value is the same for every row, so neither the ending nor the separators
    // change the result.
    QCOMPARE(m_engine->packageFolder, fullPathName(package.folder()));
    // This value only comes from the "thisVersion=9.2" line written above, so it shows that the
    // list in the given folder was read.
    QCOMPARE(m_engine->thisVersion, QStringLiteral("9.2"));
}

// A program folder on a local drive (under Wine "C:\...", which is no network drive) stays where
// it is, a rooted one gets its drive.
void tst_engineStart::programOnALocalDrive()
{
    PackageBuilder package(path("pkg"));
    package.essentials().line("thisVersion=9.2");
    QVERIFY(package.write());
    // Overrides, for this test only, the program folder set in init, pointing it at the package
    // itself.
    const ProgramFolderOverride program(package.folder());

    // No packageFolder is set here, so the folder the console settles on comes from the program
    // folder alone.
    QVERIFY2(m_engine->init("zqSetup.exe"), qPrintable(m_engine->errorText));
    QCOMPARE(m_engine->packageFolder, fullPathName(package.folder()));
}

void tst_engineStart::failedListStopsTheStart()
{
    InstallationBuilder installation(path("farm"));
    installation.marker().versionInfo("9.1.3\n");
    QVERIFY(installation.write());
    // A real installation is named, so the unchanged root and version below show that it was not
    // read once the list was missing.
    qputenv("ZQ_ROOT", installation.folder().toUtf8());
    // No such folder is written, so zqs.dat cannot be found.
    m_engine->packageFolder = path("nothing");
    m_engine->installedVersion = QStringLiteral("kept");

    QVERIFY(!m_engine->init("zqSetup.exe"));
    // Only the opening is checked; the lines after it list the places searched and vary with the
    // folders.
    QVERIFY(m_engine->errorText.startsWith(QLatin1String("Unable to find config file zqs.dat!\n")));
    QVERIFY(m_engine->root.isEmpty());
    // The value set before the call survives the failed start.
    QCOMPARE(m_engine->installedVersion, QStringLiteral("kept"));
}

void tst_engineStart::startClearsTheErrorTexts()
{
    PackageBuilder package(path("pkg"));
    package.essentials();
    QVERIFY(package.write());
    m_engine->packageFolder = package.folder();
    // Values from an earlier start: the call must clear errorText and notUpdatedHtml but leave
    // removedHtml as it is.
    m_engine->errorText = QStringLiteral("earlier failure");
    m_engine->notUpdatedHtml = QStringLiteral("<li>earlier</li>");
    m_engine->removedHtml = QStringLiteral("<li>kept</li>");

    QVERIFY(m_engine->init("zqSetup.exe"));
    QVERIFY(m_engine->errorText.isEmpty() && m_engine->notUpdatedHtml.isEmpty());
    QCOMPARE(m_engine->removedHtml, QStringLiteral("<li>kept</li>"));
}

void tst_engineStart::patternFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("patterns");

    // A '#' after leading blanks still marks a comment, empty lines are dropped and the rest is
    // trimmed, so "   Nuke 12  " becomes "Nuke 12".
    QTest::newRow("comments, blanks and indented lines")
            << QByteArray("# not announced:\n\nMaya\n   Nuke 12  \n\t#Houdini\n  # old\n")
            << QStringList{ "Maya", "Nuke 12" };
    QTest::newRow("CR LF line ends") << QByteArray("a\r\n\r\nb\r\n") << QStringList{ "a", "b" };
    QTest::newRow("no final line end") << QByteArray("a\nb") << QStringList{ "a", "b" };
    // bytesOf keeps the embedded NULs, which a QByteArray built from a plain literal would stop
    // at; "Maya\0junk" is cut to "Maya", and the line "\0Nuke" is cut to nothing and dropped.
    QTest::newRow("NUL cuts the line") << bytesOf("Maya\0junk\n\0Nuke\n") << QStringList{ "Maya" };
    QTest::newRow("UTF-8") << QByteArray("Cin\xc3\xa9ma 4D\n") << QStringList{ "Cin\u00e9ma 4D" };
    // Each invalid byte becomes U+FFFD and the control byte 0x01 is kept; the final "\x80" without
    // a line end still makes a line.
    QTest::newRow("invalid UTF-8 and junk")
            << QByteArray("\xff\xfe\x01\n\x80") << QStringList{ "\ufffd\ufffd\x01", "\ufffd" };
    // Files that hold no pattern give an empty list, not an error.
    QTest::newRow("only comments") << QByteArray("#\n# x\n") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void tst_engineStart::patternFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, patterns);
    PackageBuilder package(path("pkg"));
    package.envPluginPatterns(bytes);
    QVERIFY(package.write());
    m_engine->packageFolder = package.folder();
    // A stale entry, so the comparison shows that the read replaces the list rather than adding to
    // it.
    m_engine->envPluginPatterns = QStringList{ QStringLiteral("stale") };

    m_engine->readEnvPluginPatterns();
    QCOMPARE(m_engine->envPluginPatterns, patterns);
    // The parser given the raw bytes must agree with the read from the package, row by row.
    QCOMPARE(parseEnvPluginPatterns(bytes), patterns);
}

void tst_engineStart::patternFileIsOptional()
{
    PackageBuilder withPatterns(path("first"));
    withPatterns.essentials().envPluginPatterns("Maya\n");
    PackageBuilder withoutPatterns(path("second"));
    withoutPatterns.essentials();
    QVERIFY(withPatterns.write() && withoutPatterns.write());

    m_engine->packageFolder = withPatterns.folder();
    // Both starts use the same console; the second must empty the list the first filled, not keep
    // "Maya".
    QVERIFY(m_engine->init("zqSetup.exe"));
    QCOMPARE(m_engine->envPluginPatterns, QStringList{ QStringLiteral("Maya") });
    m_engine->packageFolder = withoutPatterns.folder();
    QVERIFY(m_engine->init("zqSetup.exe"));
    QVERIFY(m_engine->envPluginPatterns.isEmpty());
}

// A line of the pattern file is never held beyond 16 MiB: such a file counts as unreadable.
void tst_engineStart::patternFileWithALineBeyondTheBoundGivesNoPattern()
{
    PackageBuilder package(path("pkg"));
    package.envPluginPatterns("Maya\n" + QByteArray((16 << 20) + 1, 'x') + "\nNuke\n");
    QVERIFY(package.write());
    m_engine->packageFolder = package.folder();
    // Set so that the empty result shows the list is cleared, not just left alone.
    m_engine->envPluginPatterns = QStringList{ QStringLiteral("stale") };

    m_engine->readEnvPluginPatterns();
    QCOMPARE(m_engine->envPluginPatterns, QStringList());
}

// The console's start: no root given, the environment names the installation.
void tst_engineStart::zqRootNamesTheInstallation()
{
    PackageBuilder package(path("pkg"));
    package.essentials();
    InstallationBuilder installation(path("farm"));
    // The relink marker and "9.1.26rc" give the installedVersion text checked below; the setenv
    // line gives shRoot.
    installation.marker(InstallationBuilder::relinkMarker())
            .versionInfo("9.1.26rc\n")
            .controlScript("setenv ZQ_ROOT /mnt/farm\n");
    QVERIFY(package.write() && installation.write());
    // Nothing is put in m_engine->root, so only ZQ_ROOT can lead the start to the installation.
    qputenv("ZQ_ROOT", path("farm").toUtf8());
    m_engine->packageFolder = package.folder();

    QVERIFY2(m_engine->init("zqSetup.exe"), qPrintable(m_engine->errorText));
    QCOMPARE(m_engine->root, installation.folder());
    // The text comes from the marker and version file written above, not from the package's
    // thisVersion.
    QCOMPARE(m_engine->installedVersion, QStringLiteral("9.1.25  [9.1.26 Release Candidate]"));
    QCOMPARE(m_engine->shRoot, QStringLiteral("/mnt/farm"));
}

void tst_engineStart::zqRootWithoutInstallation()
{
    PackageBuilder package(path("pkg"));
    package.essentials();
    QVERIFY(package.write());
    // ZQ_ROOT names a folder that holds a package but no installation.
    qputenv("ZQ_ROOT", path("pkg").toUtf8());
    m_engine->packageFolder = package.folder();
    // A root that is given but holds no installation: the start keeps the path, clears
    // installedVersion and shRoot, and does not put ZQ_ROOT in its place.
    m_engine->root = path("not an installation\\");
    m_engine->installedVersion = QStringLiteral("9.0");
    m_engine->shRoot = QStringLiteral("/old");

    QVERIFY(m_engine->init("zqSetup.exe"));
    QCOMPARE(m_engine->root, path("not an installation\\"));
    QVERIFY(m_engine->installedVersion.isEmpty() && m_engine->shRoot.isEmpty());
}

// The window reads the installation of the root it shows; the start leaves that alone.
void tst_engineStart::rootAlreadyAnInstallation()
{
    PackageBuilder package(path("pkg"));
    package.essentials();
    InstallationBuilder shown(path("shown"));
    shown.marker(InstallationBuilder::clientMarker()).versionInfo("9.2.0\n");
    InstallationBuilder named(path("named"));
    named.marker().versionInfo("9.1.0\n").controlScript("setenv ZQ_ROOT /named\n");
    QVERIFY(package.write() && shown.write() && named.write());
    // A second installation with its own version and shRoot; the unchanged values below show the
    // start read neither it nor the shown one.
    qputenv("ZQ_ROOT", named.folder().toUtf8());
    m_engine->packageFolder = package.folder();
    m_engine->root = path("shown");
    m_engine->installedVersion = QStringLiteral("as shown");
    m_engine->shRoot = QStringLiteral("/shown");

    QVERIFY(m_engine->init("zqSetup.exe"));
    QCOMPARE(m_engine->root, path("shown"));
    QCOMPARE(m_engine->installedVersion, QStringLiteral("as shown"));
    QCOMPARE(m_engine->shRoot, QStringLiteral("/shown"));
}

// Gives a main without a GUI application object; the .moc include is needed because Q_OBJECT
// classes are declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_engineStart)
#include "tst_engineStart.moc"
