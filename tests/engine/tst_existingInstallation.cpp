// An existing installation: its markers, the installed version with the release-candidate rule,
// and the root that its Linux control script assigns.
#include "engine/installationParser.h"
#include "engine/zqSetupConsole.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using zqTestFixtures::bytesOf;
using zqTestFixtures::InstallationBuilder;

// Each test function writes a fresh folder tree and checks either isInstallation, what
// readExistingInstallation puts into root, installedVersion and shRoot, or the parsers
// parseInstalledVersion, releaseCandidateVersion and parseShRoot on the same bytes.
class tst_existingInstallation : public QObject
{
    Q_OBJECT

private slots:
    // A new temporary folder and a new engine per test function keep root, installedVersion and
    // shRoot set by one test from reaching the next.
    void init();
    void cleanup();

    void markers_data();
    void markers();
    void emptyFolderIsNoInstallation();
    void noInstallationKeepsTheRoot();
    void installationBecomesTheRoot_data();
    void installationBecomesTheRoot();
    void installedVersion_data();
    void installedVersion();
    void releaseCandidates_data();
    void releaseCandidates();
    void controlScript_data();
    void controlScript();
    void missingFilesLeaveTheFieldsEmpty();
    void linesBeyondTheBoundAreNotRead_data();
    void linesBeyondTheBoundAreNotRead();

private:
    // Joins with a backslash onto the folder already converted in init, so every path handed to
    // the engine is in Windows form, e.g. path("farm") gives "<folder>\farm".
    QString path(const char *relative) const
    {
        return m_folder + QLatin1Char('\\') + QLatin1String(relative);
    }

    // Held by unique_ptr so that cleanup can release both and init can build them anew for the
    // next test function.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<zqSetupConsole> m_engine;
    QString m_folder;
};

void tst_existingInstallation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Turns the separators of the temporary path into backslashes, the form that path() builds on.
    m_folder = toWindowsSeparators(m_dir->path());
    m_engine = std::make_unique<zqSetupConsole>();
}

// The engine is released first; resetting the temporary folder then removes it with everything the
// test wrote.
void tst_existingInstallation::cleanup()
{
    m_engine.reset();
    m_dir.reset();
}

// Each row writes at most one marker file or marker folder; together they show that the name
// globalconfig.ini counts even as a folder, while version.info, the control script, another file
// in cfg_global or zqClient.exe under bin\lx64 do not.
void tst_existingInstallation::markers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("isInstallation");

    QTest::newRow("globalconfig.ini")
            << InstallationBuilder::globalConfigMarker() << QString() << true;
    QTest::newRow("relink_win.cfg") << InstallationBuilder::relinkMarker() << QString() << true;
    QTest::newRow("zqClient.exe only") << InstallationBuilder::clientMarker() << QString() << true;
    QTest::newRow("globalconfig.ini as a folder")
            << QString() << InstallationBuilder::globalConfigMarker() << true;
    QTest::newRow("version.info alone")
            << QStringLiteral("sub\\version.info") << QString() << false;
    QTest::newRow("control script alone")
            << QStringLiteral("lx__zqControl.sh") << QString() << false;
    QTest::newRow("cfg_global folder without its files")
            << QStringLiteral("sub\\cfg_global\\other.ini") << QString() << false;
    QTest::newRow("zqClient.exe in another folder")
            << QStringLiteral("bin\\lx64\\zqClient.exe") << QString() << false;
}

void tst_existingInstallation::markers()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    InstallationBuilder installation(path("farm"));
    // An empty column means that kind of marker is not written for the row.
    if (!file.isEmpty())
        installation.marker(file);
    if (!folder.isEmpty())
        installation.markerFolder(folder);
    QVERIFY(installation.write());

    // The same answer is expected with a final backslash, without one and with forward slashes, so
    // isInstallation must take all three forms of one folder.
    QTEST(zqSetupConsole::isInstallation(path("farm\\")), "isInstallation");
    QTEST(zqSetupConsole::isInstallation(path("farm")), "isInstallation");
    QTEST(zqSetupConsole::isInstallation(path("farm").replace(QLatin1Char('\\'), QLatin1Char('/'))),
          "isInstallation");
}

void tst_existingInstallation::emptyFolderIsNoInstallation()
{
    // An empty path is no installation, and reading one must leave the root as it was set.
    QVERIFY(!zqSetupConsole::isInstallation(QString()));
    m_engine->root = QStringLiteral("kept\\");
    m_engine->readExistingInstallation(QString());
    QCOMPARE(m_engine->root, QStringLiteral("kept\\"));
}

