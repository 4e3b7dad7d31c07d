// A run whose renaming is refused: the fault seam makes one rename fail. Runs on a root whose
// links lead out of it: the stand-in alone makes them.
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

namespace {

// Both sides whole, contents included: what a run must leave as it found it.
QStringList snapshot(const FileTree &tree)
{
    QStringList state;
    for (const QString &entry : tree.entries())
        state << entry + QLatin1Char('=') + QString::fromLatin1(tree.contents(entry));
    return state;
}

// The program folder's files with their contents, a rename's stamp and number as "#": the names
// that a run with the same renames gives, whenever it runs. The write-access test's own files
// are left out.
QStringList programFolderAfterRun(const FileTree &tree, const QString &folder)
{
    QStringList state;
    for (const QString &entry : tree.entries()) {
        if (!entry.startsWith(folder) || entry.endsWith(QLatin1Char('/')) ||
            entry.contains(QLatin1String("setupRenameTest"))) {
            continue;
        }
        const QString name = QString(entry).replace(QRegularExpression("\\.upd\\d{4}_\\d+$"),
                                                    QStringLiteral(".upd#"));
        state << name.mid(folder.size()) + QLatin1Char('=') +
                         QString::fromLatin1(tree.contents(entry));
    }
    state.sort();
    return state;
}

} // namespace

class tst_runSequence_standin : public QObject
{
    Q_OBJECT

private slots:
    void refusedRenameMovesEverythingBack();
    void laterPassesSeeWhatTheUserDidDuringAQuestion();
    void linkOnTheWayOfAListedFileEndsTheRunUntouched_data();
    void linkOnTheWayOfAListedFileEndsTheRunUntouched();
    void renamingPassesLeaveWhatLiesBehindALink();
    void caseTwinsOfAProgramAreRenamedAway_data();
    void caseTwinsOfAProgramAreRenamedAway();
};

// The console answers no question: the preset "Abort" stands, the run ends and every rename made
// so far is moved back. The error text names the file and why it could not be renamed.
void tst_runSequence_standin::refusedRenameMovesEverythingBack()
{
    FileTree tree;
    QVERIFY(tree.isValid());
    for (const char *file : { "bin/win/first.exe", "bin/win/second.exe" })
        QVERIFY(tree.makeFile(file, "program"));
    zqSetupConsole engine;
    engine.consoleMode = false;
    QObject::connect(&engine, &zqSetupConsole::showMessageBox, &engine,
                     &zqSetupConsole::onShowMessageBox, Qt::DirectConnection);
    engine.root = tree.root() + QLatin1Char('\\');
    engine.copyList = { { QStringLiteral("bin\\win\\first.exe"), false, 0 },
                        { QStringLiteral("bin\\win\\second.exe"), false, 0 } };

    zqFaults::failCall("SetFileInformationByHandle", u"second.exe", ERROR_ACCESS_DENIED);
    QStringList log;
    const bool passed = loggedStep(&engine, [&] { return engine.run(); }, &log);
    zqFaults::clear();

    QVERIFY(!passed);
    QCOMPARE(engine.errorText,
             QStringLiteral("Unable to rename/access file\n '%1\\bin\\win\\second.exe' !\n%2\n "
                            "Aborting!")
                     .arg(tree.fullRoot(), errorTextW(ERROR_ACCESS_DENIED).toQString()));
    QVERIFY(log.contains(QStringLiteral("[Retry]\n")));
    QVERIFY(!log.contains(QStringLiteral("Copying new files...")));
    QCOMPARE(QDir(hostPath(tree.path("bin/win"))).entryList(QDir::Files),
             QStringList({ "first.exe", "second.exe" }));
}

