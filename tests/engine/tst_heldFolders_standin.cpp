// Folders replaced by links while a run works in them. Each phase holds the folders it works in, so
// that the stand-in, as Windows, refuses to rename or remove them meanwhile; a host program that
// swaps one behind the stand-in's back is found out, and the run fails instead of reporting
// success. Links and the fault seam's pauses are the stand-in's alone.
#include "engine/enginePauses.h"
#include "engine/rootBoundary.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/folderHold.h"
#include "support/agedFile.h"
#include "support/downloadMark.h"
#include "support/engineLog.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

#include <functional>

namespace {

// Both sides whole, contents included.
QStringList snapshot(const FileTree &tree)
{
    QStringList state;
    for (const QString &entry : tree.entries())
        state << entry + QLatin1Char('=') + QString::fromLatin1(tree.contents(entry));
    return state;
}

const char *const programs[] = { "zqA.exe", "zqB.exe", "zqC.exe" };
const char *const copiedFiles[] = { "f1.txt", "f2.txt", "f3.txt", "f4.txt" };
const char *const backups[] = { "a.txt", "b.txt", "c.txt" };
const char *const unlistedInBundle[] = { "old1", "old2", "old3" };
const char *const markedNotes[] = { "m1.txt", "m2.txt", "m3.txt" };
const char *const oldRenamed[] = { "a.exe.upd01", "b.exe.upd01", "c.exe.upd01" };
const char *const unlistedConfigs[] = { "a.cfg", "b.cfg", "c.cfg" };
const char *const unlistedPrograms[] = { "old1.exe", "old2.exe", "old3.exe" };
const char *const unlistedPlugins[] = { "old1.dll", "old2.dll", "old3.dll" };
const QString bundle = QStringLiteral("bin/mac64/zqClient.app/Contents/");

// A root with a part for every phase, a package that brings programs and files, and beside the
// root a folder of the same names for each folder that a row swaps; the run a re-install when
// reinstall.
void setScene(RootWithOutside &root, FileTree &package, bool reinstall)
{
    QVERIFY(root.isValid() && package.isValid());
    root.engine.reinstallMode = reinstall;
    for (const char *name : programs) {
        QVERIFY(root.tree.makeFile(QStringLiteral("bin/win64/") + name, "old program"));
        QVERIFY(package.makeFile(QStringLiteral("files/bin/win64/") + name, "new program"));
        QVERIFY(root.outside.makeFile(QStringLiteral("win64/") + name, "outside"));
        root.engine.copyList.append({ QStringLiteral("bin\\win64\\") + name, false, 0 });
    }
    for (const char *name : markedNotes) {
        const QString path = QStringLiteral("win64/") + name;
        QVERIFY(root.tree.makeFile(QStringLiteral("bin/") + path, "note"));
        QVERIFY(markAsDownloaded(root.tree.path(QStringLiteral("bin/") + path)));
        QVERIFY(root.outside.makeFile(path, "outside"));
        QVERIFY(markAsDownloaded(root.outside.path(path)));
    }
    QVERIFY(root.tree.makeFolder("bin/lx64"));
    for (const char *name : oldRenamed) {
        QVERIFY(makeAgedFile(root.tree, QStringLiteral("bin/lx64/plugins/") + name, 2, "old"));
        QVERIFY(makeAgedFile(root.outside, QStringLiteral("plugins/") + name, 2, "outside"));
    }
    for (const char *name : backups) {
        QVERIFY(root.tree.makeFile(QStringLiteral("update_backup/sub/") + name, "backup"));
        QVERIFY(root.outside.makeFile(QStringLiteral("sub/") + name, "outside"));
    }
    QVERIFY(root.tree.makeFile(bundle + "Info.plist", "plist"));
    QVERIFY(root.tree.makeFile(bundle + "MacOS/zqClient", "client"));
    root.engine.macFileList = { (bundle + "Info.plist").toUtf8(),
                                (bundle + "MacOS/zqClient").toUtf8() };
    for (const char *name : unlistedInBundle) {
        QVERIFY(root.tree.makeFile(bundle + "MacOS/" + name, "unlisted"));
        QVERIFY(root.outside.makeFile(QStringLiteral("MacOS/") + name, "outside"));
    }
    // A re-install moves the unlisted configuration aside and renames every program of a folder.
    for (const char *name : unlistedConfigs) {
        QVERIFY(root.tree.makeFile(QStringLiteral("render_apps/_config/") + name, "config"));
        QVERIFY(root.outside.makeFile(QStringLiteral("_config/") + name, "outside"));
    }
    for (const char *name : unlistedPrograms) {
        QVERIFY(root.tree.makeFile(QStringLiteral("bin/win/") + name, "old program"));
        QVERIFY(root.outside.makeFile(QStringLiteral("win/") + name, "outside"));
    }
    for (const char *name : unlistedPlugins) {
        QVERIFY(root.tree.makeFile(QStringLiteral("plugins/image/") + name, "old plug-in"));
        QVERIFY(root.outside.makeFile(QStringLiteral("image/") + name, "outside"));
    }
    // Files of the root's own: one that the copy writes, one whose download mark goes.
    QVERIFY(package.makeFile(QStringLiteral("files/rootfile.txt"), "package"));
    root.engine.copyList.append({ QStringLiteral("rootfile.txt"), false, 0 });
    QVERIFY(root.tree.makeFile(QStringLiteral("rootnote.txt"), "note"));
    QVERIFY(markAsDownloaded(root.tree.path(QStringLiteral("rootnote.txt"))));
    // The copies are new to the root: the folder is the phase's own, held from its making.
    QVERIFY(root.outside.makeFile(QStringLiteral("d30/keep.txt"), "outside"));
    for (const char *name : copiedFiles) {
        QVERIFY(package.makeFile(QStringLiteral("files/misc/d30/") + name, "package"));
        root.engine.copyList.append({ QStringLiteral("misc\\d30\\") + name, false, 0 });
    }
    root.engine.root = root.tree.root() + QLatin1Char('\\');
    root.engine.packageFolder = package.root() + QLatin1Char('\\');
}

// What the swap met: the last errors of the rename and of the removal, 0 where they succeeded.
struct Swap
{
    DWORD renameError = 0;
    DWORD removalError = 0;
    bool done = false;

