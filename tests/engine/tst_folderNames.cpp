// One listing of a folder answers for the names in it only where a look of each name's own would
// find the same; every other name is left to that look.
#include "engine/folderNames.h"
#include "support/fileTree.h"

#include <QtTest>

Q_DECLARE_METATYPE(zqFolderNames::Entry)

class tst_folderNames : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void folderThatCannotBeListedAnswersNothing();
};

void tst_folderNames::answers_data()
{
    using Entry = zqFolderNames::Entry;
    QTest::addColumn<QString>("name");
    QTest::addColumn<Entry>("expected");

    QTest::newRow("file") << "tool.exe" << Entry::File;
    QTest::newRow("file named in another case") << "TOOL.Exe" << Entry::File;
    QTest::newRow("folder") << "sub" << Entry::Folder;
    QTest::newRow("missing name") << "other.exe" << Entry::Absent;
    // Windows drops trailing dots and spaces and finds a file by its short name too.
    QTest::newRow("trailing dot") << "tool.exe." << Entry::Unknown;
    QTest::newRow("trailing space") << "tool.exe " << Entry::Unknown;
    QTest::newRow("short name") << "TOOL~1.EXE" << Entry::Unknown;
    // Beyond ASCII, Windows compares case by its own table.
    QTest::newRow("name beyond ASCII") << QString::fromUtf8("\xc3\xa4.txt") << Entry::Unknown;
    QTest::newRow("missing name beyond ASCII")
            << QString::fromUtf8("\xc3\xb6.txt") << Entry::Unknown;
}

void tst_folderNames::answers()
{
    QFETCH(QString, name);
    QFETCH(zqFolderNames::Entry, expected);
    FileTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFile("folder\\Tool.exe", "tool"));
    QVERIFY(tree.makeFile(QString::fromUtf8("folder\\\xc3\xa4.txt"), "a"));
    QVERIFY(tree.makeFolder("folder\\sub"));

    zqFolderNames names;
    QVERIFY(names.list(tree.path("folder")));
    QCOMPARE(names.entry(name), expected);
}

// A missing folder is no empty one: none of its names is known to be absent.
void tst_folderNames::folderThatCannotBeListedAnswersNothing()
{
    FileTree tree;
    QVERIFY(tree.isValid());

    zqFolderNames names;
    QVERIFY(!names.list(tree.path("missing")));
    QCOMPARE(names.entry(QStringLiteral("tool.exe")), zqFolderNames::Entry::Unknown);
}

QTEST_GUILESS_MAIN(tst_folderNames)
#include "tst_folderNames.moc"
