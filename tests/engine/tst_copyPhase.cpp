// The copy phase: where pristine copies live, which installed files are kept, the checksum after a
// copy, the root assignments of the control scripts, and simulate mode.
#include "engine/copyPhase.h"
#include "engine/zqSetupConsole.h"
#include "shared/errorTexts.h"
#include "shared/hostPaths.h"
#include "support/copyPhaseFixture.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"

#include <QtTest>

#include <memory>

namespace {

// Far beyond any control script: the run holds none longer.
constexpr int longestScript = 16 << 20;

} // namespace

using zqTestFixtures::PackageBuilder;

class tst_copyPhase : public QObject, private CopyPhaseFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pristineCopyPath_data();
    void pristineCopyPath();

    void firstUpdateCreatesThePristineCopy();
    void customisedFileIsKept();
    void fileOfThePackagesVersionIsNoCustomisedFile_data();
    void fileOfThePackagesVersionIsNoCustomisedFile();
    void untouchedFileIsReplaced();
    void whichFilesAreProtected_data();
    void whichFilesAreProtected();
    void inhouseFileWithoutPristineCopyIsKept();
    void checksumAfterTheCopy_data();
    void checksumAfterTheCopy();
    void wrongChecksumEndsTheRunAndMovesTheProgramBack();
    void rootAssignmentsOfControlScripts_data();
    void rootAssignmentsOfControlScripts();
    void scriptWithoutEmptyAssignmentIsNotRewritten();
    void filledScriptIsAloneInTheRoot();
    void controlScriptThatCannotBeFilledEndsTheRun();
    void controlScriptBeyondTheBoundEndsTheRun();
    void folderInTheWayOfANewVersionIsNamed();
    void simulateCreatesFoldersAndCopiesNothing();
    void partialCopyOfAnEarlierRunIsCleared_data();
    void partialCopyOfAnEarlierRunIsCleared();
    void partialFirstCopyOfAnEarlierRunIsCleared();
    void pristineCopyKilledWhileReplaced_data();
    void pristineCopyKilledWhileReplaced();
    void partialFirstPristineCopyOfAnEarlierRun_data();
    void partialFirstPristineCopyOfAnEarlierRun();

private:
    bool rootFile(const QString &relative, const QByteArray &bytes) const
    {
        return m_tree->makeFile("root\\" + relative, bytes);
    }

    // An update whose package holds the configuration file alone, with the given bytes.
    bool updateConfigTo(const QByteArray &bytes)
    {
        m_package->copy("render_apps/_config/a.ini", bytes);
        return readPackage() && copyPhase();
    }

    // What a killed run or a failed check may leave beside its targets.
    QStringList leftoverTemporaries() const
    {
        return m_tree->entries().filter(QRegularExpression("\\.zqnew$"));
    }
};

void tst_copyPhase::init()
{
    QVERIFY(setUp());
}

void tst_copyPhase::cleanup()
{
    tearDown();
}

void tst_copyPhase::pristineCopyPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("configuration file") << "render_apps\\_config\\a.ini"
                                        << "render_apps\\_config\\zq_original\\a.ini";
    QTest::newRow("environment script of one system")
            << "render_apps\\_setenv\\win\\b.bat"
            << "render_apps\\_setenv\\win\\zq_original\\b.bat";
    QTest::newRow("renderer preferences of one system")
            << "render_apps\\renderer_prefs\\win\\maya\\c.mel"
            << "render_apps\\renderer_prefs\\win\\maya\\zq_original\\c.mel";
    QTest::newRow("renderer plug-in") << "render_apps\\renderer_plugins\\maya\\d.py"
                                      << "render_apps\\renderer_plugins\\maya\\zq_original\\d.py";
    QTest::newRow("user configuration") << "sub\\cfg_user\\e.ini"
                                        << "sub\\cfg_user\\zq_original\\e.ini";
    QTest::newRow("control plug-in") << "plugins\\control_job\\f.py"
                                     << "plugins\\_zq_original\\control_job\\f.py";
    QTest::newRow("daily script") << "bin\\dailyexecute\\g.bat"
                                  << "bin\\dailyexecute\\zq_original\\g.bat";
    QTest::newRow("file in the root") << "win__zqControl.bat"
                                      << "zq_original\\win__zqControl.bat";
    QTest::newRow("file directly in the environment folder")
            << "render_apps\\_setenv\\b.bat"
            << "render_apps\\_setenv\\zq_original\\b.bat";
    QTest::newRow("preferences without a renderer folder")
            << "render_apps\\renderer_prefs\\win\\c.mel"
            << "render_apps\\renderer_prefs\\win\\zq_original\\c.mel";
    QTest::newRow("file directly in render_apps") << "render_apps\\h.txt"
                                                  << "render_apps\\zq_original\\h.txt";
    QTest::newRow("configuration folder path") << "sub\\cfg_user"
                                               << "sub\\zq_original\\cfg_user";
    QTest::newRow("folder of one letter") << "x\\y.ini"
                                          << "x\\zq_original\\y.ini";
}

