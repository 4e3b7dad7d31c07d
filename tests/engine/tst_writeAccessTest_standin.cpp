// The write-access test when the Windows dummy file cannot be renamed or written: the fault seam
// plays the locked file and the folder that refuses writing.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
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
            << false << QStringLiteral("_wfopen_s") << int(ERROR_ACCESS_DENIED);
    QTest::newRow("renamed dummy file cannot be written anew")
            << true << QStringLiteral("_wfopen_s") << int(ERROR_ACCESS_DENIED);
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

QTEST_GUILESS_MAIN(tst_writeAccessTest_standin)
#include "tst_writeAccessTest_standin.moc"
