// Renaming executables out of the way, moving them back and clearing the old renamed files, on a
// root in a temporary folder.
#include "engine/zqSetupConsole.h"
#include "shared/CTimeValue.h"
#include "shared/fileOperations.h"
#include "support/childProcess.h"
#include "support/engineLog.h"
#include "support/fileTree.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstdlib>

namespace {

// Matches the whole renamed name: the escaped path, ".upd", the stamp taken as regex text, then
// one to three digits; with stamp "0622_105850", "...\zqClient.exe.upd0622_10585012" matches, and
// the same name with a fourth final digit does not.
QRegularExpression renamedNameOf(const QString &path, const QString &stamp)
{
    return QRegularExpression(QStringLiteral("\\A") + QRegularExpression::escape(path) +
                              QStringLiteral("\\.upd") + stamp + QStringLiteral("\\d{1,3}\\z"));
}

// Regex text for a stamp of four digits, '_' and six digits, used where the engine chooses the
// stamp itself.
const QString anyStamp = QStringLiteral("\\d{4}_\\d{6}");

// Only seconds is set, taken from now, so the result lies age seconds earlier; an age of 28800
// gives a time eight hours back.
CTimeValue secondsAgo(const CTimeValue &now, qint64 age)
{
    CTimeValue time;
    time.seconds = now.seconds - age;
    return time;
}

} // namespace

// init gives each test a fresh FileTree and console, and cleanup deletes both; paths are handed to
// the engine in backslash form.
class tst_executableRenames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void whatIsRenamed_data();
    void whatIsRenamed();
    void renamedNameTimesAndRecord();
    void readOnlyProgramIsRenamedAndStamped();
    void takenRenamedNameIsDrawnAgain();
    void rootNamedLikeARenamedFile();
    void simulatedRenameTouchesNothing();
    void lockedFileFailsWithoutQuestion();
    void runningClientIsRenamedButNotDeleted();

    void revertInRecordedOrder();
    void revertProgressLines();

    void folderRenameSharesOneStamp();

    void clearOldRenamedFiles_data();
    void clearOldRenamedFiles();
    void clearUpdateBackupFolders();

private:
    // Delegates to the tree, so the result is the tree's full name for relative.
    QString path(const QString &relative) const { return m_tree->path(relative); }

    // Owned here: made in init, deleted and reset to null in cleanup.
    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_executableRenames::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_executableRenames::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

void tst_executableRenames::whatIsRenamed_data()
{
    // name is the entry under bin\win64 (empty for none), isFolder makes it a folder, and renamed
    // says whether exactly one rename must be recorded.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("renamed");

    QTest::newRow("executable") << "zqClient.exe" << false << true;
    QTest::newRow("missing file") << "" << false << false;
    QTest::newRow("folder") << "plugin.dll" << true << false;
    // A name that already ends in an upd mark, in any case, counts as renamed before and is left.
    QTest::newRow("renamed before, any case") << "zqClient.exe.UPD0622_1058501" << false << false;
    // A ".upd" anywhere in the file name keeps it from being renamed, even with an .exe ending.
    QTest::newRow("upd inside the name") << "a.upd.exe" << false << false;
    QTest::newRow("text file in upper case") << "readme.TXT" << false << false;
    QTest::newRow("python file in mixed case") << "tool.Py" << false << false;
    // Only the last ending is weighed: ".bak" after ".py" makes the file one that is renamed.
    QTest::newRow("only the ending counts") << "tool.py.bak" << false << true;
    QTest::newRow("python extension module") << "x.pyd" << false << true;
}