void tst_copyPhase::pristineCopyPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::pristineCopyPath(path, QStringLiteral("zq_original")), expected);
}

void tst_copyPhase::firstUpdateCreatesThePristineCopy()
{
    QVERIFY(rootFile(config, "edited long ago"));
    QVERIFY(updateConfigTo("new"));
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
}

void tst_copyPhase::customisedFileIsKept()
{
    QVERIFY(rootFile(config, "edited"));
    QVERIFY(rootFile(configTwin, "old"));
    QVERIFY(updateConfigTo("new"));
    QCOMPARE(rootContents(config), QByteArray("edited"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QCOMPARE(m_engine->notUpdatedHtml,
             QStringLiteral("    <li> Not updated: render_apps\\_config\\a.ini </li> \n"));
}

// A file that already is the package's version differs from an older pristine copy (a setup was
// killed between the two): it is no user's change, and is named nowhere.
void tst_copyPhase::fileOfThePackagesVersionIsNoCustomisedFile_data()
{
    QTest::addColumn<bool>("checked");

    QTest::newRow("entry with checksum") << true;
    QTest::newRow("entry without checksum") << false;
}

void tst_copyPhase::fileOfThePackagesVersionIsNoCustomisedFile()
{
    QFETCH(bool, checked);
    QVERIFY(rootFile(config, "new"));
    QVERIFY(rootFile(configTwin, "old"));
    if (checked)
        m_package->copy("render_apps/_config/a.ini", "new");
    else
        m_package->copyUnchecked("render_apps/_config/a.ini", "new");
    QVERIFY(readPackage());
    QVERIFY(copyPhase());
    QCOMPARE(m_engine->notUpdatedHtml, QString());
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
}

// The file is the 25th entry, so its progress line shows the marks.
void tst_copyPhase::untouchedFileIsReplaced()
{
    QVERIFY(rootFile(config, "old"));
    QVERIFY(rootFile(configTwin, "old"));
    for (int i = 0; i < 24; ++i)
        m_package->copyFolder("render_apps");
    m_package->copy("render_apps/_config/a.ini", "new");
    QVERIFY(readPackage());

    QStringList log;
    QVERIFY(copyPhase(&log));
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
    QCOMPARE(log.last(), QStringLiteral("      25/ 25 Copy render_apps\\_config\\a.ini  "
                                        "(DontOverwriteIfChanged  IsOriginal)"));
}

// Every installed file differs from its pristine copy: a protected one stays as it is.
void tst_copyPhase::whichFilesAreProtected_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("reinstall");
    QTest::addColumn<bool>("kept");

    QTest::newRow("configuration file") << config << false << true;
    QTest::newRow("library in a plug-in folder")
            << "plugins\\control_client\\x.dll" << false << false;
    QTest::newRow("readme in the configuration folder")
            << "render_apps\\_config\\readme.txt" << false << false;
    QTest::newRow("configuration file in a re-install") << config << true << false;
    QTest::newRow("user configuration in a re-install") << "sub\\cfg_user\\u.ini" << true << true;
    QTest::newRow("file directly in the environment folder")
            << "render_apps\\_setenv\\b.bat" << false << true;
    QTest::newRow("program file") << "bin\\win64\\tool.cfg" << false << false;
    QTest::newRow("prefix compared with case") << "Render_apps\\_config\\a.ini" << false << false;
}

void tst_copyPhase::whichFilesAreProtected()
{
    QFETCH(QString, path);
    QFETCH(bool, reinstall);
    QFETCH(bool, kept);
    QVERIFY(rootFile(path, "edited"));
    QVERIFY(rootFile(::pristineCopyPath(path, "zq_original"), "old"));
    m_package->copy(path.toUtf8().replace('\\', '/'), "new");
    QVERIFY(readPackage());
    m_engine->reinstallMode = reinstall;

    QVERIFY(copyPhase());
    QCOMPARE(rootContents(path), kept ? QByteArray("edited") : QByteArray("new"));
    QCOMPARE(m_engine->notUpdatedHtml.isEmpty(), !kept);
}

void tst_copyPhase::inhouseFileWithoutPristineCopyIsKept()
{
    const QString path = QStringLiteral("sub\\my_inhouse_tool\\t.cfg");
    QVERIFY(rootFile(path, "ours"));
    m_package->copy("sub/my_inhouse_tool/t.cfg", "new");
    QVERIFY(readPackage());

    QVERIFY(copyPhase());
    QCOMPARE(rootContents(path), QByteArray("ours"));
    QCOMPARE(rootContents("sub\\my_inhouse_tool\\zq_original\\t.cfg"), QByteArray("new"));
    QCOMPARE(m_engine->notUpdatedHtml,
             QStringLiteral("    <li> Not updated: sub\\my_inhouse_tool\\t.cfg      (IMPORTANT "
                            "NOTE: This is an 'inhouse' file. You have probably modified it on "
                            "purpose) </li>\n"));
}

// The package file changes after the list was checked, as a broken network copy would. The copy
// takes the size and time the check listed; a file of another size is copied as it is (a listing
// may tell an old size). Either is caught by the checksum after the copy where the list gives one.
void tst_copyPhase::checksumAfterTheCopy_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<QString>("reason");

    const QString wrongChecksum = QStringLiteral("wrong checksum");
    QTest::newRow("entry without checksum") << false << QByteArray("toot") << QString();
    QTest::newRow("entry with checksum") << true << QByteArray("toot") << wrongChecksum;
    QTest::newRow("entry without checksum, of another size")
            << false << QByteArray("changed") << QString();
    QTest::newRow("entry with checksum, of another size")
            << true << QByteArray("changed") << wrongChecksum;
}

