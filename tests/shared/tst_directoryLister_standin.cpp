// Listings that only the stand-in's host can hold: names that differ only in case, symbolic
// links made as the host makes them, and the reparse points that only Windows makes, as the
// stand-in's test seam presents them.
#include "platform/standin/faults.h"
#include "shared/CDirectoryLister.h"
#include "support/fileTree.h"

#include <QtTest>

class tst_directoryLister_standin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sortsByCase_data();
    void sortsByCase();
    void linksReportedAsThemselves_data();
    void linksReportedAsThemselves();
    void otherReparsePointsAreWhatTheyShow_data();
    void otherReparsePointsAreWhatTheyShow();
    void listingThatBreaksOffDidNotEndWhole();
};

void tst_directoryLister_standin::cleanup()
{
    zqFaults::clear();
}

void tst_directoryLister_standin::sortsByCase_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("ascending") << false << QStringList({ "B", "a", "b" });
    QTest::newRow("descending") << true << QStringList({ "b", "a", "B" });
}

void tst_directoryLister_standin::sortsByCase()
{
    QFETCH(bool, descending);
    QFETCH(QStringList, names);
    FileTree tree;
    QVERIFY(tree.isValid());
    // Made by their host names: through the path mapping "B" would find "b".
    const QStringList made = { "b", "B", "a" };
    for (int i = 0; i < made.size(); ++i) {
        QFile file(hostPath(tree.root()) + QLatin1Char('/') + made.at(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(i + 1, 'x')), qint64(i + 1));
    }

    CDirectoryLister lister;
    lister.open(tree.root(), false, false, true, descending);
    QStringList listed;
    while (lister.next()) {
        listed.append(lister.name());
        QCOMPARE(lister.size(), qint64(made.indexOf(lister.name()) + 1));
    }
    QCOMPARE(listed, names);
}

void tst_directoryLister_standin::linksReportedAsThemselves_data()
{
    QTest::addColumn<QString>("pointsTo");
    QTest::addColumn<bool>("isDir");

    QTest::newRow("link to a folder") << "folder" << true;
    QTest::newRow("link to a file") << "file.bin" << false;
    QTest::newRow("link to nothing") << "nothing" << false;
}

void tst_directoryLister_standin::linksReportedAsThemselves()
{
    QFETCH(QString, pointsTo);
    QFETCH(bool, isDir);
    FileTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFile("folder/inside.txt"));
    QVERIFY(tree.makeFile("file.bin", QByteArray(300, 'x')));
    QVERIFY(tree.makeFolder("listed"));
    QVERIFY(QFile::link(hostPath(tree.path(pointsTo)), hostPath(tree.path("listed/link"))));

    for (bool collectFirst : { false, true }) {
        CDirectoryLister lister;
        lister.open(tree.path("listed"), true, collectFirst, false, false);
        QVERIFY(lister.next());
        QCOMPARE(lister.name(), QStringLiteral("link"));
        QVERIFY(lister.isLink());
        QVERIFY(lister.attributes() & FILE_ATTRIBUTE_REPARSE_POINT);
        QCOMPARE(lister.isDir(), isDir);
        QCOMPARE(bool(lister.attributes() & FILE_ATTRIBUTE_DIRECTORY), isDir);
        // The link's own size, not its file's.
        QCOMPARE(lister.size(), qint64(0));
        QVERIFY(!lister.next());
    }
}

// A deduplicated file or a cloud file's placeholder carries the reparse attribute, but is no link.
void tst_directoryLister_standin::otherReparsePointsAreWhatTheyShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("reparseTag");
    QTest::addColumn<bool>("isDir");

    QTest::newRow("deduplicated file") << "file.bin" << uint(IO_REPARSE_TAG_DEDUP) << false;
    QTest::newRow("cloud file's placeholder") << "file.bin" << uint(IO_REPARSE_TAG_CLOUD) << false;
    QTest::newRow("folder of cloud files") << "folder" << uint(IO_REPARSE_TAG_CLOUD) << true;
}

void tst_directoryLister_standin::otherReparsePointsAreWhatTheyShow()
{
    QFETCH(QString, name);
    QFETCH(uint, reparseTag);
    QFETCH(bool, isDir);
    FileTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFile("listed/file.bin", "data"));
    QVERIFY(tree.makeFolder("listed/folder"));
    zqFaults::presentAsReparsePoint(("listed\\" + name).toStdU16String(), reparseTag);

    for (bool collectFirst : { false, true }) {
        CDirectoryLister lister;
        lister.open(tree.path("listed"), true, collectFirst, true, false);
        QVERIFY(lister.next());
        QCOMPARE(lister.name(), QStringLiteral("file.bin"));
        QCOMPARE(bool(lister.attributes() & FILE_ATTRIBUTE_REPARSE_POINT), !isDir);
        QVERIFY(!lister.isLink());
        QCOMPARE(lister.size(), qint64(4));
        QVERIFY(lister.next());
        QCOMPARE(lister.name(), QStringLiteral("folder"));
        QCOMPARE(bool(lister.attributes() & FILE_ATTRIBUTE_REPARSE_POINT), isDir);
        QVERIFY(!lister.isLink());
        QVERIFY(lister.isDir());
    }
}

// A share that drops in the middle of a listing ends it as the end of the folder would; only
// the listing can tell that the names it did not reach may still be there.
void tst_directoryLister_standin::listingThatBreaksOffDidNotEndWhole()
{
    FileTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFile("listed/a.txt"));
    QVERIFY(tree.makeFile("listed/b.txt"));

    for (bool collectFirst : { false, true }) {
        zqFaults::failCall("FindNextFileW", u"listed", ERROR_BAD_NETPATH, 1);
        CDirectoryLister lister;
        lister.open(tree.path("listed"), true, collectFirst, false, false);
        while (lister.next()) {}
        QVERIFY(!lister.endedWhole());

        lister.open(tree.path("listed"), true, collectFirst, false, false);
        while (lister.next()) {}
        QVERIFY(lister.endedWhole());
    }
}

QTEST_GUILESS_MAIN(tst_directoryLister_standin)
#include "tst_directoryLister_standin.moc"
