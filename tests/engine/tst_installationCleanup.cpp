// The clean-up before the copy (logs, dump files, the folders every update empties) and the
// removal of the files and folders that the package's file list names, on a root in a temporary
// folder.
#include "engine/copyPhase.h"
#include "engine/zqSetupConsole.h"
#include "shared/fileOperations.h"
#include "support/agedFile.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/listedEntries.h"

#include <QtTest>

namespace {

// The pristine copy that the removal pairs with a listed file. The tests make one beside each
// listed file to see whether it goes or stays along with that file.
QString pristineOf(const QString &path)
{
    return pristineCopyPath(path, QStringLiteral("zq_original"));
}

} // namespace

// Drives the engine's clean-up before the copy and its removal of listed entries on a temporary
// root. Each test gets a fresh tree and engine, so nothing a test leaves behind reaches the next.
class tst_installationCleanup : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test: it makes a new tree and a new engine, and switches consoleMode off
    // before any step runs.
    void init();
    // Runs after every test: it deletes both objects and sets the pointers back to null. The
    // tree's destructor then takes the temporary root away with whatever the test left in it.
    void cleanup();

    void logAndDumpFiles_data();
    void logAndDumpFiles();
    void logFoldersStay();
    void cleanUpHeadings_data();
    void cleanUpHeadings();
    void fixedFolders_data();
    void fixedFolders();
    void environmentFolderKeepsOnlyWhatWasMovedAside();
    void userConfigOnlyFromVersion9_data();
    void userConfigOnlyFromVersion9();

    void removalProgressLines();
    void folderProgressCountGoesOnFromFiles();
    void emptyDeleteListLogsHeadingsOnly();
    void inhouseEntriesStay_data();
    void inhouseEntriesStay();
    void listedFileAndPristineCopyGo();
    void listedFolderWithMarkersOnly();
    void listedFolderWithOtherFileStays();

private:
    // Makes a file holding "line\n" whose age is ageDays days, so that the age rules of the log
    // clean-up can be met from either side.
    bool makeFileAged(const QString &relative, qint64 ageDays) const;
    // Run paths with only the root set. It ends in a backslash, as in setScene, and every other
    // member keeps its default.
    zqRunPaths paths() const;
    // One call of cleanUpInstallation. It returns the lines that loggedStep collected from it, so
    // a test can compare the log line by line.
    QStringList cleanUp();
    // One call of removeListedEntries over the engine's deleteList, returning its log lines in the
    // same way.
    QStringList removeListed();

    // Owned by the fixture: made in init, deleted in cleanup, and null between tests.
    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_installationCleanup::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_installationCleanup::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

bool tst_installationCleanup::makeFileAged(const QString &relative, qint64 ageDays) const
{
    return makeAgedFile(*m_tree, relative, ageDays, "line\n");
}

zqRunPaths tst_installationCleanup::paths() const
{
    zqRunPaths runPaths;
    runPaths.root = m_tree->root() + QLatin1Char('\\');
    return runPaths;
}

QStringList tst_installationCleanup::cleanUp()
{
    QStringList log;
    const zqRunPaths runPaths = paths();
    loggedStep(
            m_engine, [&] { m_engine->cleanUpInstallation(runPaths); }, &log);
    return log;
}

QStringList tst_installationCleanup::removeListed()
{
    QStringList log;
    const zqRunPaths runPaths = paths();
    loggedStep(
            m_engine, [&] { m_engine->removeListedEntries(runPaths); }, &log);
    return log;
}

