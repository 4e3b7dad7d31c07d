// The write-access test when the Windows dummy file cannot be renamed or written: the fault seam
// plays the locked file and the folder that refuses writing.
#include "engine/rootBoundary.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

class tst_writeAccessTest_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowsDummyFails_data();
    void windowsDummyFails();
    void linkedProgramFoldersAreNotWritten_data();
    void linkedProgramFoldersAreNotWritten();
    void linkedDummyIsNeverWrittenThrough_data();
    void linkedDummyIsNeverWrittenThrough();
    void linkTakingADummysNameIsNotWrittenThrough_data();
    void linkTakingADummysNameIsNotWrittenThrough();
    void programFolderSwapDuringTheTestIsRefused_data();
    void programFolderSwapDuringTheTestIsRefused();
    void programFolderSwappedBehindTheStandinsBackFailsTheTest_data();
    void programFolderSwappedBehindTheStandinsBackFailsTheTest();
    void programFolderThatCannotBeHeldFailsTheTest_data();
    void programFolderThatCannotBeHeldFailsTheTest();

private:
    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_writeAccessTest_standin::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    QVERIFY(m_tree->makeFolder("bin/win64"));
    QVERIFY(m_tree->makeFolder("bin/lx64"));
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_writeAccessTest_standin::cleanup()
{
    zqFaults::clear();
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

void tst_writeAccessTest_standin::windowsDummyFails_data()
{
    QTest::addColumn<bool>("dummyExists");
    QTest::addColumn<QString>("failingCall");
    QTest::addColumn<int>("error");

    QTest::newRow("new dummy file cannot be written")
            << false << QStringLiteral("CreateFileW") << int(ERROR_ACCESS_DENIED);
    QTest::newRow("renamed dummy file cannot be written anew")
            << true << QStringLiteral("WriteFile") << int(ERROR_ACCESS_DENIED);
    QTest::newRow("dummy file cannot be renamed")
            << true << QStringLiteral("SetFileInformationByHandle") << int(ERROR_SHARING_VIOLATION);
}

void tst_writeAccessTest_standin::windowsDummyFails()
{
    QFETCH(bool, dummyExists);
    QFETCH(QString, failingCall);
    QFETCH(int, error);
    if (dummyExists)
        QVERIFY(m_tree->makeFile("bin/win64/setupRenameTest.exe", "old\r\n"));
    zqFaults::failCall(failingCall.toLatin1().constData(), u"win64\\setupRenameTest.exe",
                       DWORD(error));

    QVERIFY(!m_engine->testWriteAccess(m_tree->root() + QLatin1Char('\\')));

    SetLastError(DWORD(error));
    const QString expected = QStringLiteral("Testing write access failed. Upate cancelled.\n\n"
                                            "Unable to rename/access file '") +
                             m_tree->path("bin\\win64\\setupRenameTest.exe") +
                             QStringLiteral("'\n") + lastErrorText().toQString();
    QVERIFY2(m_engine->errorText.startsWith(expected + QLatin1Char('\n')),
             qPrintable(m_engine->errorText));
    // Failed at once: the Linux folder is not touched.
    QVERIFY(!m_tree->exists("bin/lx64/setupRenameTest"));
}

void tst_writeAccessTest_standin::linkedProgramFoldersAreNotWritten_data()
{
    QTest::addColumn<QString>("linkedFolder");

    QTest::newRow("Windows programs") << QStringLiteral("bin/win64");
    QTest::newRow("Linux programs") << QStringLiteral("bin/lx64");
}

// The dummy files must never land in whatever a link in the root leads to.
void tst_writeAccessTest_standin::linkedProgramFoldersAreNotWritten()
{
    QFETCH(QString, linkedFolder);
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.outside.makeFolder("programs"));
    QVERIFY(root.tree.makeFolder("bin/win64"));
    QVERIFY(root.tree.makeFolder("bin/lx64"));
    QVERIFY(QDir(hostPath(root.tree.path(linkedFolder))).removeRecursively());
    QVERIFY(root.makeLink(linkedFolder, "programs"));

    QVERIFY(root.engine.testWriteAccess(root.tree.root() + QLatin1Char('\\')));

    QCOMPARE(root.outside.entries(), QStringList{ "programs/" });
}