    // The folder renamed away through the stand-in and a link made in its place; where the rename
    // is refused, the removal is tried too.
    void throughTheStandin(const QString &folder, const std::function<bool()> &makeLink)
    {
        done = true;
        if (MoveFileW(FileTree::windowsText(folder),
                      FileTree::windowsText(folder + QStringLiteral("_away")))) {
            makeLink();
            return;
        }
        renameError = GetLastError();
        if (!RemoveDirectoryW(FileTree::windowsText(folder)))
            removalError = GetLastError();
    }
};

// A whole run, with the engine's pauses taken out.
bool runWithoutPauses(zqSetupConsole &engine, QStringList *log)
{
    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});
    const bool passed = loggedStep(
            &engine, [&engine] { return engine.run(); }, log);
    zqEnginePauses::setPause(previous);
    return passed;
}

// The scene of setScene, with what lies outside the root as the run found it.
struct Scene
{
    explicit Scene(bool reinstall)
    {
        setScene(root, package, reinstall);
        outsideBefore = snapshot(root.outside);
        runRoot = root.tree.fullRoot() + QLatin1Char('\\');
    }

    // A whole run, with action taken once, before call meets pausedFile (relative to the root).
    bool runPausedAt(const QString &call, const QString &pausedFile,
                     const std::function<void()> &action, QStringList *log)
    {
        zqFaults::pauseBefore(qPrintable(call), (runRoot + pausedFile).toStdU16String(), action);
        return runWithoutPauses(root.engine, log);
    }

