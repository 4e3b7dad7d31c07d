/*
 * Builds a small folder under "cleaned/" in a fresh FileTree for each data row, runs
 * deleteFolderContents or CFolderEmptying on it, and compares what is left. build() turns a row's
 * entries into files and folders with ages and read-only flags. remaining() lists what survives
 * relative to the cleaned folder, with "." for the folder itself. Each row therefore checks one
 * return value and one list. init() and cleanup() give every row its own tree, so no row sees
 * another row's files.
 */
#include "shared/fileOperations.h"
#include "shared/folderCleanup.h"
#include "support/fileTree.h"

#include <QtTest>

namespace {

// The trailing '/' lets entries be appended directly. It is also how the tree lists a folder, and
// remaining() matches that form exactly.
const QString cleaned = QStringLiteral("cleaned/");

// Builds the folder to clean from entries written as "name" (a file), "name/" (a folder),
// "name@minutes" (a file of that age) or "name!" (a read-only file); parents are made as needed.
bool build(const FileTree &tree, const QStringList &entries)
{
    if (!tree.makeFolder(cleaned))
        return false;
    // entry is taken by value because markers are chopped off it. '!' is stripped before '@' is
    // looked for, so "x@10!" gives a read-only file named x that is ten minutes old.
    for (QString entry : entries) {
        // A folder entry keeps its slash, is made as it stands and skips every file step.
        if (entry.endsWith(QLatin1Char('/'))) {
            if (!tree.makeFolder(cleaned + entry))
                return false;
            continue;
        }
        const bool readOnly = entry.endsWith(QLatin1Char('!'));
        if (readOnly)
            entry.chop(1);
        const int at = entry.indexOf(QLatin1Char('@'));
        // Without '@' the whole entry is the name; "old.log@4320" names "cleaned/old.log".
        const QString name = cleaned + (at < 0 ? entry : entry.left(at));
        // Each file holds its own relative path as UTF-8 text, so no file is empty.
        if (!tree.makeFile(name, name.toUtf8()))
            return false;
        if (at >= 0) {
            CTimeValue time(true);
            // The number after '@' counts minutes and is taken off the seconds field:
            // "old.log@4320" loses 4320 * 60 = 259200, which is three days.
            time.seconds -= entry.mid(at + 1).toLongLong() * 60;
            if (!setFileTimes(tree.path(name), &time))
                return false;
        }
        // Read-only is set last, after the contents and times are already written.
        if (readOnly && !tree.setReadOnly(name))
            return false;
    }
    return true;
}

// What is left of the cleaned folder: its entries, "cleaned/" itself while it stands.
QStringList remaining(const FileTree &tree)
{
    QStringList entries = tree.entries();
    for (QString &entry : entries)
        entry = entry == cleaned ? QStringLiteral(".") : entry.mid(cleaned.size());
    return entries;
}

} // namespace

class tst_folderCleanup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cleansFolder_data();
    void cleansFolder();
    void missingFolderChangesNothing_data();
    void missingFolderChangesNothing();
    void emptyingKeepsAFolderInside_data();
    void emptyingKeepsAFolderInside();

private:
    // Made by init() and freed by cleanup() around every data row.
    FileTree *m_tree = nullptr;
};

void tst_folderCleanup::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
}

void tst_folderCleanup::cleanup()
{
    delete m_tree;
    m_tree = nullptr;
}