// The folder has a version file and a control script but no marker, so the root stays;
// installedVersion and shRoot are set to old values first to show they are emptied even when no
// installation is found.
void tst_existingInstallation::noInstallationKeepsTheRoot()
{
    InstallationBuilder folder(path("plain"));
    folder.versionInfo("9.2.0\n").controlScript("setenv ZQ_ROOT /mnt/farm\n");
    QVERIFY(folder.write());
    m_engine->root = QStringLiteral("kept\\");
    m_engine->installedVersion = QStringLiteral("9.0");
    m_engine->shRoot = QStringLiteral("/old");

    m_engine->readExistingInstallation(path("plain"));
    QCOMPARE(m_engine->root, QStringLiteral("kept\\"));
    QVERIFY(m_engine->installedVersion.isEmpty() && m_engine->shRoot.isEmpty());
}

void tst_existingInstallation::installationBecomesTheRoot_data()
{
    QTest::addColumn<QString>("given");

    QTest::newRow("with final backslash") << QStringLiteral("\\");
    QTest::newRow("without final backslash") << QString();
}

// Whether the folder is given with or without its final backslash, root must equal the one form
// that installation.folder() returns.
void tst_existingInstallation::installationBecomesTheRoot()
{
    QFETCH(QString, given);
    InstallationBuilder installation(path("farm"));
    installation.marker().versionInfo("9.2.1\n").controlScript("setenv ZQ_ROOT /mnt/farm\n");
    QVERIFY(installation.write());

    m_engine->readExistingInstallation(path("farm") + given);
    QCOMPARE(m_engine->root, installation.folder());
    QCOMPARE(m_engine->installedVersion, QStringLiteral("9.2.1"));
    QCOMPARE(m_engine->shRoot, QStringLiteral("/mnt/farm"));
}

// The rows trace the first line: blanks and tabs around it are trimmed, CR goes, a NUL ends it,
// bytes that are not UTF-8 become U+FFFD, and an empty first line gives an empty version though
// the second holds one.
void tst_existingInstallation::installedVersion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("version");

    QTest::newRow("blanks around the version")
            << QByteArray("  9.2.1 \t\nsecond line\n") << "9.2.1";
    QTest::newRow("only the first line counts") << QByteArray("9.2.1\n9.3.0rc\n") << "9.2.1";
    QTest::newRow("CR LF line end") << QByteArray("9.2.1\r\n") << "9.2.1";
    QTest::newRow("no line end") << QByteArray("9.2.1") << "9.2.1";
    QTest::newRow("empty first line") << QByteArray("\n9.2.1\n") << "";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("NUL cuts the line") << bytesOf("9.2.1\0rc\n") << "9.2.1";
    QTest::newRow("UTF-8") << QByteArray("9.2 \xe2\x80\x93 beta\n") << "9.2 \u2013 beta";
    QTest::newRow("invalid UTF-8") << QByteArray("9.\xff\n") << "9.\ufffd";
    QTest::newRow("binary junk") << QByteArray("\x01\x80\xfe\xff\x7f")
                                 << "\x01\ufffd\ufffd\ufffd\x7f";
    // The release-candidate rule works on the trimmed first line, so " 9.1.26rc " gives the same
    // result as "9.1.26rc".
    QTest::newRow("release candidate read from the file")
            << QByteArray(" 9.1.26rc \n") << "9.1.25  [9.1.26 Release Candidate]";
}

// The expectation must hold both for the engine reading the file and for parseInstalledVersion on
// the same bytes.
void tst_existingInstallation::installedVersion()
{
    QFETCH(QByteArray, bytes);
    InstallationBuilder installation(path("farm"));
    installation.marker().versionInfo(bytes);
    QVERIFY(installation.write());

    m_engine->readExistingInstallation(path("farm"));
    QTEST(m_engine->installedVersion, "version");
    QTEST(parseInstalledVersion(bytes), "version");
}