    // A whole run in which the folder swapped (relative to the root) is swapped through the
    // stand-in for a link to leadsTo outside, before call meets pausedFile.
    bool runSwappingAt(const QString &call, const QString &pausedFile, const QString &swapped,
                       const QString &leadsTo, Swap *swap, QStringList *log)
    {
        const auto swapFolder = [&] {
            swap->throughTheStandin(runRoot + swapped,
                                    [&] { return root.makeLink(swapped, leadsTo); });
        };
        return runPausedAt(call, pausedFile, swapFolder, log);
    }

    // The root folder as the host names it, the name it is renamed to by a swap, and the link to
    // the outside folder that takes its place.
    QString hostRoot() const { return hostPath(root.tree.fullRoot()); }
    QString hostRootAway() const { return hostRoot() + QStringLiteral("_away"); }
    bool linkRootToOutside() const
    {
        return QFile::link(hostPath(root.outside.root()), hostRoot());
    }
    // The root back in its place after a swap, so that the trees clean up after themselves.
    void restoreRoot() const
    {
        QFile::remove(hostRoot());
        QDir().rename(hostRootAway(), hostRoot());
    }

    RootWithOutside root;
    FileTree package;
    QStringList outsideBefore;
    QString runRoot;
};

} // namespace

class tst_heldFolders_standin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { zqFaults::clear(); }
    void swapThroughTheStandinIsRefused_data();
    void swapThroughTheStandinIsRefused();
    void swapBehindTheStandinsBackFailsTheRun_data();
    void swapBehindTheStandinsBackFailsTheRun();
    void questionLetsTheFoldersGo_data();
    void questionLetsTheFoldersGo();
    void retryAfterTheQuestionWalksTheWayAgain_data();
    void retryAfterTheQuestionWalksTheWayAgain();
    void folderThatCannotBeHeldIsNeverTrusted_data();
    void folderThatCannotBeHeldIsNeverTrusted();
    void rootSwapThroughTheStandinIsRefused_data();
    void rootSwapThroughTheStandinIsRefused();
    void rootSwappedBehindTheStandinsBackFailsTheRun_data();
    void rootSwappedBehindTheStandinsBackFailsTheRun();
    void rootSwappedBetweenPhasesEndsTheRun();

private:
    static void addPhases();
    static void addRootPhases();
    static void addRenameQuestions();
};

// Each phase at a moment when it has done part of its work in the folder: the call that comes
// next, on a file in it, pauses for the swap.
void tst_heldFolders_standin::addPhases()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("pausedFile");
    QTest::addColumn<QString>("swapped");
    QTest::addColumn<QString>("leadsTo");
    QTest::addColumn<bool>("reinstall");

    QTest::newRow("clean-up of update_backup") << "DeleteFileW"
                                               << "update_backup\\sub\\b.txt"
                                               << "update_backup\\sub"
                                               << "sub" << false;
    QTest::newRow("clean-up of old renamed programs") << "DeleteFileW"
                                                      << "bin\\lx64\\plugins\\b.exe.upd01"
                                                      << "bin\\lx64\\plugins"
                                                      << "plugins" << false;
    QTest::newRow("copy") << "CreateFileW"
                          << "misc\\d30\\f2.txt"
                          << "misc\\d30"
                          << "d30" << false;
    QTest::newRow("Mac bundle check") << "DeleteFileW"
                                      << "bin\\mac64\\zqClient.app\\Contents\\MacOS\\old2"
                                      << "bin\\mac64\\zqClient.app\\Contents\\MacOS"
                                      << "MacOS" << false;
    QTest::newRow("renaming programs") << "SetFileInformationByHandle"
                                       << "bin\\win64\\zqB.exe"
                                       << "bin\\win64"
                                       << "win64" << false;
    QTest::newRow("removal of download marks") << "DeleteFileW"
                                               << "bin\\win64\\m2.txt:Zone.Identifier"
                                               << "bin\\win64"
                                               << "win64" << false;
    QTest::newRow("re-install's moving of deprecated files") << "DeleteFileW"
                                                             << "render_apps\\_config\\b.cfg"
                                                             << "render_apps\\_config"
                                                             << "_config" << true;
    QTest::newRow("re-install's renaming of program folders") << "SetFileInformationByHandle"
                                                              << "bin\\win\\old2.exe"
                                                              << "bin\\win"
                                                              << "win" << true;
}