void tst_copyPhase::checksumAfterTheCopy()
{
    QFETCH(bool, checked);
    QFETCH(QByteArray, changed);
    QFETCH(QString, reason);
    if (checked)
        m_package->copy("bin/win64/tool.exe", "tool");
    else
        m_package->copyUnchecked("bin/win64/tool.exe", "tool");
    m_package->copy("bin/win64/after.exe", "after");
    QVERIFY(readPackage());
    QVERIFY(zqTestFixtures::writeFileAt(m_package->filePath("bin/win64/tool.exe"), changed));

    const QString source = m_package->filePath("bin/win64/tool.exe");
    const QString target = inRoot("bin\\win64\\tool.exe");
    QString expected;
    if (reason == QStringLiteral("wrong checksum")) {
        expected = QStringLiteral("Wrong CRC checksum for file\n '") + target +
                   QStringLiteral("' !\n File is corrupt, please re-download "
                                  "and/or reextract install package. \n Aborting!");
    } else if (!reason.isEmpty()) {
        expected = QStringLiteral("Unable to copy file\n '") + source + QStringLiteral("' =>\n '") +
                   target + QStringLiteral("' !\n") + reason + QStringLiteral(" \n Aborting!");
    }
    QCOMPARE(copyPhase(), reason.isEmpty());
    QCOMPARE(m_engine->errorText, expected);
    QCOMPARE(m_tree->exists("root\\bin\\win64\\after.exe"), reason.isEmpty());
    // A first copy that fails its check leaves nothing behind that a rerun could take for whole.
    QCOMPARE(m_tree->exists("root\\bin\\win64\\tool.exe"), reason.isEmpty());
    QCOMPARE(leftoverTemporaries(), QStringList());
}

void tst_copyPhase::wrongChecksumEndsTheRunAndMovesTheProgramBack()
{
    QVERIFY(rootFile("bin\\win\\zqClient.exe", "old client"));
    m_package->copy("bin/win/zqClient.exe", "new client");
    QVERIFY(readPackage());
    m_engine->isUpdate = false;
    // Of the listed size: a file of another size would not be copied at all.
    QVERIFY(zqTestFixtures::writeFileAt(m_package->filePath("bin/win/zqClient.exe"), "broken cli"));

    QStringList log;
    QVERIFY(!loggedStep(
            m_engine.get(), [this] { return m_engine->run(); }, &log));
    QVERIFY(m_engine->errorText.startsWith(QStringLiteral("Wrong CRC checksum for file\n '")));
    QVERIFY(!log.contains(QStringLiteral("Installation Done.")));
    QCOMPARE(QDir(hostPath(inRoot("bin\\win"))).entryList(QDir::Files),
             QStringList{ "zqClient.exe" });
    QCOMPARE(rootContents("bin\\win\\zqClient.exe"), QByteArray("old client"));
}

