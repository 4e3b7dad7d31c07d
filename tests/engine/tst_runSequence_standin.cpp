// A run whose renaming is refused: the fault seam makes one rename fail. Runs on a root whose
// links lead out of it: the stand-in alone makes them.
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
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
};

// The console answers no question: the preset "Abort" stands, the run ends and every rename made
// so far is moved back, without an error text of its own.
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
    QVERIFY(engine.errorText.isEmpty());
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

QTEST_GUILESS_MAIN(tst_runSequence_standin)
#include "tst_runSequence_standin.moc"