void tst_writeAccessTest_standin::linkedDummyIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("dummy");
    QTest::addColumn<bool>("simulate");

    QTest::newRow("Windows dummy") << QStringLiteral("bin\\win64\\setupRenameTest.exe") << false;
    QTest::newRow("Windows dummy, simulated")
            << QStringLiteral("bin\\win64\\setupRenameTest.exe") << true;
    QTest::newRow("Linux dummy") << QStringLiteral("bin\\lx64\\setupRenameTest") << false;
    QTest::newRow("Linux dummy, simulated") << QStringLiteral("bin\\lx64\\setupRenameTest") << true;
}

// Simulated, the dummy is not renamed before it is written: a link in its place would be written
// through. The test refuses before it changes anything, in either mode.
void tst_writeAccessTest_standin::linkedDummyIsNeverWrittenThrough()
{
    QFETCH(QString, dummy);
    QFETCH(bool, simulate);
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.outside.makeFile("farm.cfg", "outside"));
    QVERIFY(root.tree.makeFolder("bin/win64"));
    QVERIFY(root.tree.makeFolder("bin/lx64"));
    QVERIFY(root.makeLink(dummy, "farm.cfg"));
    const QStringList before = root.tree.entries();
    root.engine.simulate = simulate;

    const QString rootPath = root.tree.root() + QLatin1Char('\\');
    QVERIFY(!root.engine.testWriteAccess(rootPath));

    QCOMPARE(root.outside.contents("farm.cfg"), QByteArray("outside"));
    QCOMPARE(root.tree.entries(), before);
    QVERIFY(root.isLink(dummy));
    QCOMPARE(root.engine.errorText,
             QStringLiteral("Setup cancelled before changing anything.\n\nThe file '%1' cannot be "
                            "written: '%1' is a link in the root folder, and a link may lead "
                            "anywhere on the farm.\nPlease replace the link by a plain folder or "
                            "file that holds what it leads to, or remove it, and start the setup "
                            "again.\n")
                     .arg(root.tree.path(dummy)));
}

namespace {

// Both dummies in place, as an earlier run left them, so that the test renames each first.
void setDummies(RootWithOutside &root)
{
    QVERIFY(root.isValid());
    QVERIFY(root.outside.makeFile("farm.cfg", "outside"));
    QVERIFY(root.outside.makeFile("programs/keep.txt", "outside"));
    QVERIFY(root.tree.makeFile("bin/win64/setupRenameTest.exe", "old\r\n"));
    QVERIFY(root.tree.makeFile("bin/lx64/setupRenameTest", "old\r\n"));
}

void addDummies()
{
    QTest::addColumn<QString>("dummy");
    QTest::newRow("Windows dummy") << QStringLiteral("bin\\win64\\setupRenameTest.exe");
    QTest::newRow("Linux dummy") << QStringLiteral("bin\\lx64\\setupRenameTest");
}

} // namespace

void tst_writeAccessTest_standin::linkTakingADummysNameIsNotWrittenThrough_data()
{
    addDummies();
}

// Once the dummy is renamed away, its name is free for anyone on the share: a link put there
// before the dummy is written anew is refused by the write, and the test fails naming the dummy.
void tst_writeAccessTest_standin::linkTakingADummysNameIsNotWrittenThrough()
{
    QFETCH(QString, dummy);
    RootWithOutside root;
    setDummies(root);
    const QString rootPath = root.tree.root() + QLatin1Char('\\');
    bool linked = false;
    // The handle of the rename closes under the dummy's new name.
    zqFaults::pauseBefore("CloseHandle", (rootPath + dummy).toStdU16String(),
                          [&] { linked = root.makeLink(dummy, "farm.cfg"); });

    QVERIFY(!root.engine.testWriteAccess(rootPath));

    QVERIFY(linked);
    QCOMPARE(root.outside.contents("farm.cfg"), QByteArray("outside"));
    QVERIFY(root.isLink(dummy));
    QVERIFY2(root.engine.errorText.startsWith(
                     QStringLiteral("Testing write access failed. Upate cancelled.\n\nUnable to "
                                    "rename/access file '") +
                     root.tree.path(dummy) + QStringLiteral("'\n")),
             qPrintable(root.engine.errorText));
}