void tst_heldFolders_standin::swapThroughTheStandinIsRefused_data()
{
    addPhases();
}

void tst_heldFolders_standin::swapThroughTheStandinIsRefused()
{
    QFETCH(QString, call);
    QFETCH(QString, pausedFile);
    QFETCH(QString, swapped);
    QFETCH(QString, leadsTo);
    QFETCH(bool, reinstall);
    Scene scene(reinstall);

    Swap swap;
    QStringList log;
    const bool passed = scene.runSwappingAt(call, pausedFile, swapped, leadsTo, &swap, &log);

    QVERIFY(swap.done);
    QCOMPARE(swap.renameError, DWORD(ERROR_SHARING_VIOLATION));
    QCOMPARE(swap.removalError, DWORD(ERROR_SHARING_VIOLATION));
    QVERIFY2(passed, qPrintable(scene.root.engine.errorText));
    QCOMPARE(snapshot(scene.root.outside), scene.outsideBefore);
    QVERIFY(!scene.root.isLink(swapped));
}

void tst_heldFolders_standin::swapBehindTheStandinsBackFailsTheRun_data()
{
    addPhases();
}

// A host program that does not go through the stand-in is not held back: what the phase did after
// the swap went through the link, but the run finds the link where its folder was and fails.
void tst_heldFolders_standin::swapBehindTheStandinsBackFailsTheRun()
{
    QFETCH(QString, call);
    QFETCH(QString, pausedFile);
    QFETCH(QString, swapped);
    QFETCH(QString, leadsTo);
    QFETCH(bool, reinstall);
    Scene scene(reinstall);

    bool swappedByHost = false;
    QStringList log;
    const bool passed = scene.runPausedAt(
            call, pausedFile,
            [&] {
                const QString folder = hostPath(scene.root.tree.path(swapped));
                swappedByHost = QDir().rename(folder, folder + QStringLiteral("_away")) &&
                                scene.root.makeLink(swapped, leadsTo);
            },
            &log);

    QVERIFY(swappedByHost);
    QVERIFY(!passed);
    // The programs renamed behind the swapped folder are not moved back through the link: the
    // revert names them after the reason.
    const QString reason = zqRootBoundary::linkOnTheWayText(scene.runRoot, swapped, swapped) +
                           QStringLiteral(" Aborting!");
    QVERIFY2(scene.root.engine.errorText.startsWith(reason),
             qPrintable(scene.root.engine.errorText));
    QVERIFY(!log.contains(QStringLiteral("Installation Done.")));
}

// The phases that ask the user about a program that cannot be renamed.
void tst_heldFolders_standin::addRenameQuestions()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("swapped");
    QTest::addColumn<QString>("leadsTo");
    QTest::addColumn<bool>("reinstall");

    QTest::newRow("renaming programs") << "zqB.exe"
                                       << "bin\\win64"
                                       << "win64" << false;
    QTest::newRow("re-install's renaming of program folders") << "old2.exe"
                                                              << "bin\\win"
                                                              << "win" << true;
}

void tst_heldFolders_standin::questionLetsTheFoldersGo_data()
{
    addRenameQuestions();
}

// The question hands the share to the user, whose workaround renames the program folder: the
// phase holds nothing while it is asked.
void tst_heldFolders_standin::questionLetsTheFoldersGo()
{
    QFETCH(QString, program);
    QFETCH(QString, swapped);
    QFETCH(bool, reinstall);
    Scene scene(reinstall);
    const QString folder = scene.runRoot + swapped;
    DWORD renameError = ERROR_INVALID_FUNCTION;
    QObject::connect(
            &scene.root.engine, &zqSetupConsole::showMessageBox, &scene.root.engine,
            [&](QString, QString, QString, bool *retry) {
                const QString old = folder + QStringLiteral("_old");
                renameError = MoveFileW(FileTree::windowsText(folder), FileTree::windowsText(old))
                                      ? ERROR_SUCCESS
                                      : GetLastError();
                *retry = false;
            },
            Qt::DirectConnection);
    zqFaults::failCall("SetFileInformationByHandle", program.toStdU16String(),
                       ERROR_SHARING_VIOLATION, 1);
    QStringList log;
    loggedStep(
            &scene.root.engine, [&] { return scene.root.engine.run(); }, &log);

    QCOMPARE(renameError, DWORD(ERROR_SUCCESS));
}