void tst_copyPhase::rootAssignmentsOfControlScripts_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("Windows script in the root")
            << QByteArray("win__zqControl.bat")
            << QByteArray("@echo off\r\nset \"ZQ_ROOT=\"\r\nset \"ZQ_ROOT_INSTALLER=\"\r\n")
            << QByteArray("@echo off\r\nset \"ZQ_ROOT=\\\\server\\share\\zq\\\"\r\nset "
                          "\"ZQ_ROOT_INSTALLER=\\\\server\\share\\zq\\\"\r\n");
    QTest::newRow("Linux script in the root")
            << QByteArray("lx__zqControl.sh")
            << QByteArray(
                       "setenv ZQ_ROOT \"\"\nsetenv ZQ_ROOT_INSTALLER \"\"\nsetenv ZQ_ROOT \"\"\n")
            << QByteArray("setenv ZQ_ROOT \"/mnt/zq/\"\nsetenv ZQ_ROOT_INSTALLER \"/mnt/zq/\"\n"
                          "setenv ZQ_ROOT \"/mnt/zq/\"\n");
    QTest::newRow("ending in capitals") << QByteArray("START.BAT") << QByteArray("set \"ZQ_ROOT=\"")
                                        << QByteArray("set \"ZQ_ROOT=\\\\server\\share\\zq\\\"");
    QTest::newRow("script in a folder") << QByteArray("bin/x.bat") << QByteArray("set \"ZQ_ROOT=\"")
                                        << QByteArray("set \"ZQ_ROOT=\"");
    QTest::newRow("Linux assignment in a Windows script")
            << QByteArray("mixed.bat") << QByteArray("setenv ZQ_ROOT \"\"")
            << QByteArray("setenv ZQ_ROOT \"\"");
    // A script is held up to 16 MiB (one byte longer: controlScriptBeyondTheBoundEndsTheRun).
    const QByteArray assignment = "setenv ZQ_ROOT \"\"\n";
    const QByteArray filled = "setenv ZQ_ROOT \"/mnt/zq/\"\n";
    QTest::newRow("script of 16 MiB")
            << QByteArray("lx__zqControl.sh")
            << assignment + QByteArray(longestScript - assignment.size(), '#')
            << filled + QByteArray(longestScript - assignment.size(), '#');
}

void tst_copyPhase::rootAssignmentsOfControlScripts()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);
    m_package->copy(path, script);
    QVERIFY(readPackage());
    // The check after the copy sees the package's bytes; the filling comes after it.
    QVERIFY(copyPhase());
    QCOMPARE(rootContents(QString::fromLatin1(path)), expected);
}

// The copy carries the package file's time; a script written back would carry the present one.
void tst_copyPhase::scriptWithoutEmptyAssignmentIsNotRewritten()
{
    const QByteArray script = "set \"ZQ_ROOT=\\\\other\\zq\\\"\r\n";
    m_package->copy("win__zqControl.bat", script);
    QVERIFY(m_package->write());
    const QDateTime packageTime(QDate(2020, 5, 17), QTime(10, 30, 0), Qt::UTC);
    QVERIFY(m_tree->setModified("package\\files\\win__zqControl.bat", packageTime));
    // The check takes the time that the copy gives the file: the package is read as it lies.
    m_engine->packageFolder = m_package->folder();
    QVERIFY(m_engine->readPackageList("zqSetup.exe"));

    QVERIFY(copyPhase());
    QCOMPARE(rootContents("win__zqControl.bat"), script);
    QCOMPARE(QFileInfo(hostPath(inRoot("win__zqControl.bat"))).lastModified().toUTC(), packageTime);
}

