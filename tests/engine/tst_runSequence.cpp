// The order of the run's steps and its renaming passes, seen through the log, and the files that
// the renaming leaves to the copy, in a root on the share.
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "platform/win32.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"
#include "support/testShare.h"

#include <QtTest>

#include <algorithm>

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
    void runLogsTheListItRead();
    void administratorsFilesKeepTheirNames();
    void heldProtectedFileEndsTheRunAsAnyHeldFile();
    void reinstallLeavesTheAdministratorsFilesInTheProgramFolders();

private:
    QStringList runLogged();
    // A root on the share with the program folders that the write-access test works in and an
    // installed program.
    static bool makeProgramRoot(const FileTree &root);
    // The program root with the files an administrator keeps in bin\win64: an edited in-house
    // configuration with its pristine copy, and an in-house tool.
    static bool makeAdministratorsRoot(const FileTree &root);
    // The run, with no pause after the removal: nothing here waits for it.
    bool runUnpaused();
    // The package read into the engine, for an update of root.
    bool readPackage(const FileTree &root, const zqTestFixtures::PackageBuilder &package);

    TestShare m_share;

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

namespace {

// Files that an administrator edits or keeps in the program folders, each with its pristine
// copy where it has one, and an ordinary program beside them.
const char *const programFile = "bin/win64/zqClient.exe";
const char *const dailyScript = "bin/dailyexecute/g.bat";
const char *const dailyScriptTwin = "bin/dailyexecute/zq_original/g.bat";
const char *const inhouseConfig = "bin/win64/site_inhouse.cfg";
const char *const inhouseConfigTwin = "bin/win64/zq_original/site_inhouse.cfg";
const char *const inhouseTool = "bin/win64/old_inhouse.exe";
const char *const inhouseLibrary = "bin/win64/site_inhouse.dll";
const char *const staleProgram = "bin/win64/stale.exe";

// The names in the tree's folder that a rename made, but the write-access test's.
QStringList renamedNames(const FileTree &tree)
{
    QStringList names = tree.entries().filter(QStringLiteral(".upd"));
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &name) {
                                   return name.contains(QLatin1String("setupRenameTest"));
                               }),
                names.end());
    return names;
}

// No pause after the removal: nothing here waits for it.
struct NoEnginePauses
{
    NoEnginePauses()
        : previous(zqEnginePauses::setPause([](int) {}))
    {}
    ~NoEnginePauses() { zqEnginePauses::setPause(previous); }
    zqEnginePauses::PauseFunction previous;
};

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

bool tst_runSequence::makeProgramRoot(const FileTree &root)
{
    return root.isValid() && root.makeFolder("bin/lx64") && root.makeFile(programFile, "client v1");
}

bool tst_runSequence::makeAdministratorsRoot(const FileTree &root)
{
    return makeProgramRoot(root) && root.makeFile(inhouseConfig, "edited site") &&
           root.makeFile(inhouseConfigTwin, "site v1") && root.makeFile(inhouseTool, "our tool");
}

bool tst_runSequence::runUnpaused()
{
    const NoEnginePauses noPauses;
    QStringList log;
    return loggedStep(
            m_engine, [this] { return m_engine->run(); }, &log);
}

bool tst_runSequence::readPackage(const FileTree &root,
                                  const zqTestFixtures::PackageBuilder &package)
{
    m_engine->root = root.root() + QLatin1Char('\\');
    m_engine->packageFolder = package.folder();
    return package.write() && m_engine->readPackageList("zqSetup.exe");
}