// With clearLogFiles set, every file lying directly in a log folder goes, whatever its age.
// Without it, only logs older than the cut go: 59 days stays and 61 days goes, so the cut lies
// between them. Dump files go at any age, and their extension matches in any case and with a
// trailing digit. Files in a sub-folder of the log folder stay in both modes, as does a name that
// only begins like a dump.
void tst_installationCleanup::logAndDumpFiles_data()
{
    QTest::addColumn<bool>("clearLogFiles");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("all: three-day-old log") << true << "sub/log/render.log" << 3 << true;
    QTest::newRow("all: new log") << true << "sub/log/render.log" << 0 << true;
    QTest::newRow("all: dump file") << true << "sub/log/crash.dmp" << 0 << true;
    QTest::newRow("all: artists' log") << true << "sub_artists/log/render.log" << 3 << true;
    QTest::newRow("all: file in a sub-folder of the log folder")
            << true << "sub/log/2024/render.log" << 100 << false;
    QTest::newRow("old: three-day-old log") << false << "sub/log/render.log" << 3 << false;
    QTest::newRow("old: 59-day-old log") << false << "sub/log/render.log" << 59 << false;
    QTest::newRow("old: 61-day-old log") << false << "sub/log/render.log" << 61 << true;
    QTest::newRow("old: 61-day-old artists' log")
            << false << "sub_artists/log/render.log" << 61 << true;
    QTest::newRow("old: new .ZqDmp") << false << "sub/log/crash.ZqDmp" << 0 << true;
    QTest::newRow("old: new .DMP") << false << "sub/log/crash.DMP" << 0 << true;
    QTest::newRow("old: new .zqDMP9") << false << "sub/log/crash.zqDMP9" << 0 << true;
    QTest::newRow("old: new .zqdmp8 of an artist")
            << false << "sub_artists/log/crash.zqdmp8" << 0 << true;
    QTest::newRow("old: new dump in a sub-folder")
            << false << "sub/log/2024/crash.dmp" << 0 << false;
    QTest::newRow("old: new dump-like name") << false << "sub/log/crash.dmp.txt" << 0 << false;
}

void tst_installationCleanup::logAndDumpFiles()
{
    QFETCH(bool, clearLogFiles);
    QFETCH(QString, file);
    QFETCH(int, ageDays);
    QFETCH(bool, deleted);

    // The file's age is set before the run, because the clean-up judges old logs by the file's
    // time.
    QVERIFY(makeFileAged(file, ageDays));
    m_engine->clearLogFiles = clearLogFiles;
    cleanUp();
    QCOMPARE(m_tree->exists(file), !deleted);
}

// Emptying the log folders leaves the folders themselves in place, for both the plain and the
// artists' log folder.
void tst_installationCleanup::logFoldersStay()
{
    QVERIFY(makeFileAged(QStringLiteral("sub/log/render.log"), 100));
    QVERIFY(makeFileAged(QStringLiteral("sub_artists/log/render.log"), 100));
    m_engine->clearLogFiles = true;
    cleanUp();
    QCOMPARE(m_tree->entries(),
             QStringList({ "sub/", "sub/log/", "sub_artists/", "sub_artists/log/" }));
}

void tst_installationCleanup::cleanUpHeadings_data()
{
    QTest::addColumn<bool>("clearLogFiles");
    QTest::addColumn<QString>("heading");

    QTest::newRow("clear all logs") << true << "Clear ALL log and ALL dump files";
    QTest::newRow("clear old logs") << false << "Clear OLD log and ALL dump files";
}

void tst_installationCleanup::cleanUpHeadings()
{
    QFETCH(bool, clearLogFiles);
    QFETCH(QString, heading);

    m_engine->clearLogFiles = clearLogFiles;
    QCOMPARE(cleanUp(), QStringList({ heading, "Clear old .upd files" }));
    // Headings keep the window live.
    const zqRunPaths runPaths = paths();
    QCOMPARE(linesFollowedByEvents(m_engine, [&] { m_engine->cleanUpInstallation(runPaths); }),
             QStringList({ heading, "Clear old .upd files" }));
}