// The filled script goes beside the copied one and then into its place; a part of it that a killed
// setup left there is cleared by the next run, and nothing else of the filling is left.
void tst_copyPhase::filledScriptIsAloneInTheRoot()
{
    QVERIFY(rootFile("win__zqControl.bat", "set \"ZQ_ROOT=\\\\old\\\"\r\n"));
    QVERIFY(rootFile("win__zqControl.bat.zqnew", "set \"ZQ_RO"));
    m_package->copy("win__zqControl.bat", "set \"ZQ_ROOT=\"\r\n");
    QVERIFY(readPackage());

    QVERIFY(copyPhase());
    QCOMPARE(rootContents("win__zqControl.bat"),
             QByteArray("set \"ZQ_ROOT=\\\\server\\share\\zq\\\"\r\n"));
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/")),
             QStringList({ "root/", "root/win__zqControl.bat" }));
}

// The farm's control scripts must know their root: a fill that cannot be done ends the run as a
// failed copy does, and the program renamed out of the way comes back.
void tst_copyPhase::controlScriptThatCannotBeFilledEndsTheRun()
{
    QVERIFY(rootFile("bin\\win\\zqClient.exe", "old client"));
    QVERIFY(m_tree->makeFolder("root\\win__zqControl.bat.zqnew"));
    m_package->copy("bin/win/zqClient.exe", "new client")
            .copy("win__zqControl.bat", "set \"ZQ_ROOT=\"\r\n");
    QVERIFY(readPackage());
    m_engine->isUpdate = false;

    QStringList log;
    QVERIFY(!loggedStep(
            m_engine.get(), [this] { return m_engine->run(); }, &log));
    // The run works on the root's full path.
    const QString script = m_tree->fullRoot() + QStringLiteral("\\root\\win__zqControl.bat");
    QCOMPARE(m_engine->errorText,
             QStringLiteral("Unable to fill in the root in the control script\n '") + script +
                     QStringLiteral("' !\nUnable to open output file: the folder '") + script +
                     QStringLiteral(".zqnew") + QStringLiteral("' is in the way. \n Aborting!"));
    QVERIFY(!log.contains(QStringLiteral("Installation Done.")));
    QCOMPARE(rootContents("win__zqControl.bat"), QByteArray("set \"ZQ_ROOT=\"\r\n"));
    QCOMPARE(rootContents("bin\\win\\zqClient.exe"), QByteArray("old client"));
    QCOMPARE(QDir(hostPath(inRoot("bin\\win"))).entryList(QDir::Files),
             QStringList{ "zqClient.exe" });
}

// A script is never held beyond 16 MiB: a longer one is left as it was copied, and the run, whose
// control scripts would not know their root, ends.
void tst_copyPhase::controlScriptBeyondTheBoundEndsTheRun()
{
    const QByteArray script = "setenv ZQ_ROOT \"\"\n" + QByteArray(longestScript + 1 - 18, '#');
    m_package->copy("lx__zqControl.sh", script);
    QVERIFY(readPackage());

    QVERIFY(!copyPhase());
    QVERIFY2(m_engine->errorText.startsWith(
                     QStringLiteral("Unable to fill in the root in the control script\n '")),
             qPrintable(m_engine->errorText));
    QVERIFY(m_engine->errorText.contains(errorTextW(ERROR_FILE_TOO_LARGE).toQString()));
    QCOMPARE(rootContents("lx__zqControl.sh"), script);
}

// The new version of an installed file is written beside it first: a folder that bears that name
// is what keeps the copy from it, and the text says so.
void tst_copyPhase::folderInTheWayOfANewVersionIsNamed()
{
    QVERIFY(rootFile("bin\\win64\\tool.exe", "old tool"));
    QVERIFY(m_tree->makeFolder("root\\bin\\win64\\tool.exe.zqnew"));
    m_package->copy("bin/win64/tool.exe", "new tool");
    QVERIFY(readPackage());

    QVERIFY(!copyPhase());
    QCOMPARE(m_engine->errorText,
             QStringLiteral("Unable to copy file\n '") + m_package->filePath("bin/win64/tool.exe") +
                     QStringLiteral("' =>\n '") + inRoot("bin\\win64\\tool.exe") +
                     QStringLiteral("' !\nUnable to open output file: the folder '") +
                     inRoot("bin\\win64\\tool.exe.zqnew") +
                     QStringLiteral("' is in the way. \n Aborting!"));
    QCOMPARE(rootContents("bin\\win64\\tool.exe"), QByteArray("old tool"));
}