void tst_heldFolders_standin::retryAfterTheQuestionWalksTheWayAgain_data()
{
    addRenameQuestions();
}

// The user's workaround may replace the program folder by a link: the retry renames by path, so it
// must not rename the program the link leads to.
void tst_heldFolders_standin::retryAfterTheQuestionWalksTheWayAgain()
{
    QFETCH(QString, program);
    QFETCH(QString, swapped);
    QFETCH(QString, leadsTo);
    QFETCH(bool, reinstall);
    Scene scene(reinstall);
    bool swappedByUser = false;
    QObject::connect(
            &scene.root.engine, &zqSetupConsole::showMessageBox, &scene.root.engine,
            [&](QString, QString, QString, bool *retry) {
                const QString folder = scene.runRoot + swapped;
                swappedByUser = MoveFileW(FileTree::windowsText(folder),
                                          FileTree::windowsText(folder + QStringLiteral("_old"))) &&
                                scene.root.makeLink(swapped, leadsTo);
                *retry = true;
            },
            Qt::DirectConnection);
    zqFaults::failCall("SetFileInformationByHandle", program.toStdU16String(),
                       ERROR_SHARING_VIOLATION, 1);
    QStringList log;
    const bool passed = loggedStep(
            &scene.root.engine, [&] { return scene.root.engine.run(); }, &log);

    QVERIFY(swappedByUser);
    QVERIFY(!passed);
    // A rename through the link is undone by the revert: the record shows that it happened.
    for (const auto &rename : scene.root.engine.renamedFiles)
        QVERIFY2(!rename.first.endsWith(program), qPrintable(rename.first));
    QCOMPARE(snapshot(scene.root.outside), scene.outsideBefore);
    QCOMPARE(scene.root.engine.errorText,
             zqRootBoundary::linkOnTheWayText(scene.runRoot, swapped + QLatin1Char('\\') + program,
                                              swapped));
}

void tst_heldFolders_standin::folderThatCannotBeHeldIsNeverTrusted_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("pausedFile");
    QTest::addColumn<QString>("swapped");
    QTest::addColumn<QString>("leadsTo");
    QTest::addColumn<bool>("reinstall");
    QTest::addColumn<QString>("failedCall");
    QTest::addColumn<DWORD>("error");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("heldAfterAll");

    // Phases whose own hold is the first open of the folder in a run. The clean-up of old renamed
    // programs walks the Mac bundle before its check: there the other side keeps the folder from
    // being held throughout, which no other call on it meets.
    struct Phase
    {
        const char *name;
        const char *call;
        const char *pausedFile;
        const char *swapped;
        const char *leadsTo;
        bool reinstall;
        int failures;
    };
    const Phase phases[] = {
        { "clean-up of update_backup", "DeleteFileW", "update_backup\\sub\\b.txt",
          "update_backup\\sub", "sub", false, 1 },
        { "clean-up of old renamed programs", "DeleteFileW", "bin\\lx64\\plugins\\b.exe.upd01",
          "bin\\lx64\\plugins", "plugins", false, 1 },
        { "copy", "CreateFileW", "misc\\d30\\f2.txt", "misc\\d30", "d30", false, 1 },
        { "Mac bundle check", "DeleteFileW", "bin\\mac64\\zqClient.app\\Contents\\MacOS\\old2",
          "bin\\mac64\\zqClient.app\\Contents\\MacOS", "MacOS", false, -1 },
        { "re-install's moving of deprecated files", "DeleteFileW", "render_apps\\_config\\b.cfg",
          "render_apps\\_config", "_config", true, 1 },
        { "re-install's renaming of program folders", "SetFileInformationByHandle",
          "plugins\\image\\old2.dll", "plugins\\image", "image", true, 1 },
    };
    // Another program holds the folder without sharing; the share lets the setup pass through the
    // folder but not list it; the share answers no tag query, while the folder opens.
    struct Way
    {
        const char *name;
        const char *failedCall;
        DWORD error;
        bool heldAfterAll;
    };
    const Way ways[] = {
        { "sharing violation", "CreateFileW", ERROR_SHARING_VIOLATION, false },
        { "access denied", "CreateFileW", ERROR_ACCESS_DENIED, false },
        { "tag query unsupported", "GetFileInformationByHandleEx", ERROR_INVALID_PARAMETER, true },
    };
    for (const Phase &phase : phases) {
        for (const Way &way : ways) {
            QTest::addRow("%s, %s", phase.name, way.name)
                    << phase.call << phase.pausedFile << phase.swapped << phase.leadsTo
                    << phase.reinstall << way.failedCall << way.error << phase.failures
                    << way.heldAfterAll;
        }
    }
}