void tst_folderCleanup::cleansFolder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("removeFolder");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<int>("minAgeMinutes");
    QTest::addColumn<QStringList>("endings"); // empty: none given
    QTest::addColumn<bool>("result");
    // "." is the cleaned folder itself.
    QTest::addColumn<QStringList>("left");

    // Both lists are empty but mean different things. none is an endings list, which the test
    // passes as a null pointer. gone is a "left" list without even ".".
    const QStringList none;
    const QStringList folderEnding = { ".folder" };
    const QStringList gone;

    QTest::newRow("everything goes, the folder stays")
            << QStringList({ "a.txt", "sub/b.txt", "sub/deeper/c.txt", "empty/" }) << false << true
            << -1 << none << true << QStringList({ "." });
    QTest::newRow("everything goes, the folder too")
            << QStringList({ "a.txt", "sub/b.txt", "empty/" }) << true << true << -1 << none << true
            << gone;
    // a.txt is still deleted, but the sub-folder is neither entered nor removed. The folder
    // therefore cannot be removed, and the call returns false.
    QTest::newRow("not recursive: the sub-folder stays and the removal fails")
            << QStringList({ "a.txt", "sub/b.txt" }) << true << false << -1 << none << false
            << QStringList({ ".", "sub/", "sub/b.txt" });
    // 1440 minutes is one day. young.log, at 120 minutes, stays; old.log, at 4320 minutes, goes.
    // The kept file keeps the folder too, yet the call reports true.
    QTest::newRow("minimum age of a day: two hours stays, three days go")
            << QStringList({ "young.log@120", "old.log@4320" }) << true << true << 1440 << none
            << true << QStringList({ ".", "young.log" });
    QTest::newRow("minimum age 0 is any age")
            << QStringList({ "young.log@1" }) << true << false << 0 << none << true << gone;
    // Here the young file sits in a sub-folder, which then cannot be removed, so the call reports
    // false.
    QTest::newRow("young file in a sub-folder: the removal fails")
            << QStringList({ "sub/young.log@10", "sub/old.log@100" }) << true << true << 60 << none
            << false << QStringList({ ".", "sub/", "sub/young.log" });
    QTest::newRow("read-only file") << QStringList({ "guarded.txt!" }) << false << false << -1
                                    << none << true << QStringList({ "." });
    QTest::newRow("only x.folder: deleted and the folder removed")
            << QStringList({ "x.folder" }) << true << false << -1 << folderEnding << true << gone;
    // With endings given, only matching files go. a.txt stays and keeps the folder, and the call
    // still succeeds.
    QTest::newRow("x.folder and a.txt: a.txt and the folder stay")
            << QStringList({ "x.folder", "a.txt" }) << true << false << -1 << folderEnding << true
            << QStringList({ ".", "a.txt" });
    QTest::newRow("endings match without regard to case")
            << QStringList({ "X.FOLDER" }) << true << false << -1 << folderEnding << true << gone;
    QTest::newRow("a matching file makes the folder go without removeFolder")
            << QStringList({ "x.folder" }) << false << false << -1 << folderEnding << true << gone;
    // A folder whose own name carries an ending goes with everything in it, whatever its files are
    // called.
    QTest::newRow("sub.folder goes whole, whatever its files' names")
            << QStringList({ "keep.txt", "sub.folder/a.txt", "sub.folder/b.log",
                             "sub.folder/inner/c.dat" })
            << false << true << -1 << folderEnding << true << QStringList({ ".", "keep.txt" });
    // plain goes with its only file. The cleaned folder stays, empty, even though removeFolder is
    // true.
    QTest::newRow("plain holding only x.folder: plain goes, its parent stays")
            << QStringList({ "plain/x.folder" }) << true << true << -1 << folderEnding << true
            << QStringList({ "." });
    // Every .log goes at every depth. s/t held only c.log and goes with it, while s keeps b.txt.
    QTest::newRow("endings at every level")
            << QStringList({ "a.log", "a.txt", "s/b.log", "s/b.txt", "s/t/c.log" }) << false << true
            << -1 << QStringList({ ".log" }) << true
            << QStringList({ ".", "a.txt", "s/", "s/b.txt" });
    QTest::newRow("matching file too young stays")
            << QStringList({ "young.log@10", "old.log@100" }) << true << false << 60
            << QStringList({ ".log" }) << true << QStringList({ ".", "young.log" });
    // Without recursion, sub is not entered even though it holds a matching file, so the call
    // returns false.
    QTest::newRow("not recursive with endings: a sub-folder is left alone")
            << QStringList({ "sub/x.folder" }) << true << false << -1 << folderEnding << false
            << QStringList({ ".", "sub/", "sub/x.folder" });
}