// folderLeft names a folder that must still exist after the clean-up; an empty string means there
// is nothing to check. In the environment-script rows, a folder named deprecated directly under
// win, lx or mac stays, in any case of its name. One deeper down goes with the rest.
void tst_installationCleanup::fixedFolders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("folderLeft");

    QTest::newRow("file in the UI log folder") << "sub/log_ui/ui.log" << true << QString();
    QTest::newRow("sub-folder of the UI log folder stays")
            << "sub/log_ui/old/ui.log" << false << "sub/log_ui";
    QTest::newRow("file of the user folder") << "sub_user/user.ini" << true << QString();
    QTest::newRow("plug-ins' pristine copies, deep")
            << "plugins/_zq_original/image/a/b.py" << true << QString();
    QTest::newRow("python modules' pristine copies")
            << "plugins/python_modules/python_modules/zq_original/m.py" << true
            << "plugins/python_modules/python_modules";
    QTest::newRow("Linux environment scripts")
            << "render_apps/_setenv/lx/a.sh" << true << "render_apps/_setenv";
    QTest::newRow("Mac environment scripts")
            << "render_apps/_setenv/mac/a.sh" << true << "render_apps/_setenv";
    QTest::newRow("Windows environment scripts")
            << "render_apps/_setenv/win/sub/a.bat" << true << "render_apps/_setenv";
    QTest::newRow("Windows scripts moved aside stay")
            << "render_apps/_setenv/win/deprecated/a.bat" << false
            << "render_apps/_setenv/win/deprecated";
    QTest::newRow("Linux scripts moved aside stay") << "render_apps/_setenv/lx/deprecated/a.sh"
                                                    << false << "render_apps/_setenv/lx/deprecated";
    QTest::newRow("Mac scripts moved aside, in a folder of other case, stay")
            << "render_apps/_setenv/mac/Deprecated/a.sh" << false
            << "render_apps/_setenv/mac/Deprecated";
    QTest::newRow("folder named deprecated deeper down goes")
            << "render_apps/_setenv/win/sub/deprecated/a.bat" << true << "render_apps/_setenv";
    QTest::newRow("other environment scripts stay")
            << "render_apps/_setenv/a.bat" << false << "render_apps/_setenv";
    QTest::newRow("nodeJS") << "SDK/External/nodeJS/node.exe" << true << "SDK/External";
    QTest::newRow("root's update backup") << "update_backup/x/y.dat" << true << QString();
    QTest::newRow("website templates without trailing backslash")
            << "sub/cfg_website_templates/t/index.htm" << true << "sub";
    QTest::newRow("global config backup")
            << "sub/cfg_global/update_backup/globalconfig.ini" << true << "sub/cfg_global";
    QTest::newRow("global config stays")
            << "sub/cfg_global/globalconfig.ini" << false << "sub/cfg_global";
    QTest::newRow("softimage backup") << "render_apps/renderer_exe/softimage/update_backup/a.exe"
                                      << true << "render_apps/renderer_exe/softimage";
    QTest::newRow("Windows python cloud")
            << "bin/python39/win64/cloud/c.py" << true << "bin/python39/win64";
    QTest::newRow("python outside cloud stays")
            << "bin/python39/win64/python.exe" << false << "bin/python39/win64";
}

// Each row places one file, runs the clean-up, and checks that file's fate together with the
// folders around it.
void tst_installationCleanup::fixedFolders()
{
    QFETCH(QString, file);
    QFETCH(bool, deleted);
    QFETCH(QString, folderLeft);

    QVERIFY(m_tree->makeFile(file, "x"));
    cleanUp();
    QCOMPARE(m_tree->exists(file), !deleted);
    // The emptied folder goes with its contents; whatever holds it stays.
    const QString emptiedFolder = QFileInfo(file).path();
    if (deleted)
        QVERIFY(!m_tree->exists(emptiedFolder) || emptiedFolder == folderLeft);
    if (!folderLeft.isEmpty())
        QVERIFY(m_tree->exists(folderLeft));
}