QStringList tst_runSequence::runLogged()
{
    QStringList log;
    loggedStep(
            m_engine, [this] { return m_engine->run(); }, &log);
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
    const QStringList present = { "bin\\win64\\zqClient.exe",
                                  "bin\\win64\\zqSharedUI.dll",
                                  "bin\\win64\\script.py",
                                  "bin\\win64\\tool.pyd",
                                  "plugins\\image\\a.dll",
                                  "plugins64\\image\\b.dll",
                                  "Bin\\x.exe",
                                  "bin\\lx64\\zqControl" };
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

void tst_runSequence::runLogsTheListItRead()
{
    const QStringList log = runLogged();
    QCOMPARE(log.value(0), QStringLiteral("Package list: ") + m_engine->packageFolder +
                                   QStringLiteral("zqs.dat"));
}

// Renamed away first, a customised file or an in-house one would look absent to the copy phase,
// which would put the package's version in its place, and to the removal. Left where they are,
// they are judged as everywhere else: kept, and named as not updated.
void tst_runSequence::administratorsFilesKeepTheirNames()
{
    QVERIFY2(m_share.isReachable(), TestShare::unreachableText());
    FileTree root(TestShare::name());
    QVERIFY(makeAdministratorsRoot(root));
    QVERIFY(root.makeFile(dailyScript, "edited g"));
    QVERIFY(root.makeFile(dailyScriptTwin, "g v1"));
    zqTestFixtures::PackageBuilder package(m_tree->path("package"));
    package.line("Update=0")
            .copy(programFile, "client v2")
            .copy(dailyScript, "g v2")
            .copy(inhouseConfig, "site v2")
            .remove(inhouseTool);
    QVERIFY(readPackage(root, package));

    QVERIFY2(runUnpaused(), qPrintable(m_engine->errorText));

    QCOMPARE(root.contents(dailyScript), QByteArray("edited g"));
    QCOMPARE(root.contents(dailyScriptTwin), QByteArray("g v2"));
    QCOMPARE(root.contents(inhouseConfig), QByteArray("edited site"));
    QCOMPARE(root.contents(inhouseConfigTwin), QByteArray("site v2"));
    QCOMPARE(root.contents(inhouseTool), QByteArray("our tool"));
    QCOMPARE(root.contents(programFile), QByteArray("client v2"));
    QCOMPARE(renamedNames(root).size(), 1);
    QVERIFY(renamedNames(root).constFirst().startsWith(QStringLiteral("bin/win64/zqClient.exe")));
    QCOMPARE(m_engine->notUpdatedHtml,
             QStringLiteral("    <li> Not updated: bin\\dailyexecute\\g.bat </li> \n"
                            "    <li> Not updated: bin\\win64\\site_inhouse.cfg      (IMPORTANT "
                            "NOTE: This is an 'inhouse' file. You have probably modified it on "
                            "purpose) </li>\n"));
}

// Left in place, a protected file that is held open cannot be replaced: an unchanged one fails its
// copy as any held file does, and the programs renamed so far take their names back.
void tst_runSequence::heldProtectedFileEndsTheRunAsAnyHeldFile()
{
    QVERIFY2(m_share.isReachable(), TestShare::unreachableText());
    FileTree root(TestShare::name());
    QVERIFY(makeProgramRoot(root));
    QVERIFY(root.makeFile(dailyScript, "g v1"));
    QVERIFY(root.makeFile(dailyScriptTwin, "g v1"));
    zqTestFixtures::PackageBuilder package(m_tree->path("package"));
    package.line("Update=0").copy(programFile, "client v2").copy(dailyScript, "g v2");
    QVERIFY(readPackage(root, package));
    const QString script = root.path(dailyScript);
    const HANDLE holder = CreateFileW(reinterpret_cast<const WCHAR *>(script.utf16()), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);

    const bool passed = runUnpaused();
    CloseHandle(holder);

    QVERIFY(!passed);
    const QString target =
            fullPathName(m_engine->root) + QStringLiteral("bin\\dailyexecute\\g.bat");
    QVERIFY2(m_engine->errorText.startsWith(QStringLiteral("Unable to copy file\n '")),
             qPrintable(m_engine->errorText));
    QVERIFY2(m_engine->errorText.contains(QStringLiteral("' =>\n '") + target + "' !\n"),
             qPrintable(m_engine->errorText));
    QCOMPARE(root.contents(dailyScript), QByteArray("g v1"));
    QCOMPARE(root.contents(programFile), QByteArray("client v1"));
    QCOMPARE(renamedNames(root), QStringList());
}

// A re-install renames every file of the program folders away, listed or not; the administrator's
// files among them would come back as the package's version or, unlisted, be deleted with the old
// renamed files hours later.
void tst_runSequence::reinstallLeavesTheAdministratorsFilesInTheProgramFolders()
{
    QVERIFY2(m_share.isReachable(), TestShare::unreachableText());
    FileTree root(TestShare::name());
    QVERIFY(makeAdministratorsRoot(root));
    QVERIFY(root.makeFile(inhouseLibrary, "our library"));
    QVERIFY(root.makeFile(staleProgram, "stale"));
    zqTestFixtures::PackageBuilder package(m_tree->path("package"));
    package.line("Update=1").copy(programFile, "client v2").copy(inhouseConfig, "site v2");
    QVERIFY(readPackage(root, package));
    m_engine->reinstallMode = true;

    QVERIFY2(runUnpaused(), qPrintable(m_engine->errorText));

    QCOMPARE(root.contents(inhouseConfig), QByteArray("edited site"));
    QCOMPARE(root.contents(inhouseTool), QByteArray("our tool"));
    QCOMPARE(root.contents(inhouseLibrary), QByteArray("our library"));
    QCOMPARE(root.contents(programFile), QByteArray("client v2"));
    QVERIFY(!root.exists(staleProgram));
    QStringList renamed = renamedNames(root);
    renamed.replaceInStrings(QRegularExpression(QStringLiteral("\\.upd.*$")), QString());
    renamed.sort();
    QCOMPARE(renamed, QStringList({ staleProgram, programFile }));
    QVERIFY2(m_engine->notUpdatedHtml.contains(
                     QStringLiteral("Not updated: bin\\win64\\site_inhouse.cfg")),
             qPrintable(m_engine->notUpdatedHtml));
}

QTEST_GUILESS_MAIN(tst_runSequence)
#include "tst_runSequence.moc"
