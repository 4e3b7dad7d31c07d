// A run whose renaming is refused: the fault seam makes one rename fail. A run on a root whose
// link leads out of it (those that end a run are tst_linksOnTheShare's).
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

class tst_runSequence_standin : public QObject
{
    Q_OBJECT

private slots:
    void refusedRenameMovesEverythingBack();
    void laterPassesSeeWhatTheUserDidDuringAQuestion();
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

// A program that the list removes, behind a link: neither renamed nor removed.
void tst_runSequence_standin::renamingPassesLeaveWhatLiesBehindALink()
{
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.outside.makeFile("programs/zqOld.exe", "outside"));
    QVERIFY(root.makeLink("bin/win64", "programs"));
    root.engine.root = root.tree.root() + QLatin1Char('\\');
    root.engine.deleteList = { { QStringLiteral("bin\\win64\\zqOld.exe"), false, 0 } };
    const QStringList outsideBefore = root.outside.snapshot();

    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});
    QStringList log;
    const bool passed = loggedStep(
            &root.engine, [&] { return root.engine.run(); }, &log);
    zqEnginePauses::setPause(previous);

    QVERIFY(passed);
    QCOMPARE(root.outside.snapshot(), outsideBefore);
    QVERIFY(root.engine.renamedFiles.isEmpty());
}

QTEST_GUILESS_MAIN(tst_runSequence_standin)
#include "tst_runSequence_standin.moc"
