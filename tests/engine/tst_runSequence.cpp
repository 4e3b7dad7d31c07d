// The order of the run's steps and its renaming passes, seen through the log.
#include "engine/zqSetupConsole.h"
#include "support/engineLog.h"
#include "support/fileTree.h"

#include <QtTest>

class tst_runSequence : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void progressLinesOfTheRenamingPasses();
    void onlyProgramPathsAreRenamed();
    void freshInstallSendsNoCommand();
    void runStartsWithoutEarlierReportTexts();

private:
    QStringList runLogged();

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

namespace {

QList<zqFileEntry> fileEntries(const QString &prefix, int count)
{
    QList<zqFileEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({ prefix + QString::number(i) + QStringLiteral(".txt"), false, 0 });
    return entries;
}

QStringList linesStartingWith(const QStringList &log, const QString &start)
{
    QStringList lines;
    for (const QString &line : log) {
        if (line.startsWith(start))
            lines.append(line);
    }
    return lines;
}

} // namespace

void tst_runSequence::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
    m_engine->root = m_tree->root() + QLatin1Char('\\');
    m_engine->packageFolder = m_tree->path("package") + QLatin1Char('\\');
}

void tst_runSequence::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

QStringList tst_runSequence::runLogged()
{
    QStringList log;
    loggedStep(m_engine, [this] { return m_engine->run(); }, &log);
    return log;
}

void tst_runSequence::progressLinesOfTheRenamingPasses()
{
    m_engine->deleteList = fileEntries(QStringLiteral("old\\d"), 30);
    m_engine->copyList = fileEntries(QStringLiteral("data\\c"), 80);
    const QStringList progress =
            linesStartingWith(runLogged(), QStringLiteral("Renaming Executables"));
    QCOMPARE(progress,
             QStringList({ "Renaming Executables", "Renaming Executables (0/110)",
                           "Renaming Executables (24/110)", "Renaming Executables (49/110)",
                           "Renaming Executables (99/110)" }));
}

// Simulate mode names every rename it would make in the log.
void tst_runSequence::onlyProgramPathsAreRenamed()
{
    const QStringList present = { "bin\\win64\\zqClient.exe", "bin\\win64\\zqSharedUI.dll",
                                  "bin\\win64\\script.py",     "bin\\win64\\tool.pyd",
                                  "plugins\\image\\a.dll",     "plugins64\\image\\b.dll",
                                  "Bin\\x.exe",                "bin\\lx64\\zqControl" };
    for (const QString &file : present)
        QVERIFY(m_tree->makeFile(file, "program"));
    for (const QString &file : present)
        m_engine->copyList.append({ file, false, 0 });
    m_engine->copyList.append({ QStringLiteral("bin\\win"), true, 0 });
    m_engine->simulate = true;

    QStringList renamed;
    for (const QString &line : linesStartingWith(runLogged(), "   renameSingleExeFile  ")) {
        const QString path = line.mid(24).section(QStringLiteral(" => "), 0, 0);
        renamed.append(path.mid(fullPathName(m_engine->root).size()));
    }
    // The write-access test's own files are renamed first.
    renamed.removeAll(QStringLiteral("bin\\win64\\setupRenameTest.exe"));
    renamed.removeAll(QStringLiteral("bin\\lx64\\setupRenameTest"));
    // Nothing moves in simulate mode, so the second pass over the copy list names them again.
    const QStringList programs = { "bin\\win64\\zqClient.exe", "plugins64\\image\\b.dll",
                                   "bin\\lx64\\zqControl" };
    QCOMPARE(renamed, programs + programs);
}

void tst_runSequence::freshInstallSendsNoCommand()
{
    QVERIFY(m_tree->makeFolder("autoload"));
    const QStringList log = runLogged();
    QVERIFY(!log.contains(QStringLiteral(
            "Informing ZQ to shutdown service zqClients and zqControl if they are not cached "
            "locally")));
    QVERIFY(!QFileInfo::exists(hostPath(m_tree->path("autoload\\setup_CloseApps.cmd"))));
    QCOMPARE(m_engine->clientRestartInfoPath,
             fullPathName(m_engine->root) + QStringLiteral("autoload\\setup_clientRestart.info"));
}

void tst_runSequence::runStartsWithoutEarlierReportTexts()
{
    m_engine->removedHtml = QStringLiteral("<li>moved by an earlier run</li>");
    m_engine->notUpdatedHtml = QStringLiteral("<li>kept by an earlier run</li>");
    m_engine->reportFilePath = QStringLiteral("earlier.htm");
    runLogged();
    QVERIFY(m_engine->removedHtml.isEmpty());
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
    QVERIFY(m_engine->reportFilePath.isEmpty());
}

QTEST_GUILESS_MAIN(tst_runSequence)
#include "tst_runSequence.moc"
