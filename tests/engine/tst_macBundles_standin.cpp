// The check of the Mac bundles where the stand-in alone can set the scene: symbolic links inside a
// bundle, and a file that refuses deletion.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

namespace {

// Covers the Mac bundle check where links or an injected failure are needed: symbolic links inside
// a bundle, a bundle that is itself a link, and a file whose deletion zqFaults makes fail. Each
// test starts from a tree that holds zqClient.app's Info.plist and two files under outside/ for
// links to point at. It sets macFileList, runs verify() and compares the log and the tree. The
// unchanged outside files show that nothing was deleted through a link.
const QByteArray infoPlist = "bin/mac64/zqClient.app/Contents/Info.plist";
const QString heading = QStringLiteral("Verify Mac AppBundles...");

} // namespace

class tst_macBundles_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linksAreJudgedAsEntriesAndNeverFollowed_data();
    void linksAreJudgedAsEntriesAndNeverFollowed();
    void bundleThatIsALinkIsNotEntered();
    void fileThatRefusesDeletionIsLoggedAndTheWalkGoesOn();

private:
    QStringList verify();

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_macBundles_standin::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
    QVERIFY(m_tree->makeFile(infoPlist, "plist"));
    QVERIFY(m_tree->makeFile("outside/folder/keep.txt", "outside"));
    QVERIFY(m_tree->makeFile("outside/file.dylib", "outside"));
}

void tst_macBundles_standin::cleanup()
{
    // The injected failure is cleared first, so a fault set by one test cannot reach the next
    // test's deletions.
    zqFaults::clear();
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

// Returns the lines loggedStep collects while verifyMacAppBundles runs on the root with a trailing
// backslash.
QStringList tst_macBundles_standin::verify()
{
    QStringList log;
    loggedStep(
            m_engine, [this] { m_engine->verifyMacAppBundles(m_tree->root() + QLatin1Char('\\')); },
            &log);
    return log;
}

// Bundles hold links to their frameworks' current versions; a link that leads out of the bundle
// must never cost what it leads to.
void tst_macBundles_standin::linksAreJudgedAsEntriesAndNeverFollowed_data()
{
    // link is the link's path inside zqClient.app, target the path it points at, and listed says
    // whether the link's path is added to macFileList.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("listed");

    const QString folderLink = QStringLiteral("bin/mac64/zqClient.app/Contents/Frameworks/Current");
    const QString fileLink = QStringLiteral("bin/mac64/zqClient.app/Contents/MacOS/lib.dylib");
    // The unlisted link is deleted as an entry of its own, while the folder it points at and
    // keep.txt inside it remain.
    QTest::newRow("unlisted link to a folder outside goes alone")
            << folderLink << "outside/folder" << false;
    QTest::newRow("listed link to a folder outside stays")
            << folderLink << "outside/folder" << true;
    QTest::newRow("unlisted link to a file outside goes alone")
            << fileLink << "outside/file.dylib" << false;
    QTest::newRow("listed link to a file outside stays")
            << fileLink << "outside/file.dylib" << true;
}

void tst_macBundles_standin::linksAreJudgedAsEntriesAndNeverFollowed()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, listed);
    // Creates the link's parent first: section(..., 0, -2) drops the last component, so
    // .../Contents/Frameworks/Current gives .../Contents/Frameworks.
    QVERIFY(m_tree->makeFolder(link.section(QLatin1Char('/'), 0, -2)));
    QVERIFY(makeLink(*m_tree, link, *m_tree, target));
    m_engine->macFileList = { infoPlist };
    if (listed)
        m_engine->macFileList.append(link.toUtf8());

    const QStringList log = verify();

    QCOMPARE(log, QStringList{ heading });
    // An unlisted link is gone and a listed one is still a link; the contents compared below show
    // that only the link itself was removed.
    QCOMPARE(isLink(*m_tree, link), listed);
    QVERIFY(m_tree->exists(infoPlist));
    QCOMPARE(m_tree->contents("outside/folder/keep.txt"), QByteArray("outside"));
    QCOMPARE(m_tree->contents("outside/file.dylib"), QByteArray("outside"));
}

void tst_macBundles_standin::bundleThatIsALinkIsNotEntered()
{
    // Linked.app points at outside/folder, whose keep.txt no line lists, so entering the link
    // would put keep.txt up for deletion.
    QVERIFY(makeLink(*m_tree, "bin/mac64/Linked.app", *m_tree, "outside/folder"));
    // A line names Linked.app's Info.plist, so the bundle counts as known, and keep.txt survives
    // only because the link is not entered.
    m_engine->macFileList = { infoPlist, "bin/mac64/Linked.app/Contents/Info.plist" };

    const QStringList log = verify();

    QCOMPARE(log, QStringList{ heading });
    QVERIFY(isLink(*m_tree, "bin/mac64/Linked.app"));
    QCOMPARE(m_tree->contents("outside/folder/keep.txt"), QByteArray("outside"));
}

void tst_macBundles_standin::fileThatRefusesDeletionIsLoggedAndTheWalkGoesOn()
{
    m_engine->macFileList = { infoPlist };
    QVERIFY(m_tree->makeFile("bin/mac64/zqClient.app/Contents/a.dylib", "a"));
    QVERIFY(m_tree->makeFile("bin/mac64/zqClient.app/Contents/b.dylib", "b"));
    // Makes the DeleteFileW call for a.dylib fail with ERROR_ACCESS_DENIED, while b.dylib is
    // deleted normally.
    zqFaults::failCall("DeleteFileW", u"a.dylib", ERROR_ACCESS_DENIED);

    const QStringList log = verify();

    // The error line names the file by its path relative to the root and ends with the system text
    // for the error; it is the only line after the heading.
    QCOMPARE(log,
             QStringList({ heading,
                           "Error deleting file bin/mac64/zqClient.app/Contents/a.dylib: Unable to "
                           "delete file; " +
                                   errorTextW(ERROR_ACCESS_DENIED).toQString() + "." }));
    QVERIFY(m_tree->exists("bin/mac64/zqClient.app/Contents/a.dylib"));
    // b.dylib is gone, so the walk went on after a.dylib failed.
    QVERIFY(!m_tree->exists("bin/mac64/zqClient.app/Contents/b.dylib"));
    QVERIFY(m_tree->exists(infoPlist));
}

QTEST_GUILESS_MAIN(tst_macBundles_standin)
#include "tst_macBundles_standin.moc"