void tst_folderCleanup::cleansFolder()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, removeFolder);
    QFETCH(bool, recursive);
    QFETCH(int, minAgeMinutes);
    QFETCH(QStringList, endings);
    QFETCH(bool, result);
    QFETCH(QStringList, left);
    QVERIFY(build(*m_tree, entries));

    // An empty endings column is passed as a null pointer, so no row passes a non-null empty list.
    QCOMPARE(deleteFolderContents(m_tree->path(cleaned), removeFolder, recursive, minAgeMinutes,
                                  endings.isEmpty() ? nullptr : &endings),
             result);
    QCOMPARE(remaining(*m_tree), left);
}

void tst_folderCleanup::missingFolderChangesNothing_data()
{
    QTest::addColumn<QString>("folder");

    QTest::newRow("missing folder") << "missing";
    // Names an existing file, written with a backslash, where a folder is expected.
    QTest::newRow("file") << "cleaned\\file.txt";
}

void tst_folderCleanup::missingFolderChangesNothing()
{
    QFETCH(QString, folder);
    QVERIFY(build(*m_tree, { "file.txt" }));

    // A path that is no folder and an empty path both return true and delete nothing, even with
    // removeFolder and recursion on.
    QVERIFY(deleteFolderContents(m_tree->path(folder), true, true, -1, nullptr));
    QVERIFY(deleteFolderContents(QString(), true, true, -1, nullptr));
    QCOMPARE(remaining(*m_tree), QStringList({ ".", "file.txt" }));
}

void tst_folderCleanup::emptyingKeepsAFolderInside_data()
{
    QTest::addColumn<QString>("kept"); // below the cleaned folder; "" for none
    QTest::addColumn<bool>("emptied");

    QTest::newRow("nothing kept") << "" << true;
    QTest::newRow("kept folder one level down") << "a/" << false;
    // Had removal started before the walk reached z/deep/deeper, a.txt or b.txt would already be
    // gone, and the tree would differ from before.
    QTest::newRow("kept folder deep down, found after others") << "z/deep/deeper/" << false;
    QTest::newRow("the folder itself kept") << "." << false;
    // "cleaned/.." is the tree root above the cleaned folder. A kept folder there does not stop
    // the emptying.
    QTest::newRow("kept folder above") << ".." << true;
}

// Nothing goes before every folder has been looked at.
void tst_folderCleanup::emptyingKeepsAFolderInside()
{
    QFETCH(QString, kept);
    QFETCH(bool, emptied);
    QVERIFY(build(*m_tree, { "a/a.txt", "b.txt", "z/deep/deeper/x.txt", "z/y.txt" }));
    QVector<FileIdentity> keptFolders;
    if (!kept.isEmpty()) {
        FileIdentity identity;
        // The path must exist. prepare receives only this identity, never the path text.
        QVERIFY(fileIdentity(m_tree->path(cleaned + kept), &identity));
        keptFolders.append(identity);
    }
    // Taken before prepare, so a refused emptying can be shown to have changed nothing.
    const QStringList before = remaining(*m_tree);

    CFolderEmptying emptying;
    // prepare returns false when a kept folder is the cleaned folder or lies inside it.
    QCOMPARE(emptying.prepare(m_tree->path(cleaned), keptFolders), emptied);
    // carryOut succeeds either way. After a refusal it removes nothing; otherwise only the cleaned
    // folder is left.
    QVERIFY(emptying.carryOut());
    QCOMPARE(remaining(*m_tree), emptied ? QStringList{ "." } : before);
}

QTEST_GUILESS_MAIN(tst_folderCleanup)
#include "tst_folderCleanup.moc"
