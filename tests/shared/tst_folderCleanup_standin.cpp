// The clean-up meeting symbolic links, made here as the host makes them: the stand-in shows them
// as Windows shows its links, reparse points that are removed themselves.
#include "shared/folderCleanup.h"
#include "support/fileTree.h"

#include <QtTest>

class tst_folderCleanup_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linksAreRemovedNotFollowed_data();
    void linksAreRemovedNotFollowed();

private:
    FileTree *m_tree = nullptr;
    // Holds every link target. Its entries are compared before and after, to show that nothing was
    // deleted through a link.
    FileTree *m_outside = nullptr;
};

void tst_folderCleanup_standin::init()
{
    m_tree = new FileTree;
    m_outside = new FileTree;
    QVERIFY(m_tree->isValid());
    QVERIFY(m_outside->isValid());
}

void tst_folderCleanup_standin::cleanup()
{
    delete m_tree;
    delete m_outside;
    m_tree = nullptr;
    m_outside = nullptr;
}

void tst_folderCleanup_standin::linksAreRemovedNotFollowed_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QString>("pointsTo"); // in the outside tree; empty: a link to nothing
    QTest::addColumn<bool>("removeFolder");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("endings"); // empty: none given
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("left"); // of the tree; the outside tree never changes

    const QStringList none;
    // The link is removed, not followed: the outside folder and its files survive.
    QTest::newRow("link to a folder, recursive")
            << "link"
            << "folder" << false << true << none << true << QStringList({ "cleaned/" });
    QTest::newRow("link to a folder, the folder removed")
            << "link"
            << "folder" << true << true << none << true << QStringList();
    // Without recursion the link is left as a sub-folder would be. Since removeFolder is false,
    // the call still succeeds.
    QTest::newRow("link to a folder, not recursive: left like a sub-folder")
            << "link"
            << "folder" << false << false << none << true
            << QStringList({ "cleaned/", "cleaned/link" });
    // A link named with an ending goes like a matching folder, and the cleaned folder goes after
    // it.
    QTest::newRow("link to a folder named by the endings")
            << "x.folder"
            << "folder" << true << true << QStringList({ ".folder" }) << true << QStringList();
    // The non-matching link stays and keeps the cleaned folder, yet the call reports true.
    QTest::newRow("link to a folder not named by the endings")
            << "link"
            << "folder" << true << true << QStringList({ ".folder" }) << true
            << QStringList({ "cleaned/", "cleaned/link" });
    QTest::newRow("link to a file")
            << "link.txt"
            << "folder/file.txt" << false << false << none << true << QStringList({ "cleaned/" });
    QTest::newRow("link to a read-only file")
            << "link.txt"
            << "readOnly.txt" << false << false << none << true << QStringList({ "cleaned/" });
    // Its target "nothing" is never created, so the link points to no file.
    QTest::newRow("link to nothing")
            << "dangling"
            << "" << false << true << none << true << QStringList({ "cleaned/" });
}

void tst_folderCleanup_standin::linksAreRemovedNotFollowed()
{
    QFETCH(QString, linkName);
    QFETCH(QString, pointsTo);
    QFETCH(bool, removeFolder);
    QFETCH(bool, recursive);
    QFETCH(QStringList, endings);
    QFETCH(bool, result);
    QFETCH(QStringList, left);
    QVERIFY(m_outside->makeFile("folder/file.txt", "outside"));
    QVERIFY(m_outside->makeFile("folder/sub/deeper.log", "outside"));
    QVERIFY(m_outside->makeFile("readOnly.txt", "outside"));
    QVERIFY(m_outside->setReadOnly("readOnly.txt"));
    // Taken after the target is made read-only; the outside tree must match it at the end.
    const QStringList outsideBefore = m_outside->entries();
    QVERIFY(m_tree->makeFolder("cleaned"));
    const QString target = pointsTo.isEmpty() ? hostPath(m_outside->path("nothing"))
                                              : hostPath(m_outside->path(pointsTo));
    // The last row needs this call to succeed for a target that was never made.
    QVERIFY(QFile::link(target, hostPath(m_tree->path("cleaned/" + linkName))));

    QCOMPARE(deleteFolderContents(m_tree->path("cleaned"), removeFolder, recursive, -1,
                                  endings.isEmpty() ? nullptr : &endings),
             result);
    // Entries keep their "cleaned/" prefix here, so an empty list means the cleaned folder itself
    // was removed.
    QCOMPARE(m_tree->entries(), left);
    QCOMPARE(m_outside->entries(), outsideBefore);
    // The owner can still read the target and still cannot write it. Removing the link did not
    // clear the target's read-only flag.
    QVERIFY(QFileInfo(hostPath(m_outside->path("readOnly.txt"))).permissions() &
            QFileDevice::ReadOwner);
    QVERIFY(!(QFileInfo(hostPath(m_outside->path("readOnly.txt"))).permissions() &
              QFileDevice::WriteOwner));
}

QTEST_GUILESS_MAIN(tst_folderCleanup_standin)
#include "tst_folderCleanup_standin.moc"