void tst_executableRenames::whatIsRenamed()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    QFETCH(bool, renamed);
    QVERIFY(m_tree->makeFolder("bin/win64"));
    if (isFolder)
        QVERIFY(m_tree->makeFolder("bin/win64/" + name));
    else if (!name.isEmpty())
        QVERIFY(m_tree->makeFile("bin/win64/" + name, "program"));
    // An empty name means no entry was made, so absent.exe is a path that does not exist.
    const QString file = path("bin\\win64\\" + (name.isEmpty() ? "absent.exe" : name));
    const QStringList before = m_tree->entries();

    // Called with no stamp and true; it must succeed even when nothing is renamed.
    QVERIFY(m_engine->renameSingleExeFile(file, QString(), true));

    QCOMPARE(m_engine->renamedFiles.size(), renamed ? 1 : 0);
    if (renamed) {
        QCOMPARE(m_engine->renamedFiles.at(0).first, file);
        // The stamp was left to the engine, so any stamp is accepted.
        QVERIFY(renamedNameOf(file, anyStamp)
                        .match(m_engine->renamedFiles.at(0).second)
                        .hasMatch());
        QVERIFY(!fileExists(file));
        QCOMPARE(m_tree->contents(m_tree->relativeName(m_engine->renamedFiles.at(0).second)),
                 QByteArray("program"));
    } else {
        // When nothing is renamed, no entry in the tree may change.
        QCOMPARE(m_tree->entries(), before);
    }
}

void tst_executableRenames::renamedNameTimesAndRecord()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe"));
    QVERIFY(m_tree->makeFile("bin/win64/zqServer.exe"));
    // Thirty days back, so the fresh time checked at the end can only come from the rename.
    QVERIFY(m_tree->setModified("bin/win64/zqClient.exe",
                                QDateTime::currentDateTime().addDays(-30)));
    const QString client = path("bin\\win64\\zqClient.exe");
    const QString server = path("bin\\win64\\zqServer.exe");

    // Both calls get the same stamp and must be recorded in call order.
    QVERIFY(m_engine->renameSingleExeFile(client, QStringLiteral("0622_105850"), false));
    QVERIFY(m_engine->renameSingleExeFile(server, QStringLiteral("0622_105850"), false));

    QCOMPARE(m_engine->renamedFiles.size(), 2);
    QCOMPARE(m_engine->renamedFiles.at(0).first, client);
    QCOMPARE(m_engine->renamedFiles.at(1).first, server);
    const QString renamedClient = m_engine->renamedFiles.at(0).second;
    QVERIFY(renamedNameOf(client, "0622_105850").match(renamedClient).hasMatch());
    QVERIFY(renamedNameOf(server, "0622_105850")
                    .match(m_engine->renamedFiles.at(1).second)
                    .hasMatch());
    // Its age counts from the rename.
    const QDateTime modified = QFileInfo(hostPath(renamedClient)).lastModified();
    QVERIFY(qAbs(modified.secsTo(QDateTime::currentDateTime())) < 60);
}

// Read-only keeps a file from being deleted or written, not from being renamed or stamped.
void tst_executableRenames::readOnlyProgramIsRenamedAndStamped()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe", "program"));
    QVERIFY(m_tree->setModified("bin/win64/zqClient.exe",
                                QDateTime::currentDateTime().addDays(-30)));
    const QString client = path("bin\\win64\\zqClient.exe");
    // ReadOwner alone makes the file read-only.
    QVERIFY(QFile::setPermissions(hostPath(client), QFileDevice::ReadOwner));

    QVERIFY(m_engine->renameSingleExeFile(client, QString(), false));

    QCOMPARE(m_engine->renamedFiles.size(), 1);
    const QString renamed = m_engine->renamedFiles.at(0).second;
    QVERIFY(!fileExists(client));
    QCOMPARE(m_tree->contents(m_tree->relativeName(renamed)), QByteArray("program"));
    const QDateTime modified = QFileInfo(hostPath(renamed)).lastModified();
    QVERIFY(qAbs(modified.secsTo(QDateTime::currentDateTime())) < 60);
    // Write permission is given back so cleanup can delete the renamed file along with the tree.
    QVERIFY(QFile::setPermissions(hostPath(renamed),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// A file renamed twice within one second: the name the first draw gives is already there.
void tst_executableRenames::takenRenamedNameIsDrawnAgain()
{
    // Seeding here and again just before the call lets the test know the first number the engine
    // draws, taken % 999, and so the name it tries first.
    const unsigned seed = 4711;
    std::srand(seed);
    const int firstDraw = std::rand() % 999;
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe", "new"));
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe.upd0622_105850" + QString::number(firstDraw),
                             "earlier"));
    const QString client = path("bin\\win64\\zqClient.exe");

    std::srand(seed);
    QVERIFY(m_engine->renameSingleExeFile(client, QStringLiteral("0622_105850"), false));

    QCOMPARE(m_engine->renamedFiles.size(), 1);
    // Another draw is used, and the earlier file keeps its contents.
    QVERIFY(m_engine->renamedFiles.at(0).second !=
            client + ".upd0622_105850" + QString::number(firstDraw));
    QCOMPARE(m_tree->contents("bin/win64/zqClient.exe.upd0622_105850" + QString::number(firstDraw)),
             QByteArray("earlier"));
}

