// The root boundary's walk: what it may skip and what it must still ask. Links in the root and the
// fault seam are the stand-in's alone.
#include "engine/rootBoundary.h"
#include "platform/standin/faults.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

using zqRootBoundary::FolderChanges;
using zqRootBoundary::LinkCheck;
using zqRootBoundary::PathPart;

Q_DECLARE_METATYPE(zqRootBoundary::FolderChanges)

class tst_rootBoundary_standin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { zqFaults::clear(); }
    void climbBelowAMissingFolderIsRefused_data();
    void climbBelowAMissingFolderIsRefused();
    void linkBelowAFolderThatCannotBeAskedIsRefused();
    void missingFolderIsAskedAgainUnlessThePhaseMakesNone_data();
    void missingFolderIsAskedAgainUnlessThePhaseMakesNone();
    void walkTellsWhatThePathItselfIs();
    void foldersOnTheWayAreHeldUntilTheWayIsLeft();
    void folderReplacedBehindTheHoldIsFoundWhenLetGo();
};

namespace {

QString rootOf(const RootWithOutside &root)
{
    return root.tree.root() + QLatin1Char('\\');
}

} // namespace

// Nothing below a missing folder is asked about, but a name that climbs up is refused by its text.
void tst_rootBoundary_standin::climbBelowAMissingFolderIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("link");
    QTest::newRow("missing, then ..") << "absent\\..\\..\\x"
                                      << "absent\\..";
    QTest::newRow("missing twice, then dot and blank") << "absent\\deeper\\. \\x"
                                                       << "absent\\deeper\\. ";
    QTest::newRow("present, then ..") << "present\\..\\x"
                                      << "present\\..";
}

void tst_rootBoundary_standin::climbBelowAMissingFolderIsRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, link);
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.tree.makeFolder("present"));
    for (const FolderChanges changes : { FolderChanges::mayCreate, FolderChanges::none }) {
        LinkCheck links(rootOf(root), changes);
        QCOMPARE(links.linkOnTheWay(path), link);
    }
}

// A folder that cannot be asked about is not taken as missing: a link below it is still found.
void tst_rootBoundary_standin::linkBelowAFolderThatCannotBeAskedIsRefused()
{
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.outside.makeFile("programs/zqOld.exe", "outside"));
    QVERIFY(root.makeLink("locked/bin", "programs"));
    // Once: the folder is asked before the link below it.
    zqFaults::failCall("GetFileAttributesW", u"locked", ERROR_ACCESS_DENIED, 1);

    LinkCheck links(rootOf(root), FolderChanges::none);
    QCOMPARE(links.linkOnTheWay(QStringLiteral("locked\\bin\\zqOld.exe")),
             QStringLiteral("locked\\bin"));
}

// The copy phase makes folders: a folder it saw missing may be there, as a link, the next time.
// A phase that makes none keeps what it saw.
void tst_rootBoundary_standin::missingFolderIsAskedAgainUnlessThePhaseMakesNone_data()
{
    QTest::addColumn<FolderChanges>("changes");
    QTest::addColumn<QString>("link");
    QTest::newRow("may create") << FolderChanges::mayCreate << "later";
    QTest::newRow("none") << FolderChanges::none << "";
}

void tst_rootBoundary_standin::missingFolderIsAskedAgainUnlessThePhaseMakesNone()
{
    QFETCH(FolderChanges, changes);
    QFETCH(QString, link);
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.outside.makeFolder("programs"));
    LinkCheck links(rootOf(root), changes);
    QCOMPARE(links.linkOnTheWay(QStringLiteral("later\\zqOld.exe")), QString());

    QVERIFY(root.makeLink("later", "programs"));
    QCOMPARE(links.linkOnTheWay(QStringLiteral("later\\zqOld.exe")), link);
}

// What the walk saw of the last part is what a caller needs to decide on it without a look of its
// own: a file, a folder, or missing (also when a folder on its way is).
void tst_rootBoundary_standin::walkTellsWhatThePathItselfIs()
{
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.tree.makeFile("bin/zqClient.exe", "program"));
    LinkCheck links(rootOf(root), FolderChanges::none);

    PathPart file;
    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("bin\\zqClient.exe"), &file));
    QVERIFY(file.isFile());
    PathPart folder;
    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("bin"), &folder));
    QVERIFY(folder.isFolder());
    PathPart absent;
    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("bin\\zqServer.exe"), &absent));
    QVERIFY(absent.isMissing());
    PathPart behindAbsent;
    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("gone\\deeper\\x.exe"), &behindAbsent));
    QVERIFY(behindAbsent.isMissing());
}

namespace {

DWORD renameFailure(const RootWithOutside &root, const QString &relative)
{
    const QString folder = root.tree.path(relative);
    const QString away = folder + QStringLiteral("_away");
    if (!MoveFileW(FileTree::windowsText(folder), FileTree::windowsText(away)))
        return GetLastError();
    return MoveFileW(FileTree::windowsText(away), FileTree::windowsText(folder))
                   ? ERROR_SUCCESS
                   : ERROR_INVALID_FUNCTION;
}

} // namespace

// The folders of one way are held, the deepest let go first once a path goes another way; the
// last part, which the phase may delete or rename, is never held.
void tst_rootBoundary_standin::foldersOnTheWayAreHeldUntilTheWayIsLeft()
{
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.tree.makeFile("a/b/x.txt", "x"));
    QVERIFY(root.tree.makeFile("a/c/y.txt", "y"));
    LinkCheck links(rootOf(root), FolderChanges::none);

    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("a\\b\\x.txt")));
    QCOMPARE(renameFailure(root, "a/b"), DWORD(ERROR_SHARING_VIOLATION));
    QCOMPARE(renameFailure(root, "a"), DWORD(ERROR_SHARING_VIOLATION));
    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("a\\c")));
    QCOMPARE(renameFailure(root, "a/b"), DWORD(ERROR_SUCCESS));
    QCOMPARE(renameFailure(root, "a/c"), DWORD(ERROR_SUCCESS));
    QCOMPARE(renameFailure(root, "a"), DWORD(ERROR_SHARING_VIOLATION));
    bool whole = false;
    QCOMPARE(links.holdWay(QStringLiteral("a\\c"), &whole), QString());
    QVERIFY(whole);
    QCOMPARE(renameFailure(root, "a/c"), DWORD(ERROR_SHARING_VIOLATION));
    links.release();
    QCOMPARE(renameFailure(root, "a"), DWORD(ERROR_SUCCESS));
    QVERIFY(links.replacedFolder().isEmpty());
}

// A host program that does not keep to the holds may still swap a folder; letting it go tells.
void tst_rootBoundary_standin::folderReplacedBehindTheHoldIsFoundWhenLetGo()
{
    RootWithOutside root;
    QVERIFY(root.isValid());
    QVERIFY(root.tree.makeFile("a/b/x.txt", "x"));
    QVERIFY(root.outside.makeFolder("elsewhere"));
    LinkCheck links(rootOf(root), FolderChanges::none);
    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("a\\b\\x.txt")));

    const QString folder = hostPath(root.tree.path("a/b"));
    QVERIFY(QDir().rename(folder, folder + QStringLiteral("_away")));
    QVERIFY(root.makeLink("a/b", "elsewhere"));
    QVERIFY(!links.leadsOutsideRoot(QStringLiteral("a\\b\\x.txt")));
    QVERIFY(links.replacedFolder().isEmpty());
    links.release();
    QCOMPARE(links.replacedFolder(), QStringLiteral("a\\b"));
}

QTEST_GUILESS_MAIN(tst_rootBoundary_standin)
#include "tst_rootBoundary_standin.moc"