// The hold of a folder fails once, and the folder is swapped for a link through the stand-in while
// the phase works in it. A folder the phase could not hold is left as it was, and the text names
// it and the reason: nothing kept it from the swap. One the phase holds after all, through another
// question than the failed one, refuses the swap.
void tst_heldFolders_standin::folderThatCannotBeHeldIsNeverTrusted()
{
    QFETCH(QString, call);
    QFETCH(QString, pausedFile);
    QFETCH(QString, swapped);
    QFETCH(QString, leadsTo);
    QFETCH(bool, reinstall);
    QFETCH(QString, failedCall);
    QFETCH(DWORD, error);
    QFETCH(int, failures);
    QFETCH(bool, heldAfterAll);
    Scene scene(reinstall);
    const QString folder = scene.runRoot + swapped;

    zqFaults::failCall(qPrintable(failedCall), swapped.toStdU16String(), error, failures);
    Swap swap;
    QStringList log;
    const bool passed = scene.runSwappingAt(call, pausedFile, swapped, leadsTo, &swap, &log);

    const zqSetupConsole &engine = scene.root.engine;
    QCOMPARE(snapshot(scene.root.outside), scene.outsideBefore);
    QVERIFY(!scene.root.isLink(swapped));
    if (heldAfterAll) {
        QVERIFY(swap.done);
        QCOMPARE(swap.renameError, DWORD(ERROR_SHARING_VIOLATION));
        QVERIFY2(passed, qPrintable(engine.errorText));
        return;
    }
    QVERIFY(!swap.done);
    const QString reason = unheldFolderText(folder, error);
    QVERIFY2(engine.errorText.contains(reason) || log.contains(reason),
             qPrintable(engine.errorText + QLatin1Char('\n') + log.join(QLatin1Char('\n'))));
}

// Each phase at a moment when it has done part of its work, the phases that work in the root's own
// files among them: the root itself is swapped then.
void tst_heldFolders_standin::addRootPhases()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("pausedFile");
    QTest::addColumn<bool>("reinstall");

    QTest::newRow("write-access test") << "CreateFileW"
                                       << "bin\\lx64\\setupRenameTest" << false;
    QTest::newRow("renaming programs") << "SetFileInformationByHandle"
                                       << "bin\\win64\\zqB.exe" << false;
    QTest::newRow("clean-up of update_backup") << "DeleteFileW"
                                               << "update_backup\\sub\\b.txt" << false;
    QTest::newRow("Mac bundle check") << "DeleteFileW"
                                      << "bin\\mac64\\zqClient.app\\Contents\\MacOS\\old2" << false;
    QTest::newRow("copy of a file of the root") << "CreateFileW"
                                                << "rootfile.txt" << false;
    QTest::newRow("removal of the root's download marks")
            << "DeleteFileW"
            << "rootnote.txt:Zone.Identifier" << false;
    QTest::newRow("re-install's moving of deprecated files")
            << "DeleteFileW"
            << "render_apps\\_config\\b.cfg" << true;
}