// In the Windows environment folder, only the sub-folder named exactly deprecated survives, with
// everything below it. Loose scripts, other sub-folders, the zq_original copies and a file merely
// named deprecated.bat all go, but the win folder itself stays.
void tst_installationCleanup::environmentFolderKeepsOnlyWhatWasMovedAside()
{
    const QStringList files = { "render_apps/_setenv/win/a.bat",
                                "render_apps/_setenv/win/sub/b.bat",
                                "render_apps/_setenv/win/zq_original/a.bat",
                                "render_apps/_setenv/win/deprecated/old.bat",
                                "render_apps/_setenv/win/deprecated/deeper/x.bat",
                                "render_apps/_setenv/win/deprecated.bat" };
    for (const QString &file : files)
        QVERIFY(m_tree->makeFile(file, "x"));

    cleanUp();

    // The filter keeps the comparison to the win folder's subtree, so entries elsewhere in the
    // tree cannot make it fail.
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^render_apps/_setenv/win/")),
             QStringList({ "render_apps/_setenv/win/", "render_apps/_setenv/win/deprecated/",
                           "render_apps/_setenv/win/deprecated/deeper/",
                           "render_apps/_setenv/win/deprecated/deeper/x.bat",
                           "render_apps/_setenv/win/deprecated/old.bat" }));
}

// The user configuration is cleared only when versionFrom begins with "9." and goes on from there.
// "9" with no point, "10.1", "19.0" and an empty version all keep it.
void tst_installationCleanup::userConfigOnlyFromVersion9_data()
{
    QTest::addColumn<QString>("versionFrom");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("9.0.12") << "9.0.12" << true;
    QTest::newRow("9.x with all higher versions") << "9.2(+ all higher versions)" << true;
    QTest::newRow("10.1") << "10.1" << false;
    QTest::newRow("9 without a point") << "9" << false;
    QTest::newRow("19.0") << "19.0" << false;
    QTest::newRow("no version") << QString() << false;
}

// The whole cfg_user folder goes with its contents when cleared, while its parent "sub" stays in
// every row.
void tst_installationCleanup::userConfigOnlyFromVersion9()
{
    QFETCH(QString, versionFrom);
    QFETCH(bool, cleared);

    QVERIFY(m_tree->makeFile(QStringLiteral("sub/cfg_user/jobs/user.ini"), "x"));
    m_engine->thisVersionFrom = versionFrom;
    cleanUp();
    QCOMPARE(m_tree->exists(QStringLiteral("sub/cfg_user/jobs/user.ini")), !cleared);
    QCOMPARE(m_tree->exists(QStringLiteral("sub/cfg_user")), !cleared);
    QVERIFY(m_tree->exists(QStringLiteral("sub")));
}

// Twenty-five listed files, all of which exist. Only two of them get a progress line, padded to a
// fixed width and counted against the list's length.
void tst_installationCleanup::removalProgressLines()
{
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("old\\file%1.txt").arg(i);
        QVERIFY(m_tree->makeFile(path, "x"));
        m_engine->deleteList.append(listedFile(path));
    }

    // Walked from the last entry: the 9th handled is entry 16, the 19th entry 6.
    QCOMPARE(removeListed(),
             QStringList({ "Removing files...", "       9/ 25 Remove old\\file16.txt",
                           "      19/ 25 Remove old\\file6.txt", "Removing folders..." }));
    // The files are gone but their folder stays, because no entry of the list names it.
    QCOMPARE(m_tree->entries(), QStringList({ "old/" }));
}

// The eight listed files are never made, yet they still count as handled. The folders' numbering
// therefore goes on from nine, and only the ninth entry handled gets a line.
void tst_installationCleanup::folderProgressCountGoesOnFromFiles()
{
    for (int i = 0; i < 8; ++i)
        m_engine->deleteList.append(listedFile(QStringLiteral("gone\\file%1.txt").arg(i)));
    m_engine->deleteList.append(listedFolder(QStringLiteral("render_apps\\old")));
    m_engine->deleteList.append(listedFolder(QStringLiteral("render_apps\\older")));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/old/a.folder")));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/older/b.folder")));

    // Eight files, then the folders from the last: the 9th handled is "older", the last entry,
    // numbered from the end of the list.
    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders...",
                                           "       1/ 10 Removed [render_apps\\older]" }));
    // Both listed folders go with their marker files, while their parent, which the list does not
    // name, stays.
    QCOMPARE(m_tree->entries(), QStringList({ "render_apps/" }));
}