void tst_executableRenames::rootNamedLikeARenamedFile()
{
    // The root folder has ".upd" in its name; only the file's own name is weighed, so it is still
    // renamed.
    QVERIFY(m_tree->makeFile("zq.update/bin/win64/zqClient.exe"));
    const QString client = path("zq.update\\bin\\win64\\zqClient.exe");

    QVERIFY(m_engine->renameSingleExeFile(client, QString(), false));

    QCOMPARE(m_engine->renamedFiles.size(), 1);
    QVERIFY(!fileExists(client));
    QVERIFY(fileExists(m_engine->renamedFiles.at(0).second));
}

void tst_executableRenames::simulatedRenameTouchesNothing()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe"));
    const QString client = path("bin\\win64\\zqClient.exe");
    const QStringList before = m_tree->entries();
    // With simulate on, the engine records and logs the rename but leaves the disk alone.
    m_engine->simulate = true;

    QStringList log;
    // loggedStep runs the call and collects the lines the engine logs meanwhile into log.
    QVERIFY(loggedStep(
            m_engine, [&] { return m_engine->renameSingleExeFile(client, QString(), true); },
            &log));

    QCOMPARE(m_tree->entries(), before);
    QCOMPARE(m_engine->renamedFiles.size(), 1);
    const QString renamed = m_engine->renamedFiles.at(0).second;
    QVERIFY(renamedNameOf(client, anyStamp).match(renamed).hasMatch());
    // The single line names old and new path, with three leading blanks, two blanks after the
    // method name and one at the end.
    QCOMPARE(log,
             QStringList(QStringLiteral("   renameSingleExeFile  %1 => %2 ").arg(client, renamed)));
}

void tst_executableRenames::lockedFileFailsWithoutQuestion()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe"));
    const QString client = path("bin\\win64\\zqClient.exe");
    // Open without delete sharing, as a program that has the file open for reading.
    const HANDLE hold = CreateFileW(FileTree::windowsText(client), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(hold != INVALID_HANDLE_VALUE);
    int questions = 0;
    // A direct connection counts each showMessageBox at once, inside the call, so questions is
    // exact when checked.
    connect(
            m_engine, &zqSetupConsole::showMessageBox, m_engine, [&] { ++questions; },
            Qt::DirectConnection);

    const bool renamed = m_engine->renameSingleExeFile(client, QString(), false);
    // Closed before the checks, since a failed QVERIFY returns at once and would leave the file
    // held open.
    CloseHandle(hold);

    QVERIFY(!renamed);
    // The failure comes without any message box.
    QCOMPARE(questions, 0);
    QVERIFY(m_engine->renamedFiles.isEmpty());
    QVERIFY(fileExists(client));
}

void tst_executableRenames::runningClientIsRenamedButNotDeleted()
{
#ifndef ZQ_RUNNING_CLIENT
    // Runs only when the build defines ZQ_RUNNING_CLIENT as the path of a helper program.
    QSKIP("runningClient is not made known to this test");
#else
    QFile program(QStringLiteral(ZQ_RUNNING_CLIENT));
    QVERIFY(program.open(QIODevice::ReadOnly));
    // The helper's bytes are copied under the client's name, and its permissions follow so it can
    // be started.
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe", program.readAll()));
    const QString client = path("bin\\win64\\zqClient.exe");
    QVERIFY(QFile::setPermissions(hostPath(client), program.permissions()));
    QProcess &process = childProcess();
    process.start(hostPath(client), QStringList());
    QVERIFY(process.waitForStarted());
    // Waits up to 30 s for the ".ready" file the program writes once it runs.
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->exists("bin/win64/zqClient.exe.ready"), 30000);

    const bool renamed = m_engine->renameSingleExeFile(client, QString(), false);
    const QString renamedClient =
            m_engine->renamedFiles.isEmpty() ? QString() : m_engine->renamedFiles.at(0).second;
    // The delete is tried while the program still runs; its text is checked after the program
    // ends.
    const QString deleteText = renamedClient.isEmpty() ? QString() : deleteFile(renamedClient);

    // The program may know itself under either name.
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe.stop"));
    if (!renamedClient.isEmpty())
        QVERIFY(m_tree->makeFile(m_tree->relativeName(renamedClient) + ".stop"));
    QVERIFY(process.waitForFinished(30000));
    // Exit code 0 shows the program saw a stop file and ended normally.
    QCOMPARE(process.exitCode(), 0);

    QVERIFY(renamed);
    QVERIFY(!renamedClient.isEmpty());
    // A running program's file can be renamed but not deleted, and the delete says so in its text.
    QVERIFY(deleteText.startsWith(QStringLiteral("Unable to delete file; ")));
    QVERIFY(fileExists(renamedClient));