void tst_copyPhase::simulateCreatesFoldersAndCopiesNothing()
{
    QVERIFY(rootFile(config, "edited"));
    QVERIFY(rootFile(configTwin, "old"));
    m_package->copyFolder("sub/new_folder")
            .copy("render_apps/_config/a.ini", "new")
            .copy("sub/cfg_user/u.ini", "user")
            .copy("bin/new/tool.exe", "tool")
            .copy("win__zqControl.bat", "set \"ZQ_ROOT=\"");
    QVERIFY(rootFile("win__zqControl.bat", "set \"ZQ_ROOT=\""));
    QVERIFY(readPackage());
    m_engine->simulate = true;

    QStringList log;
    QVERIFY(copyPhase(&log));
    QCOMPARE(log, QStringList({ "Copying new files...", "       1/  5 Create sub\\new_folder" }));
    QVERIFY(m_tree->entries().filter(QRegularExpression("^root/")) ==
            QStringList({ "root/", "root/bin/", "root/bin/new/", "root/render_apps/",
                          "root/render_apps/_config/", "root/render_apps/_config/a.ini",
                          "root/render_apps/_config/zq_original/",
                          "root/render_apps/_config/zq_original/a.ini", "root/sub/",
                          "root/sub/cfg_user/", "root/sub/cfg_user/zq_original/",
                          "root/sub/new_folder/", "root/win__zqControl.bat" }));
    QCOMPARE(rootContents(config), QByteArray("edited"));
    QCOMPARE(rootContents(configTwin), QByteArray("old"));
    QCOMPARE(rootContents("win__zqControl.bat"), QByteArray("set \"ZQ_ROOT=\""));
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
}

// A setup killed while it copied left a part of the new version beside the file.
void tst_copyPhase::partialCopyOfAnEarlierRunIsCleared_data()
{
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("customised file kept") << QByteArray("edited") << QByteArray("edited");
    QTest::newRow("untouched file replaced") << QByteArray("old") << QByteArray("new");
}

void tst_copyPhase::partialCopyOfAnEarlierRunIsCleared()
{
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, expected);
    QVERIFY(rootFile(config, installed));
    QVERIFY(rootFile(configTwin, "old"));
    QVERIFY(rootFile(config + ".zqnew", "ne"));
    QVERIFY(rootFile(configTwin + ".zqnew", "n"));
    QVERIFY(updateConfigTo("new"));
    QCOMPARE(rootContents(config), expected);
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QCOMPARE(leftoverTemporaries(), QStringList());
}

// A first install killed while it wrote the new file beside its missing target.
void tst_copyPhase::partialFirstCopyOfAnEarlierRunIsCleared()
{
    QVERIFY(rootFile(config + ".zqnew", "ne"));
    QVERIFY(updateConfigTo("new"));
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QCOMPARE(leftoverTemporaries(), QStringList());
}

// A setup killed after it wrote a first pristine copy whole beside its place and before it moved
// it there: the new version stands in for it.
void tst_copyPhase::pristineCopyKilledWhileReplaced_data()
{
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("customised file") << QByteArray("edited") << QByteArray("edited");
    QTest::newRow("file that the killed run had replaced")
            << QByteArray("new") << QByteArray("new");
}

void tst_copyPhase::pristineCopyKilledWhileReplaced()
{
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, expected);
    QVERIFY(rootFile(config, installed));
    QVERIFY(rootFile(configTwin + ".zqnew", "new"));
    QVERIFY(updateConfigTo("new"));
    QCOMPARE(rootContents(config), expected);
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QCOMPARE(leftoverTemporaries(), QStringList());
}

// A setup killed while it wrote a first pristine copy left a part of it beside its place. The
// installed file, brought whole before it, is untouched: judged against that part it would look
// customised, and stay at this version through every later update.
void tst_copyPhase::partialFirstPristineCopyOfAnEarlierRun_data()
{
    QTest::addColumn<QByteArray>("package");

    QTest::newRow("rerun of the same package") << QByteArray("new");
    QTest::newRow("rerun with a newer package") << QByteArray("newer");
}

void tst_copyPhase::partialFirstPristineCopyOfAnEarlierRun()
{
    QFETCH(QByteArray, package);
    QVERIFY(rootFile(config, "new"));
    QVERIFY(rootFile(configTwin + ".zqnew", "ne"));
    QVERIFY(updateConfigTo(package));
    QCOMPARE(rootContents(config), package);
    QCOMPARE(rootContents(configTwin), package);
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
    QCOMPARE(leftoverTemporaries(), QStringList());
}

QTEST_GUILESS_MAIN(tst_copyPhase)
#include "tst_copyPhase.moc"