// The rename's question tells the user to make the program folder anew and to copy the files
// into it: a program put where the first pass found nothing is renamed by the second.
void tst_runSequence_standin::laterPassesSeeWhatTheUserDidDuringAQuestion()
{
    FileTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFile("bin/win/zqA.exe", "program"));
    FileTree package;
    QVERIFY(package.isValid());
    for (const char *file : { "files/bin/win/zqA.exe", "files/bin/later/zqB.exe" })
        QVERIFY(package.makeFile(file, "new program"));
    zqSetupConsole engine;
    engine.consoleMode = false;
    engine.packageFolder = package.root() + QLatin1Char('\\');
    QObject::connect(
            &engine, &zqSetupConsole::showMessageBox, &engine,
            [&](QString, QString, QString, bool *retry) {
                QVERIFY(tree.makeFile("bin/later/zqB.exe", "program"));
                *retry = true;
            },
            Qt::DirectConnection);
    engine.root = tree.root() + QLatin1Char('\\');
    engine.copyList = { { QStringLiteral("bin\\later\\zqB.exe"), false, 0 },
                        { QStringLiteral("bin\\win\\zqA.exe"), false, 0 } };

    zqFaults::failCall("SetFileInformationByHandle", u"zqA.exe", ERROR_SHARING_VIOLATION, 1);
    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});
    QStringList log;
    const bool passed = loggedStep(
            &engine, [&] { return engine.run(); }, &log);
    zqEnginePauses::setPause(previous);
    zqFaults::clear();

    QVERIFY(passed);
    QStringList renamed;
    for (const auto &rename : qAsConst(engine.renamedFiles))
        renamed.append(rename.first.mid(fullPathName(engine.root).size()));
    QCOMPARE(renamed, QStringList({ "bin\\win\\zqA.exe", "bin\\later\\zqB.exe" }));
}

void tst_runSequence_standin::linkOnTheWayOfAListedFileEndsTheRunUntouched_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("leadsTo");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("namedFile");

    QTest::newRow("program folder")
            << "bin\\win64"
            << "programs" << QStringList({ "bin\\win64\\zqClient.exe", "bin\\win64\\zqServer.exe" })
            << "bin\\win64\\zqClient.exe";
    QTest::newRow("listed file") << "help\\manual.pdf"
                                 << "manual.pdf" << QStringList({ "help\\manual.pdf" })
                                 << "help\\manual.pdf";
    QTest::newRow("folder of pristine copies")
            << "render_apps\\_config\\zq_original"
            << "originals" << QStringList({ "render_apps\\_config\\a.cfg" })
            << "render_apps\\_config\\a.cfg";
}

// Programs renamed away behind a link could not be brought back by the copy, which writes nothing
// behind one: the run ends before it changes anything, and says which link stands in the way.
void tst_runSequence_standin::linkOnTheWayOfAListedFileEndsTheRunUntouched()
{
    QFETCH(QString, link);
    QFETCH(QString, leadsTo);
    QFETCH(QStringList, listed);
    QFETCH(QString, namedFile);
    RootWithOutside root;
    QVERIFY(root.isValid());
    for (const char *file :
         { "programs/zqClient.exe", "programs/zqServer.exe", "manual.pdf", "originals/a.cfg" }) {
        QVERIFY(root.outside.makeFile(file, "outside"));
    }
    QVERIFY(root.makeLink(link, leadsTo));
    QVERIFY(root.tree.makeFolder("bin/win64"));
    QVERIFY(root.tree.makeFolder("bin/lx64"));
    QVERIFY(root.tree.makeFile("render_apps/_config/a.cfg", "customised"));
    const QStringList rootBefore = snapshot(root.tree);
    const QStringList outsideBefore = snapshot(root.outside);
    root.engine.root = root.tree.root() + QLatin1Char('\\');
    for (const QString &path : listed)
        root.engine.copyList.append({ path, false, 0 });

    QStringList log;
    const bool passed = loggedStep(
            &root.engine, [&] { return root.engine.run(); }, &log);

    // The run names its root in full.
    const QString runRoot = root.tree.fullRoot() + QLatin1Char('\\');
    QVERIFY(!passed);
    QCOMPARE(root.engine.errorText,
             QStringLiteral("Setup cancelled before changing anything.\n\nThe file '%1' cannot be "
                            "written: '%2' is a link in the root folder, and a link may lead "
                            "anywhere on the farm.\nPlease replace the link by a plain folder or "
                            "file that holds what it leads to, or remove it, and start the setup "
                            "again.\n")
                     .arg(runRoot + namedFile, runRoot + link));
    QCOMPARE(log, QStringList());
    QCOMPARE(snapshot(root.outside), outsideBefore);
    QCOMPARE(snapshot(root.tree), rootBefore);
    QVERIFY(root.engine.notUpdatedHtml.isEmpty());
}