#endif
}

void tst_executableRenames::revertInRecordedOrder()
{
    // Two renames of one name: reverted first to last, the later one ends under the old name.
    // As the run names them: below the root in its full form.
    m_engine->root = m_tree->fullRoot() + QLatin1Char('\\');
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe", "first"));
    const QString client = m_engine->root + QStringLiteral("bin\\win64\\zqClient.exe");
    // The first rename moves "first" aside; a new file then takes the name and is renamed with a
    // later stamp.
    QVERIFY(m_engine->renameSingleExeFile(client, QStringLiteral("0101_000000"), false));
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe", "second"));
    QVERIFY(m_engine->renameSingleExeFile(client, QStringLiteral("0101_000001"), false));
    // "new copy" is what the reverts must replace.
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe", "new copy"));
    // Recorded without any file on disk under either name.
    m_engine->recordRename(path("bin\\win64\\gone.exe"),
                           path("bin\\win64\\gone.exe.upd0101_0000001"));
    QVERIFY(m_tree->makeFile("autoload/setup_clientRestart.info"));
    // An existing file named here; after the revert it is gone while the autoload folder stays.
    m_engine->clientRestartInfoPath = path("autoload\\setup_clientRestart.info");
    const auto recorded = m_engine->renamedFiles;

    QStringList log;
    // It returns false, logs nothing and leaves renamedFiles as recorded, yet the two real renames
    // are undone.
    QVERIFY(!loggedStep(
            m_engine, [&] { return m_engine->revertRenames(true); }, &log));

    QVERIFY(log.isEmpty());
    QCOMPARE(m_engine->renamedFiles, recorded);
    QCOMPARE(m_tree->entries(),
             QStringList({ "autoload/", "bin/", "bin/win64/", "bin/win64/zqClient.exe" }));
    // Undone first to last, "first" comes back over "new copy" and "second" over that, so both
    // renamed files are gone.
    QCOMPARE(m_tree->contents("bin/win64/zqClient.exe"), QByteArray("second"));
}

void tst_executableRenames::revertProgressLines()
{
    // Sixty records with no files behind them, only to count progress.
    for (int i = 0; i < 60; ++i)
        m_engine->recordRename(path(QStringLiteral("f%1.exe").arg(i)),
                               path(QStringLiteral("f%1.exe.upd0101_0000001").arg(i)));

    QStringList log;
    QVERIFY(!loggedStep(
            m_engine, [&] { return m_engine->revertRenames(true); }, &log));

    // For 60 records exactly these two progress lines appear.
    QCOMPARE(log, QStringList({ "Reverting file (24/60)", "Reverting file (49/60)" }));
}