void tst_writeAccessTest_standin::programFolderSwapDuringTheTestIsRefused_data()
{
    addDummies();
}

// Another user of the share renames the program folder away while the test renames its dummy, and
// puts a link to a folder of the farm in its place: the folder is held, and stays.
void tst_writeAccessTest_standin::programFolderSwapDuringTheTestIsRefused()
{
    QFETCH(QString, dummy);
    RootWithOutside root;
    setDummies(root);
    const QStringList outsideBefore = root.outside.snapshot();
    const QString rootPath = root.tree.root() + QLatin1Char('\\');
    const QString folder = parentDir(dummy).chopped(1);
    DWORD renameError = ERROR_SUCCESS;
    zqFaults::pauseBefore("SetFileInformationByHandle", (rootPath + dummy).toStdU16String(), [&] {
        const QString path = rootPath + folder;
        if (MoveFileW(FileTree::windowsText(path), FileTree::windowsText(path + "_away")))
            root.makeLink(folder, "programs");
        else
            renameError = GetLastError();
    });

    QVERIFY2(root.engine.testWriteAccess(rootPath), qPrintable(root.engine.errorText));

    QCOMPARE(renameError, DWORD(ERROR_SHARING_VIOLATION));
    QVERIFY(!root.isLink(folder));
    QCOMPARE(root.outside.snapshot(), outsideBefore);
}

void tst_writeAccessTest_standin::programFolderSwappedBehindTheStandinsBackFailsTheTest_data()
{
    addDummies();
}

// A program on the file server that does not go through the share is not held back: the test
// finds the link where its folder was and fails instead of passing.
void tst_writeAccessTest_standin::programFolderSwappedBehindTheStandinsBackFailsTheTest()
{
    QFETCH(QString, dummy);
    RootWithOutside root;
    setDummies(root);
    const QString rootPath = root.tree.root() + QLatin1Char('\\');
    const QString folder = parentDir(dummy).chopped(1);
    bool swapped = false;
    zqFaults::pauseBefore("SetFileInformationByHandle", (rootPath + dummy).toStdU16String(), [&] {
        const QString path = hostPath(root.tree.path(folder));
        swapped = QDir().rename(path, path + "_away") && root.makeLink(folder, "programs");
    });

    QVERIFY(!root.engine.testWriteAccess(rootPath));

    QVERIFY(swapped);
    QCOMPARE(root.engine.errorText, zqRootBoundary::linkOnTheWayText(rootPath, folder, folder) +
                                            QStringLiteral(" Aborting!"));
}

void tst_writeAccessTest_standin::programFolderThatCannotBeHeldFailsTheTest_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("Windows programs") << "bin\\win64";
    QTest::newRow("Linux programs") << "bin\\lx64";
}

// Another program holds a program folder without sharing: nothing would keep it from being
// replaced by a link between the test's look and its writes, so the test writes nothing and fails,
// naming the folder, instead of passing untested.
void tst_writeAccessTest_standin::programFolderThatCannotBeHeldFailsTheTest()
{
    QFETCH(QString, folder);
    const QString rootPath = m_tree->root() + QLatin1Char('\\');
    zqFaults::failCall("CreateFileW", folder.toStdU16String(), ERROR_SHARING_VIOLATION, 1);

    QVERIFY(!m_engine->testWriteAccess(rootPath));

    QVERIFY2(m_engine->errorText.contains(QStringLiteral("'%1' cannot be held open")
                                                  .arg(rootPath + folder)),
             qPrintable(m_engine->errorText));
    QVERIFY(!m_tree->exists("bin/win64/setupRenameTest.exe"));
    QVERIFY(!m_tree->exists("bin/lx64/setupRenameTest"));
}

QTEST_GUILESS_MAIN(tst_writeAccessTest_standin)
#include "tst_writeAccessTest_standin.moc"
