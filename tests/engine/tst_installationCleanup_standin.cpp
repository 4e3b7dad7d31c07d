// The clean-up and the removal where Windows refuses, through the fault seam, where symbolic links
// inside the root lead out of it, and where files and folders are reparse points that only Windows
// makes. Links to files stay here: Wine shows them as files.
#include "engine/copyPhase.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "support/agedFile.h"
#include "support/engineLog.h"
#include "support/linksOutOfRoot.h"
#include "support/listedEntries.h"

#include <QtTest>

#include <memory>

// Each test gets a fresh RootWithOutside in init, a tree that holds the installation plus a folder
// beside it. Each test's fault-seam entries are cleared in cleanup, so a refused call or a reparse
// tag set by one test never reaches the next.
class tst_installationCleanup_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listedFileThatCannotBeDeleted();
    void listedFolderThatCannotBeRemoved();
    void linksLeadingOutOfTheRoot_data();
    void linksLeadingOutOfTheRoot();
    void reparsePointsOfWindowsOwnAreCleaned();

private:
    zqRunPaths paths() const;
    QStringList removeListed();
    bool makeOutsideFile(const QString &relative, qint64 ageDays);

    std::unique_ptr<RootWithOutside> m_root;
};

void tst_installationCleanup_standin::init()
{
    // QVERIFY in init fails the current test at once, so no test body runs against a root that
    // could not be made.
    m_root = std::make_unique<RootWithOutside>();
    QVERIFY(m_root->isValid());
}

void tst_installationCleanup_standin::cleanup()
{
    // The seam is cleared before the root is released, so the refusals and tags of this test are
    // gone before anything else touches the tree.
    zqFaults::clear();
    m_root.reset();
}

zqRunPaths tst_installationCleanup_standin::paths() const
{
    zqRunPaths runPaths;
    // The root carries a trailing backslash; the expected log texts append relative names straight
    // to paths().root, as in paths().root + "sub\\locked.txt", so they rely on this separator.
    runPaths.root = m_root->tree.root() + QLatin1Char('\\');
    return runPaths;
}

QStringList tst_installationCleanup_standin::removeListed()
{
    QStringList log;
    const zqRunPaths runPaths = paths();
    // The step's log lines are gathered into log and handed back for an exact comparison.
    loggedStep(
            &m_root->engine, [&] { m_root->engine.removeListedEntries(runPaths); }, &log);
    return log;
}

bool tst_installationCleanup_standin::makeOutsideFile(const QString &relative, qint64 ageDays)
{
    // Each outside file holds "outside" and is dated ageDays back, which lets the checks tell an
    // untouched file from a rewritten one.
    return makeAgedFile(m_root->outside, relative, ageDays, "outside");
}

void tst_installationCleanup_standin::listedFileThatCannotBeDeleted()
{
    const QString locked = QStringLiteral("sub\\locked.txt");
    QVERIFY(m_root->tree.makeFile(locked, "x"));
    // The pristine copy of the locked file lies in "zq_original"; it is expected to go although
    // its file stays.
    QVERIFY(m_root->tree.makeFile(pristineCopyPath(locked, QStringLiteral("zq_original")), "x"));
    QVERIFY(m_root->tree.makeFile(QStringLiteral("sub\\before.txt"), "x"));
    QVERIFY(m_root->tree.makeFile(QStringLiteral("old\\old.folder")));
    m_root->engine.deleteList = { listedFolder(QStringLiteral("old")),
                                  listedFile(QStringLiteral("sub\\before.txt")),
                                  listedFile(locked) };
    // Only DeleteFileW on "sub\\locked.txt" is refused, with ERROR_ACCESS_DENIED; the other
    // deletes go through as usual.
    zqFaults::failCall("DeleteFileW", u"sub\\locked.txt", ERROR_ACCESS_DENIED);

    // The expected text takes the error's wording from errorTextW, not from a fixed string, so it
    // follows what the engine reports for the same code.
    const QString windowsText = errorTextW(ERROR_ACCESS_DENIED).toQString();
    // The refusal gives one message between the two phase lines and ends in "Installation
    // continues"; the folder and the other file produce no line.
    QCOMPARE(removeListed(), QStringList({ "Removing files...",
                                           "Unable to delete file\n '" + paths().root +
                                                   "sub\\locked.txt' !\nUnable to delete file; " +
                                                   windowsText + ". \n Installation continues...!",
                                           "Removing folders..." }));
    // The run goes on: the pristine copy, the next file and the folder go.
    QVERIFY(m_root->tree.exists(locked));
    QVERIFY(!m_root->tree.exists(pristineCopyPath(locked, QStringLiteral("zq_original"))));
    QVERIFY(!m_root->tree.exists(QStringLiteral("sub\\before.txt")));
    QVERIFY(!m_root->tree.exists(QStringLiteral("old")));
}