// An empty list removes nothing, not even files that might look obsolete. Both headings are still
// written, and each is followed by event processing.
void tst_installationCleanup::emptyDeleteListLogsHeadingsOnly()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("sub/version.info"), "9.1"));
    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders..." }));
    QCOMPARE(m_tree->entries(), QStringList({ "sub/", "sub/version.info" }));
    const zqRunPaths runPaths = paths();
    QCOMPARE(linesFollowedByEvents(m_engine, [&] { m_engine->removeListedEntries(runPaths); }),
             QStringList({ "Removing files...", "Removing folders..." }));
}

// Any path containing _inhouse, in any case and anywhere in it, is spared: a folder name, part of
// a file name, or a whole name.
void tst_installationCleanup::inhouseEntriesStay_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("folder named _inhouse") << "plugins\\_inhouse\\tool.py";
    QTest::newRow("name in mixed case") << "bin\\win64\\My_InHouse_tool.exe";
    QTest::newRow("upper case") << "render_apps\\_INHOUSE.cfg";
}

// The listed path and its pristine copy both stay, so the rule spares the pair and not just the
// listed file.
void tst_installationCleanup::inhouseEntriesStay()
{
    QFETCH(QString, path);

    QVERIFY(m_tree->makeFile(path, "x"));
    QVERIFY(m_tree->makeFile(pristineOf(path), "x"));
    m_engine->deleteList.append(listedFile(path));
    removeListed();
    QVERIFY(m_tree->exists(path));
    QVERIFY(m_tree->exists(pristineOf(path)));
}

// A listed file that never existed writes no line and does not stop the removal of the others. The
// listed file goes with its pristine copy, while an unlisted file beside them stays.
void tst_installationCleanup::listedFileAndPristineCopyGo()
{
    const QString path = QStringLiteral("render_apps\\_config\\old.cfg");
    const QString missing = QStringLiteral("render_apps\\_config\\never_there.cfg");
    QVERIFY(m_tree->makeFile(path, "x"));
    QVERIFY(m_tree->makeFile(pristineOf(path), "x"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps\\_config\\kept.cfg"), "x"));
    m_engine->deleteList = { listedFile(path), listedFile(missing) };

    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders..." }));
    QVERIFY(!m_tree->exists(path));
    QVERIFY(!m_tree->exists(pristineOf(path)));
    QVERIFY(m_tree->exists(QStringLiteral("render_apps\\_config\\kept.cfg")));
}

// A listed folder that holds only its .folder marker and a zq_original copy is removed whole. Its
// unlisted sibling stays.
void tst_installationCleanup::listedFolderWithMarkersOnly()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/old/old.folder")));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/old/zq_original/a.cfg"), "x"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/other.cfg"), "x"));
    m_engine->deleteList = { listedFolder(QStringLiteral("render_apps\\old")) };

    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders..." }));
    QCOMPARE(m_tree->entries(), QStringList({ "render_apps/", "render_apps/other.cfg" }));
}

// Another file keeps the listed folder in place, yet the marker and the zq_original copy are still
// removed; the entries show only user.cfg left inside.
void tst_installationCleanup::listedFolderWithOtherFileStays()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/old/old.folder")));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/old/zq_original/a.cfg"), "x"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/old/user.cfg"), "x"));
    m_engine->deleteList = { listedFolder(QStringLiteral("render_apps\\old")) };

    // A folder kept by other files counts as removed: no line.
    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders..." }));
    QCOMPARE(m_tree->entries(),
             QStringList({ "render_apps/", "render_apps/old/", "render_apps/old/user.cfg" }));
}

// Runs the slots under a console application, so the tests need no display.
QTEST_GUILESS_MAIN(tst_installationCleanup)
#include "tst_installationCleanup.moc"
