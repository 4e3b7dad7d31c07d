// A run whose renaming is refused: the fault seam makes one rename fail.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "support/engineLog.h"
#include "support/fileTree.h"

#include <QtTest>

class tst_runSequence_standin : public QObject
{
    Q_OBJECT

private slots:
    void refusedRenameMovesEverythingBack();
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

    zqFaults::failCall("MoveFileW", u"second.exe", ERROR_ACCESS_DENIED);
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

QTEST_GUILESS_MAIN(tst_runSequence_standin)
#include "tst_runSequence_standin.moc"