void tst_executableRenames::folderRenameSharesOneStamp()
{
    QVERIFY(m_tree->makeFile("bin/win64/a.exe"));
    QVERIFY(m_tree->makeFile("bin/win64/b.dll"));
    QVERIFY(m_tree->makeFile("bin/win64/sub/c.exe"));

    // The root ends in '\' while the folder below it uses '/' with a final '/'.
    const QString root = m_tree->root() + QLatin1Char('\\');
    QVERIFY(m_engine->renameFolderFiles(root, QStringLiteral("bin/win64/")));
    // A folder that does not exist gives true and renames nothing.
    QVERIFY(m_engine->renameFolderFiles(root, QStringLiteral("missing")));

    // Only the two files directly in bin\win64 are renamed; sub\c.exe is not.
    QCOMPARE(m_engine->renamedFiles.size(), 2);
    // Captures the stamp between ".upd" and the final one to three digits.
    const QRegularExpression stamp(QStringLiteral("\\.upd(\\d{4}_\\d{6})\\d{1,3}\\z"));
    const QString first = stamp.match(m_engine->renamedFiles.at(0).second).captured(1);
    QVERIFY(!first.isEmpty());
    // Both files of one call share one stamp.
    QCOMPARE(stamp.match(m_engine->renamedFiles.at(1).second).captured(1), first);
    QVERIFY(m_tree->exists("bin/win64/sub/c.exe"));
    QVERIFY(!m_tree->exists("bin/win64/a.exe"));
    QVERIFY(!m_tree->exists("bin/win64/b.dll"));
}

void tst_executableRenames::clearOldRenamedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("deleted");

    // 28800 s is eight hours; 315360000 s is 3650 days of 86400 s.
    const int eightHours = 28800;
    const int tenYears = 315360000;
    // Exactly eight hours old is old enough; one second less is not.
    QTest::newRow("renamed, eight hours old") << "a.exe.upd0622_1058501" << eightHours << true;
    QTest::newRow("renamed, a second younger")
            << "a.exe.upd0622_1058501" << eightHours - 1 << false;
    // Sub-folders are searched too.
    QTest::newRow("renamed, in a sub-folder")
            << "plugins/x/a.dll.upd0622_1058501" << eightHours << true;
    // Each of these names differs from the renamed form in one way and stays even at ten years
    // old.
    QTest::newRow("no digits after the mark") << "a.exe.upd" << tenYears << false;
    QTest::newRow("one digit after the mark") << "a.exe.updX1" << tenYears << false;
    QTest::newRow("mark at the start of the name") << ".upd01" << tenYears << false;
    QTest::newRow("mark in upper case") << "a.exe.UPD0622_1058501" << tenYears << false;
    QTest::newRow("plain old file") << "a.exe" << tenYears << false;
}

void tst_executableRenames::clearOldRenamedFiles()
{
    QFETCH(QString, name);
    QFETCH(int, ageSeconds);
    QFETCH(bool, deleted);
    // The age is measured against the clock: repeated when a second ends between setting and
    // measuring it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QVERIFY(m_tree->makeFile(name));
        // now is read once; the file time is set from it, and the check below compares its seconds
        // with a second reading.
        const CTimeValue now(true);
        const CTimeValue time = secondsAgo(now, ageSeconds);
        QVERIFY(setFileTimes(path(name), &time));
        QVERIFY(m_engine->clearOldUpdFiles(m_tree->root()));
        // A changed second means the measured age may be one more than ageSeconds, which matters
        // for the row one second short of eight hours.
        if (CTimeValue(true).seconds != now.seconds)
            continue;
        QCOMPARE(!m_tree->exists(name), deleted);
        return;
    }
    // Reached only if the second changed in all five tries.
    QFAIL("the clock moved on in every attempt");
}

void tst_executableRenames::clearUpdateBackupFolders()
{
    QVERIFY(m_tree->makeFile("bin/update_backup/fresh.exe"));
    QVERIFY(m_tree->makeFile("bin/update_backup/deeper/fresh.dll"));
    QVERIFY(m_tree->makeFile("Update_Backup/fresh.exe"));
    QVERIFY(m_tree->makeFile("Update_Backup/a.exe.upd0622_1058501"));
    // 57600 s, twice eight hours, so that file is old enough to go.
    const CTimeValue old = secondsAgo(CTimeValue(true), 28800 * 2);
    QVERIFY(setFileTimes(path("Update_Backup\\a.exe.upd0622_1058501"), &old));

    // The root is given here with a final '/'.
    QVERIFY(m_engine->clearOldUpdFiles(m_tree->root() + QLatin1Char('/')));

    QCOMPARE(m_tree->entries(),
             QStringList({ "Update_Backup/", "Update_Backup/fresh.exe", "bin/" }));
}

QTEST_GUILESS_MAIN(tst_executableRenames)
#include "tst_executableRenames.moc"
