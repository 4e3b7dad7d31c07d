// The clean-up and the removal where Windows refuses, through the fault seam, and where symbolic
// links inside the root lead out of it. Links stay here: Wine cannot make them.
#include "engine/copyPhase.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "support/engineLog.h"
#include "support/fileTree.h"

#include <QtTest>

namespace {

zqFileEntry listedEntry(const QString &path, bool isFolder)
{
    zqFileEntry entry;
    entry.path = path;
    entry.isFolder = isFolder;
    return entry;
}

} // namespace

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

private:
    zqRunPaths paths() const;
    QStringList removeListed();
    bool makeOutsideFile(const QString &relative, qint64 ageDays);
    bool makeLink(const QString &relative, const QString &outsideRelative);
    bool isLink(const QString &relative) const;

    FileTree *m_tree = nullptr;
    FileTree *m_outside = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_installationCleanup_standin::init()
{
    m_tree = new FileTree;
    m_outside = new FileTree;
    QVERIFY(m_tree->isValid() && m_outside->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_installationCleanup_standin::cleanup()
{
    zqFaults::clear();
    delete m_engine;
    m_engine = nullptr;
    delete m_outside;
    m_outside = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

zqRunPaths tst_installationCleanup_standin::paths() const
{
    zqRunPaths runPaths;
    runPaths.root = m_tree->root() + QLatin1Char('\\');
    return runPaths;
}

QStringList tst_installationCleanup_standin::removeListed()
{
    QStringList log;
    const zqRunPaths runPaths = paths();
    loggedStep(
            m_engine, [&] { m_engine->removeListedEntries(runPaths); }, &log);
    return log;
}

bool tst_installationCleanup_standin::makeOutsideFile(const QString &relative, qint64 ageDays)
{
    if (!m_outside->makeFile(relative, "outside"))
        return false;
    CTimeValue time(true);
    time.seconds -= ageDays * 24 * 60 * 60;
    return setFileTimes(m_outside->path(relative), &time);
}

bool tst_installationCleanup_standin::makeLink(const QString &relative,
                                               const QString &outsideRelative)
{
    const QString link = hostPath(m_tree->path(relative));
    return QDir().mkpath(QFileInfo(link).absolutePath()) &&
           QFile::link(hostPath(m_outside->path(outsideRelative)), link);
}

bool tst_installationCleanup_standin::isLink(const QString &relative) const
{
    return QFileInfo(hostPath(m_tree->path(relative))).isSymLink();
}

void tst_installationCleanup_standin::listedFileThatCannotBeDeleted()
{
    const QString locked = QStringLiteral("sub\\locked.txt");
    QVERIFY(m_tree->makeFile(locked, "x"));
    QVERIFY(m_tree->makeFile(pristineCopyPath(locked, QStringLiteral("zq_original")), "x"));
    QVERIFY(m_tree->makeFile(QStringLiteral("sub\\before.txt"), "x"));
    QVERIFY(m_tree->makeFile(QStringLiteral("old\\old.folder")));
    m_engine->deleteList = { listedEntry(QStringLiteral("old"), true),
                             listedEntry(QStringLiteral("sub\\before.txt"), false),
                             listedEntry(locked, false) };
    zqFaults::failCall("DeleteFileW", u"sub\\locked.txt", ERROR_ACCESS_DENIED);

    const QString windowsText = errorTextW(ERROR_ACCESS_DENIED).toQString();
    QCOMPARE(removeListed(), QStringList({ "Removing files...",
                                           "Unable to delete file\n '" + paths().root +
                                                   "sub\\locked.txt' !\nUnable to delete file; " +
                                                   windowsText + ". \n Installation continues...!",
                                           "Removing folders..." }));
    // The run goes on: the pristine copy, the next file and the folder go.
    QVERIFY(m_tree->exists(locked));
    QVERIFY(!m_tree->exists(pristineCopyPath(locked, QStringLiteral("zq_original"))));
    QVERIFY(!m_tree->exists(QStringLiteral("sub\\before.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("old")));
}

void tst_installationCleanup_standin::listedFolderThatCannotBeRemoved()
{
    // A pristine copy that refuses deletion keeps its folder, and so the listed folder.
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps\\stuck\\stuck.folder")));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps\\stuck\\zq_original\\held.cfg")));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps\\gone\\gone.folder")));
    m_engine->deleteList = { listedEntry(QStringLiteral("render_apps\\stuck"), true),
                             listedEntry(QStringLiteral("render_apps\\gone"), true) };
    zqFaults::failCall("DeleteFileW", u"held.cfg", ERROR_SHARING_VIOLATION);

    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders...",
                                           "       2/  2 NOT removed [render_apps\\stuck]" }));
    QCOMPARE(m_tree->entries(),
             QStringList({ "render_apps/", "render_apps/stuck/", "render_apps/stuck/zq_original/",
                           "render_apps/stuck/zq_original/held.cfg" }));
}