void tst_installationCleanup_standin::listedFolderThatCannotBeRemoved()
{
    // A pristine copy that refuses deletion keeps its folder, and so the listed folder.
    QVERIFY(m_root->tree.makeFile(QStringLiteral("render_apps\\stuck\\stuck.folder")));
    QVERIFY(m_root->tree.makeFile(QStringLiteral("render_apps\\stuck\\zq_original\\held.cfg")));
    QVERIFY(m_root->tree.makeFile(QStringLiteral("render_apps\\gone\\gone.folder")));
    m_root->engine.deleteList = { listedFolder(QStringLiteral("render_apps\\stuck")),
                                  listedFolder(QStringLiteral("render_apps\\gone")) };
    // The fault matches "held.cfg", the file's name, so the delete of the pristine copy inside
    // "zq_original" is the one refused, with a sharing violation.
    zqFaults::failCall("DeleteFileW", u"held.cfg", ERROR_SHARING_VIOLATION);

    // Only the stuck folder is reported, with its count "2/  2"; "gone" is removed without a line.
    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders...",
                                           "       2/  2 NOT removed [render_apps\\stuck]" }));
    // What remains is exactly the chain down to the held file; "stuck.folder" and all of "gone"
    // are gone, and "render_apps" stays because it still holds them.
    QCOMPARE(m_root->tree.entries(),
             QStringList({ "render_apps/", "render_apps/stuck/", "render_apps/stuck/zq_original/",
                           "render_apps/stuck/zq_original/held.cfg" }));
}

void tst_installationCleanup_standin::linksLeadingOutOfTheRoot_data()
{
    QTest::addColumn<bool>("clearLogFiles");

    // Both rows run the same tree, once with every log cleared and once with only old ones.
    QTest::newRow("clear all logs") << true;
    QTest::newRow("clear old logs") << false;
}

