// A listing that a dropped share cuts short answers for no name: the names it did not reach may
// still be there.
#include "engine/folderNames.h"
#include "platform/standin/faults.h"
#include "support/fileTree.h"

#include <QtTest>

class tst_folderNames_standin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { zqFaults::clear(); }
    void listingThatBreaksOffAnswersNothing();
};

void tst_folderNames_standin::listingThatBreaksOffAnswersNothing()
{
    FileTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFile("folder\\a.txt"));
    QVERIFY(tree.makeFile("folder\\b.txt"));
    zqFaults::failCall("FindNextFileW", u"folder", ERROR_BAD_NETPATH, 1);

    zqFolderNames names;
    QVERIFY(!names.list(tree.path("folder")));
    for (const QString &name :
         { QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") })
        QCOMPARE(names.entry(name), zqFolderNames::Entry::Unknown);

    QVERIFY(names.list(tree.path("folder")));
    QCOMPARE(names.entry(QStringLiteral("c.txt")), zqFolderNames::Entry::Absent);
}

QTEST_GUILESS_MAIN(tst_folderNames_standin)
#include "tst_folderNames_standin.moc"
