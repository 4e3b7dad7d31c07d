// A run whose renaming is refused: the fault seam makes one rename fail. A run on a root whose
// link leads out of it (those that end a run are tst_linksOnTheShare's).
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

namespace {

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

// The run, with its waits skipped.
bool runWithoutPauses(zqSetupConsole &engine, QStringList *log)
{
    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});
    const bool passed = loggedStep(
            &engine, [&] { return engine.run(); }, log);
    zqEnginePauses::setPause(previous);
    return passed;
}

// Made on the host as written (name=contents): by its Windows path a twin would be its other
// self.
void makeTwins(FileTree &tree, const QStringList &installed)
{
    QVERIFY(tree.makeFolder("bin/lx64"));
    const QString folder = hostPath(tree.path("bin/lx64")) + QLatin1Char('/');
    for (const QString &file : installed) {
        const int split = file.indexOf(QLatin1Char('='));
        QFile out(folder + file.left(split));
        QVERIFY(out.open(QIODevice::NewOnly));
        QVERIFY(out.write(file.mid(split + 1).toLatin1()) == file.size() - split - 1);
    }
}

} // namespace

class tst_runSequence_standin : public QObject
{
    Q_OBJECT

private slots:
    void refusedRenameMovesEverythingBack();
    void laterPassesSeeWhatTheUserDidDuringAQuestion();
    void renamingPassesLeaveWhatLiesBehindALink();
    void caseTwinsOfAProgramAreRenamedAway_data();
    void caseTwinsOfAProgramAreRenamedAway();
    void caseTwinsGoBackEachToItsOwnName();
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
    QStringList log;
    const bool passed = runWithoutPauses(engine, &log);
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

void tst_runSequence_standin::caseTwinsOfAProgramAreRenamedAway_data()
{
    QTest::addColumn<QStringList>("installed"); // name=contents
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("listed program beside its twin")
            << QStringList({ "zqClient=client v1", "ZQCLIENT=twin v1" }) << "zqClient" << QString()
            << QStringList({ "zqClient.upd#=client v1", "ZQCLIENT.upd#=twin v1",
                             "zqClient=client v2" });
    QTest::newRow("removed program beside its twin")
            << QStringList({ "zqOld=old v1", "ZQOLD=twin v1" }) << QString() << "zqOld"
            << QStringList({ "zqOld.upd#=old v1", "ZQOLD.upd#=twin v1" });
    QTest::newRow("listed program installed in other case")
            << QStringList({ "ZQCLIENT=client v1" }) << "zqClient" << QString()
            << QStringList({ "zqClient.upd#=client v1", "zqClient=client v2" });
    QTest::newRow("program in three spellings")
            << QStringList({ "zqClient=client v1", "ZQCLIENT=twin v1", "ZqClient=third v1" })
            << "zqClient" << QString()
            << QStringList({ "zqClient.upd#=client v1", "ZqClient.upd#=third v1",
                             "ZQCLIENT.upd#=twin v1", "zqClient=client v2" });
    QTest::newRow("library in three spellings, removed")
            << QStringList({ "zqLib.dll=lib v1", "ZQLIB.DLL=twin v1", "ZqLib.Dll=third v1" })
            << QString() << "zqLib.dll"
            << QStringList({ "zqLib.dll.upd#=lib v1", "ZqLib.Dll.upd#=third v1",
                             "ZQLIB.DLL.upd#=twin v1" });
    QTest::newRow("twin beside a program without one")
            << QStringList({ "zqClient=client v1", "ZQCLIENT=twin v1", "zqServer=server v1" })
            << "zqClient"
            << "zqServer"
            << QStringList({ "zqClient.upd#=client v1", "ZQCLIENT.upd#=twin v1",
                             "zqClient=client v2", "zqServer.upd#=server v1" });
}

// On a case-sensitive share a program may have a twin whose name differs in case alone. Each
// spelling is renamed away under its own name: the copy then puts the new program under its listed
// name instead of over a twin, and the removal leaves the twins renamed rather than deleted.
void tst_runSequence_standin::caseTwinsOfAProgramAreRenamedAway()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, copied);
    QFETCH(QString, removed);
    QFETCH(QStringList, expected);
    FileTree tree;
    QVERIFY(tree.isValid());
    makeTwins(tree, installed);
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

    QStringList log;
    const bool passed = runWithoutPauses(engine, &log);

    QVERIFY(passed);
    expected.sort();
    QCOMPARE(programFolderAfterRun(tree, QStringLiteral("bin/lx64/")), expected);
}

// A run that fails after the twins were renamed loses none of them: moved back to one name, one
// over the other, all but the last would be gone. Windows reaches the first twin back by every
// other spelling, so the others keep their new names, and the run says so.
void tst_runSequence_standin::caseTwinsGoBackEachToItsOwnName()
{
    const QStringList installed{ "zqClient=client v1", "ZQCLIENT=twin v1", "ZqClient=third v1" };
    FileTree tree;
    QVERIFY(tree.isValid());
    makeTwins(tree, installed);
    FileTree package;
    QVERIFY(package.isValid());
    QVERIFY(package.makeFile("files/bin/lx64/zqClient", "client v2"));
    zqSetupConsole engine;
    engine.consoleMode = false;
    engine.packageFolder = package.root() + QLatin1Char('\\');
    engine.root = tree.root() + QLatin1Char('\\');
    engine.copyList = { { QStringLiteral("bin\\lx64\\zqClient"), false, 0 } };
    zqFaults::failCall("CreateFileW", u"files\\bin\\lx64\\zqClient", ERROR_ACCESS_DENIED);

    QStringList log;
    const bool passed = runWithoutPauses(engine, &log);
    zqFaults::clear();

    QVERIFY(!passed);
    QStringList contents;
    QStringList namesBack;
    for (const QString &file : programFolderAfterRun(tree, QStringLiteral("bin/lx64/"))) {
        const QString name = file.section(QLatin1Char('='), 0, 0);
        contents << file.section(QLatin1Char('='), 1);
        if (!name.endsWith(QLatin1String(".upd#")))
            namesBack << name;
    }
    contents.sort();
    QCOMPARE(contents, QStringList({ "client v1", "third v1", "twin v1" }));
    QCOMPARE(namesBack.size(), 1);
    QCOMPARE(engine.errorText.count(QStringLiteral("Error renaming")), 2);
}

QTEST_GUILESS_MAIN(tst_runSequence_standin)
#include "tst_runSequence_standin.moc"