void tst_existingInstallation::releaseCandidates_data()
{
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("version");

    QTest::newRow("fix release") << "9.1.26rc"
                                 << "9.1.25  [9.1.26 Release Candidate]";
    QTest::newRow("upper case, padded to two digits") << "9.1.5RC"
                                                      << "9.1.04  [9.1.5 Release Candidate]";
    QTest::newRow("mixed case") << "9.1.5Rc"
                                << "9.1.04  [9.1.5 Release Candidate]";
    QTest::newRow("first fix") << "9.1.1rc"
                               << "9.1.00  [9.1.1 Release Candidate]";
    QTest::newRow("three digits") << "9.1.100rc"
                                  << "9.1.99  [9.1.100 Release Candidate]";
    QTest::newRow("new minor") << "9.1.0rc"
                               << "9.0.xx  [9.1.0 Release Candidate]";
    QTest::newRow("new minor written 00") << "9.1.00rc"
                                          << "9.0.xx  [9.1.00 Release Candidate]";
    // A zero fix under a zero minor, a zero without a point before it, rc not at the end, no
    // digits before rc, or a number beyond the 32-bit range (2147483647 still works) leaves the
    // line as it is.
    QTest::newRow("new major stays") << "9.0.0rc"
                                     << "9.0.0rc";
    QTest::newRow("no release candidate") << "9.1.26"
                                          << "9.1.26";
    QTest::newRow("zero without a point before it") << "9.1-0rc"
                                                    << "9.1-0rc";
    QTest::newRow("only a number") << "7rc"
                                   << "06  [7 Release Candidate]";
    QTest::newRow("no number before rc") << "9.1.beta-rc"
                                         << "9.1.beta-rc";
    QTest::newRow("only rc") << "rc"
                             << "rc";
    QTest::newRow("number beyond 32 bits") << "9.1.4294967297rc"
                                           << "9.1.4294967297rc";
    QTest::newRow("minor beyond 32 bits") << "9.4294967297.0rc"
                                          << "9.4294967297.0rc";
    QTest::newRow("largest number") << "9.1.2147483647rc"
                                    << "9.1.2147483646  [9.1.2147483647 Release Candidate]";
    QTest::newRow("rc inside the text") << "9.1.26rc2"
                                        << "9.1.26rc2";
    // The percent signs pass through as text, so %1 before rc is lowered to %00 like any other
    // number.
    QTest::newRow("percent signs") << "%2.%1rc"
                                   << "%2.%00  [%2.%1 Release Candidate]";
}

void tst_existingInstallation::releaseCandidates()
{
    QFETCH(QString, firstLine);
    QTEST(releaseCandidateVersion(firstLine), "version");
}

// An assignment is setenv, one blank or tab, ZQ_ROOT, one separator and the value, in this case
// only; leading blanks or tabs are allowed, and a line starting with # is skipped.
void tst_existingInstallation::controlScript_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("shRoot");

    QTest::newRow("plain") << QByteArray("#!/bin/csh\nsetenv ZQ_ROOT /mnt/farm\n") << "/mnt/farm";
    QTest::newRow("behind a comment sign")
            << QByteArray("#setenv ZQ_ROOT /old\n# setenv ZQ_ROOT /older\n") << "";
    QTest::newRow("words at the end without blank") << QByteArray("setenv ZQ_ROOT\n") << "";
    QTest::newRow("words and blanks at the end") << QByteArray("setenv ZQ_ROOT   \n") << "";
    QTest::newRow("two blanks between the words") << QByteArray("setenv  ZQ_ROOT /x\n") << "";
    QTest::newRow("lower case") << QByteArray("SETENV ZQ_ROOT /x\nsetenv zq_root /y\n") << "";
    // Every matching line overwrites the value, so the last one wins, even when its value is ''
    // and empties an earlier /first.
    QTest::newRow("last one counts")
            << QByteArray("setenv ZQ_ROOT /first\nsetenv OTHER /o\nsetenv ZQ_ROOT /last\n")
            << "/last";
    QTest::newRow("double quotes")
            << QByteArray("setenv ZQ_ROOT \"/mnt/my farm\"\n") << "/mnt/my farm";
    QTest::newRow("single quotes") << QByteArray("setenv ZQ_ROOT '/mnt/farm'\n") << "/mnt/farm";
    QTest::newRow("indented with tabs")
            << QByteArray("\t\tsetenv\tZQ_ROOT\t/mnt/farm\t\n") << "/mnt/farm";
    QTest::newRow("indented with blanks")
            << QByteArray("    setenv ZQ_ROOT /mnt/farm\n") << "/mnt/farm";
    QTest::newRow("CR LF line ends") << QByteArray("setenv ZQ_ROOT /mnt/farm\r\n") << "/mnt/farm";
    // CR is removed wherever it stands, and the words setenv ZQ_ROOT are cut out of a value:
    // /x/setenv ZQ_ROOT/y gives /x//y.
    QTest::newRow("CR inside the value")
            << QByteArray("setenv ZQ_ROOT /mnt/\rfarm\n") << "/mnt/farm";
    QTest::newRow("words repeated in the value")
            << QByteArray("setenv ZQ_ROOT /x/setenv ZQ_ROOT/y\n") << "/x//y";
    QTest::newRow("empty value still counts")
            << QByteArray("setenv ZQ_ROOT /first\nsetenv ZQ_ROOT ''\n") << "";
    QTest::newRow("Latin-1 bytes")
            << QByteArray("setenv ZQ_ROOT /mnt/caf\xe9\n") << "/mnt/caf\u00e9";
    QTest::newRow("NUL cuts the line")
            << bytesOf("setenv ZQ_ROOT /a\0/b\nx\0setenv ZQ_ROOT /c\n") << "/a";
    QTest::newRow("no line end") << QByteArray("setenv ZQ_ROOT /mnt/farm") << "/mnt/farm";
    // With CRs removed this is one line, /asetenv ZQ_ROOT /b as value; cutting the words out
    // leaves /a /b.
    QTest::newRow("CR only is one line")
            << QByteArray("setenv ZQ_ROOT /a\rsetenv ZQ_ROOT /b\r") << "/a /b";
    QTest::newRow("empty script") << QByteArray() << "";
}