void tst_installationCleanup_standin::linksLeadingOutOfTheRoot()
{
    QFETCH(bool, clearLogFiles);

    // Every outside file is 100 days old, so age does not spare them in the "clear old logs" row;
    // only their lying outside the root does.
    const qint64 old = 100;
    QVERIFY(makeOutsideFile(QStringLiteral("files/render.log"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("files/crash.dmp"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("logs/render.log"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("logs/crash.dmp"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("folder/a.folder"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("folder/zq_original/a.cfg"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("listed/listed.txt"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("bin/zqClient.exe.upd0101_0000000"), old));
    QVERIFY(makeOutsideFile(QStringLiteral("escape.txt"), old));

    // Each makeLink puts a link at the first path inside the root that leads to the second path in
    // the outside folder.
    QVERIFY(m_root->makeLink(QStringLiteral("sub/log/linked.log"),
                             QStringLiteral("files/render.log")));
    QVERIFY(m_root->makeLink(QStringLiteral("sub/log/linked.dmp"),
                             QStringLiteral("files/crash.dmp")));
    QVERIFY(m_root->makeLink(QStringLiteral("sub/log/logs"), QStringLiteral("logs")));
    QVERIFY(m_root->makeLink(QStringLiteral("sub_artists/log"), QStringLiteral("logs")));
    QVERIFY(m_root->makeLink(QStringLiteral("update_backup"), QStringLiteral("folder")));
    QVERIFY(m_root->makeLink(QStringLiteral("sub_user/folder"), QStringLiteral("folder")));
    QVERIFY(m_root->makeLink(QStringLiteral("plugins/_zq_original/folder"),
                             QStringLiteral("folder")));
    QVERIFY(m_root->makeLink(QStringLiteral("bin/win64"), QStringLiteral("bin")));
    QVERIFY(m_root->makeLink(QStringLiteral("linked"), QStringLiteral("listed")));
    QVERIFY(m_root->makeLink(QStringLiteral("sub/direct.txt"), QStringLiteral("files/render.log")));
    QVERIFY(m_root->makeLink(QStringLiteral("linkedFolder"), QStringLiteral("folder")));
    QVERIFY(m_root->makeLink(QStringLiteral("render_apps/_setenv/lx"), QStringLiteral("folder")));
    QVERIFY(m_root->makeLink(QStringLiteral("render_apps/_setenv/win/deprecated"),
                             QStringLiteral("folder")));
    // The last listed entry climbs out of the root by name, "..\\<outside>\\escape.txt", with no
    // link on its way.
    const QString outsideName = QFileInfo(hostPath(m_root->outside.root())).fileName();
    m_root->engine.deleteList = { listedFolder(QStringLiteral("linkedFolder")),
                                  listedFile(QStringLiteral("linked\\listed.txt")),
                                  listedFile(QStringLiteral("sub\\direct.txt")),
                                  listedFile("..\\" + outsideName + "\\escape.txt") };
    m_root->engine.clearLogFiles = clearLogFiles;
    // The outside listing taken here is compared after both steps, so any file removed or added
    // there fails the test.
    const QStringList outsideBefore = m_root->outside.entries();

    QStringList log;
    const zqRunPaths runPaths = paths();
    // The clean-up's own log is gathered but not checked; the removal of listed entries that
    // follows is compared line by line.
    loggedStep(
            &m_root->engine, [&] { m_root->engine.cleanUpInstallation(runPaths); }, &log);
    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders...",
                                           "       4/  4 NOT removed [linkedFolder]" }));

    // Both steps leave the outside folder as it was, and render.log, reached by two links, still
    // holds "outside".
    QCOMPARE(m_root->outside.entries(), outsideBefore);
    QCOMPARE(m_root->outside.contents(QStringLiteral("files/render.log")), QByteArray("outside"));
    // Each of these links is still a link after both steps; links left off this list may go or
    // stay.
    for (const char *link :
         { "sub/log/logs", "sub_artists/log", "update_backup", "sub_user/folder", "bin/win64",
           "linked", "sub/direct.txt", "linkedFolder", "render_apps/_setenv/lx" })
        QVERIFY2(m_root->isLink(QString::fromLatin1(link)), link);
    // The dump files are deleted one by one, and a link among them is left as it is.
    if (!clearLogFiles)
        QVERIFY(m_root->isLink(QStringLiteral("sub/log/linked.dmp")));
}

// A deduplicated dump file and a folder of cloud files are the installation's own, not links.
void tst_installationCleanup_standin::reparsePointsOfWindowsOwnAreCleaned()
{
    QVERIFY(m_root->tree.makeFile(QStringLiteral("sub\\log\\crash.dmp"), "dump"));
    QVERIFY(m_root->tree.makeFile(QStringLiteral("plugins\\_zq_original\\cloud\\a.cfg"), "cfg"));
    // The seam makes the dump file show the DEDUP tag and the cloud folder the CLOUD tag; on disk
    // both are ordinary.
    zqFaults::presentAsReparsePoint(u"sub\\log\\crash.dmp", IO_REPARSE_TAG_DEDUP);
    zqFaults::presentAsReparsePoint(u"plugins\\_zq_original\\cloud", IO_REPARSE_TAG_CLOUD);
    // With clearLogFiles false, the dump is cleared on the same path as in the "clear old logs"
    // row above.
    m_root->engine.clearLogFiles = false;

    QStringList log;
    const zqRunPaths runPaths = paths();
    loggedStep(
            &m_root->engine, [&] { m_root->engine.cleanUpInstallation(runPaths); }, &log);
    // Both tagged entries are removed like any other entry of the installation.
    QVERIFY(!m_root->tree.exists(QStringLiteral("sub\\log\\crash.dmp")));
    QVERIFY(!m_root->tree.exists(QStringLiteral("plugins\\_zq_original\\cloud")));
}

// The test runs without a GUI, on a core application only.
QTEST_GUILESS_MAIN(tst_installationCleanup_standin)
#include "tst_installationCleanup_standin.moc"