void tst_heldFolders_standin::rootSwapThroughTheStandinIsRefused_data()
{
    addRootPhases();
}

// The root, held by each phase as the folder it leads to, cannot be renamed away and replaced by a
// link while the phase builds its paths on it.
void tst_heldFolders_standin::rootSwapThroughTheStandinIsRefused()
{
    QFETCH(QString, call);
    QFETCH(QString, pausedFile);
    QFETCH(bool, reinstall);
    Scene scene(reinstall);

    Swap swap;
    QStringList log;
    const bool passed = scene.runPausedAt(
            call, pausedFile,
            [&] {
                swap.throughTheStandin(scene.root.tree.fullRoot(),
                                       [&] { return scene.linkRootToOutside(); });
            },
            &log);
    if (swap.renameError == ERROR_SUCCESS)
        scene.restoreRoot();

    QVERIFY(swap.done);
    QCOMPARE(swap.renameError, DWORD(ERROR_SHARING_VIOLATION));
    QCOMPARE(swap.removalError, DWORD(ERROR_SHARING_VIOLATION));
    QVERIFY2(passed, qPrintable(scene.root.engine.errorText));
    QCOMPARE(snapshot(scene.root.outside), scene.outsideBefore);
}

void tst_heldFolders_standin::rootSwappedBehindTheStandinsBackFailsTheRun_data()
{
    addRootPhases();
}

// A host program that does not go through the stand-in is not held back: what the phase did after
// the swap went where the link leads, but the phase finds the root leading elsewhere when it lets
// it go, and the run fails.
void tst_heldFolders_standin::rootSwappedBehindTheStandinsBackFailsTheRun()
{
    QFETCH(QString, call);
    QFETCH(QString, pausedFile);
    QFETCH(bool, reinstall);
    Scene scene(reinstall);

    bool swappedByHost = false;
    QStringList log;
    const bool passed = scene.runPausedAt(
            call, pausedFile,
            [&] {
                swappedByHost = QDir().rename(scene.hostRoot(), scene.hostRootAway()) &&
                                scene.linkRootToOutside();
            },
            &log);
    if (swappedByHost)
        scene.restoreRoot();

    QVERIFY(swappedByHost);
    QVERIFY(!passed);
    QCOMPARE(scene.root.engine.errorText,
             zqRootBoundary::replacedFolderText(scene.runRoot, QString()));
    QVERIFY(!log.contains(QStringLiteral("Installation Done.")));
}

// Between two phases nothing holds the root, and the pause after the removal lets it be swapped
// through the stand-in: the next phase finds it leading elsewhere and does nothing there.
void tst_heldFolders_standin::rootSwappedBetweenPhasesEndsTheRun()
{
    Scene scene(false);

    static std::function<void()> swapOnce;
    Swap swap;
    swapOnce = [&] {
        if (!swap.done)
            swap.throughTheStandin(scene.root.tree.fullRoot(),
                                   [&] { return scene.linkRootToOutside(); });
    };
    const zqEnginePauses::PauseFunction previous =
            zqEnginePauses::setPause([](int) { swapOnce(); });
    QStringList log;
    const bool passed = loggedStep(
            &scene.root.engine, [&] { return scene.root.engine.run(); }, &log);
    zqEnginePauses::setPause(previous);
    swapOnce = nullptr;
    scene.restoreRoot();

    QCOMPARE(swap.renameError, DWORD(ERROR_SUCCESS));
    QVERIFY(!passed);
    QCOMPARE(scene.root.engine.errorText,
             zqRootBoundary::replacedFolderText(scene.runRoot, QString()));
    QCOMPARE(snapshot(scene.root.outside), scene.outsideBefore);
}

QTEST_GUILESS_MAIN(tst_heldFolders_standin)
#include "tst_heldFolders_standin.moc"