// A program that the list removes, behind a link: neither renamed nor removed.
void tst_runSequence_standin::renamingPassesLeaveWhatLiesBehindALink()
{
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.outside.makeFile("programs/zqOld.exe", "outside"));
    QVERIFY(root.makeLink("bin/win64", "programs"));
    root.engine.root = root.tree.root() + QLatin1Char('\\');
    root.engine.deleteList = { { QStringLiteral("bin\\win64\\zqOld.exe"), false, 0 } };
    const QStringList outsideBefore = snapshot(root.outside);

    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});
    QStringList log;
    const bool passed = loggedStep(
            &root.engine, [&] { return root.engine.run(); }, &log);
    zqEnginePauses::setPause(previous);

    QVERIFY(passed);
    QCOMPARE(snapshot(root.outside), outsideBefore);
    QVERIFY(root.engine.renamedFiles.isEmpty());
}

void tst_runSequence_standin::caseTwinsOfAProgramAreRenamedAway_data()
{
    QTest::addColumn<QStringList>("installed"); // name=contents
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("listed program beside its twin")
            << QStringList({ "zqClient=client v1", "ZQCLIENT=twin v1" }) << "zqClient" << QString()
            << QStringList({ "zqClient.upd#=client v1", "zqClient.upd#=twin v1",
                             "zqClient=client v2" });
    QTest::newRow("removed program beside its twin")
            << QStringList({ "zqOld=old v1", "ZQOLD=twin v1" }) << QString() << "zqOld"
            << QStringList({ "zqOld.upd#=old v1", "zqOld.upd#=twin v1" });
    QTest::newRow("listed program installed in other case")
            << QStringList({ "ZQCLIENT=client v1" }) << "zqClient" << QString()
            << QStringList({ "zqClient.upd#=client v1", "zqClient=client v2" });
    QTest::newRow("twin beside a program without one")
            << QStringList({ "zqClient=client v1", "ZQCLIENT=twin v1", "zqServer=server v1" })
            << "zqClient"
            << "zqServer"
            << QStringList({ "zqClient.upd#=client v1", "zqClient.upd#=twin v1",
                             "zqClient=client v2", "zqServer.upd#=server v1" });
}

// On a case-sensitive share a program may have a twin whose name differs in case alone. Once the
// program is renamed, its listed path reaches the twin, which a later pass renames as well: the
// copy then puts the new program under its listed name instead of over the twin, and the removal
// leaves the twin renamed rather than deleted.
void tst_runSequence_standin::caseTwinsOfAProgramAreRenamedAway()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, copied);
    QFETCH(QString, removed);
    QFETCH(QStringList, expected);
    FileTree tree;
    QVERIFY(tree.isValid());
    // Made on the host as written: by its Windows path a twin would be its other self.
    QVERIFY(tree.makeFolder("bin/lx64"));
    const QString folder = hostPath(tree.path("bin/lx64")) + QLatin1Char('/');
    for (const QString &file : installed) {
        const int split = file.indexOf(QLatin1Char('='));
        QFile out(folder + file.left(split));
        QVERIFY(out.open(QIODevice::NewOnly));
        QVERIFY(out.write(file.mid(split + 1).toLatin1()) == file.size() - split - 1);
    }
    FileTree package;
    QVERIFY(package.isValid());
    zqSetupConsole engine;
    engine.consoleMode = false;
    engine.packageFolder = package.root() + QLatin1Char('\\');
    engine.root = tree.root() + QLatin1Char('\\');
    if (!copied.isEmpty()) {
        QVERIFY(package.makeFile(QStringLiteral("files/bin/lx64/") + copied, "client v2"));
        engine.copyList = { { QStringLiteral("bin\\lx64\\") + copied, false, 0 } };
    }
    if (!removed.isEmpty())
        engine.deleteList = { { QStringLiteral("bin\\lx64\\") + removed, false, 0 } };

    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});
    QStringList log;
    const bool passed = loggedStep(
            &engine, [&] { return engine.run(); }, &log);
    zqEnginePauses::setPause(previous);

    QVERIFY(passed);
    QCOMPARE(programFolderAfterRun(tree, QStringLiteral("bin/lx64/")), expected);
}

QTEST_GUILESS_MAIN(tst_runSequence_standin)
#include "tst_runSequence_standin.moc"