// The same shRoot must come from the engine reading the script and from parseShRoot on the bytes.
void tst_existingInstallation::controlScript()
{
    QFETCH(QByteArray, script);
    InstallationBuilder installation(path("farm"));
    installation.marker().controlScript(script);
    QVERIFY(installation.write());

    m_engine->readExistingInstallation(path("farm"));
    QTEST(m_engine->shRoot, "shRoot");
    QTEST(parseShRoot(script), "shRoot");
}

// A folder stands where version.info would be read and no control script is written: the marker
// still makes the folder the root, and the two fields, set beforehand, end empty.
void tst_existingInstallation::missingFilesLeaveTheFieldsEmpty()
{
    InstallationBuilder installation(path("farm"));
    installation.marker().markerFolder(QStringLiteral("sub\\version.info"));
    QVERIFY(installation.write());
    m_engine->installedVersion = QStringLiteral("9.0");
    m_engine->shRoot = QStringLiteral("/old");

    m_engine->readExistingInstallation(path("farm"));
    QCOMPARE(m_engine->root, installation.folder());
    QVERIFY(m_engine->installedVersion.isEmpty() && m_engine->shRoot.isEmpty());
}

// In the first row the version line is bound - 5 blanks plus 9.2.1, exactly bound bytes before CR
// LF, and the script's comment is # plus bound - 1 bytes; the next rows add one byte each.
void tst_existingInstallation::linesBeyondTheBoundAreNotRead_data()
{
    QTest::addColumn<QByteArray>("versionInfo");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shRoot");

    // The bound is 16 MiB a line, line end aside; a line of 1.2 GB took all the memory there was.
    const int bound = 16 << 20;
    const QByteArray assignment = "setenv ZQ_ROOT /mnt/farm\n";
    QTest::newRow("lines of 16 MiB")
            << QByteArray(bound - 5, ' ') + "9.2.1\r\n9.3.0\n"
            << "#" + QByteArray(bound - 1, 'x') + "\n" + assignment << "9.2.1"
            << "/mnt/farm";
    // One line over the bound empties the field, even though the lines after it would pass.
    QTest::newRow("lines one byte longer, then lines that would pass")
            << QByteArray(bound - 4, ' ') + "9.2.1\n9.3.0\n"
            << "#" + QByteArray(bound, 'x') + "\n" + assignment << ""
            << "";
    // A last line over the bound without a line end empties shRoot too, though the assignment came
    // before it.
    QTest::newRow("last line one byte longer, without a line end")
            << QByteArray(bound - 4, ' ') + "9.2.1" << assignment + "#" + QByteArray(bound, 'x')
            << ""
            << "";
}

// A file with a line beyond the bound tells nothing, as one that cannot be read.
void tst_existingInstallation::linesBeyondTheBoundAreNotRead()
{
    QFETCH(QByteArray, versionInfo);
    QFETCH(QByteArray, script);
    InstallationBuilder installation(path("farm"));
    installation.marker().versionInfo(versionInfo).controlScript(script);
    QVERIFY(installation.write());

    // Only the two fields go empty; the marker still makes the folder the root.
    m_engine->readExistingInstallation(path("farm"));
    QCOMPARE(m_engine->root, installation.folder());
    QTEST(m_engine->installedVersion, "version");
    QTEST(m_engine->shRoot, "shRoot");
}

QTEST_GUILESS_MAIN(tst_existingInstallation)
#include "tst_existingInstallation.moc"