void tst_installationCleanup_standin::linksLeadingOutOfTheRoot_data()
{
    QTest::addColumn<bool>("clearLogFiles");

    QTest::newRow("clear all logs") << true;
    QTest::newRow("clear old logs") << false;
}

void tst_installationCleanup_standin::linksLeadingOutOfTheRoot()
{
    QFETCH(bool, clearLogFiles);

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

    QVERIFY(makeLink(QStringLiteral("sub/log/linked.log"), QStringLiteral("files/render.log")));
    QVERIFY(makeLink(QStringLiteral("sub/log/linked.dmp"), QStringLiteral("files/crash.dmp")));
    QVERIFY(makeLink(QStringLiteral("sub/log/logs"), QStringLiteral("logs")));
    QVERIFY(makeLink(QStringLiteral("sub_artists/log"), QStringLiteral("logs")));
    QVERIFY(makeLink(QStringLiteral("update_backup"), QStringLiteral("folder")));
    QVERIFY(makeLink(QStringLiteral("sub_user/folder"), QStringLiteral("folder")));
    QVERIFY(makeLink(QStringLiteral("plugins/_zq_original/folder"), QStringLiteral("folder")));
    QVERIFY(makeLink(QStringLiteral("bin/win64"), QStringLiteral("bin")));
    QVERIFY(makeLink(QStringLiteral("linked"), QStringLiteral("listed")));
    QVERIFY(makeLink(QStringLiteral("sub/direct.txt"), QStringLiteral("files/render.log")));
    QVERIFY(makeLink(QStringLiteral("linkedFolder"), QStringLiteral("folder")));
    const QString outsideName = QFileInfo(hostPath(m_outside->root())).fileName();
    m_engine->deleteList = { listedEntry(QStringLiteral("linkedFolder"), true),
                             listedEntry(QStringLiteral("linked\\listed.txt"), false),
                             listedEntry(QStringLiteral("sub\\direct.txt"), false),
                             listedEntry("..\\" + outsideName + "\\escape.txt", false) };
    m_engine->clearLogFiles = clearLogFiles;
    const QStringList outsideBefore = m_outside->entries();

    QStringList log;
    const zqRunPaths runPaths = paths();
    loggedStep(
            m_engine, [&] { m_engine->cleanUpInstallation(runPaths); }, &log);
    QCOMPARE(removeListed(), QStringList({ "Removing files...", "Removing folders...",
                                           "       4/  4 NOT removed [linkedFolder]" }));

    QCOMPARE(m_outside->entries(), outsideBefore);
    QCOMPARE(m_outside->contents(QStringLiteral("files/render.log")), QByteArray("outside"));
    for (const char *link : { "sub/log/logs", "sub_artists/log", "update_backup", "sub_user/folder",
                              "bin/win64", "linked", "sub/direct.txt", "linkedFolder" })
        QVERIFY2(isLink(QString::fromLatin1(link)), link);
    // The dump files are deleted one by one, and a link among them is left as it is.
    if (!clearLogFiles)
        QVERIFY(isLink(QStringLiteral("sub/log/linked.dmp")));
}

QTEST_GUILESS_MAIN(tst_installationCleanup_standin)
#include "tst_installationCleanup_standin.moc"
