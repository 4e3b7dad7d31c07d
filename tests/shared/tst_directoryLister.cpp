/*
 * Exercises CDirectoryLister on real files laid out by FileTree, with a fresh tree for each test
 * function. Each test calls open with a path and four flags, which the rows show to be: list
 * folders too, collect the whole listing first, sort by name and sort descending. It then walks
 * the entries with next until that returns false, and checks name, fullPath, isDir, size,
 * fileTime, count and endedWhole. Many cases run both live and collected, since the two modes must
 * agree. One test drives zqDirectoryLister::entryTime directly with hand-built FILETIME values.
 */
#include "shared/CDirectoryLister.h"
#include "support/fileTree.h"

#include <QtTest>

namespace {

// One reported entry, copied out right after next, because the lister's accessors describe only
// the entry it is on.
struct Entry
{
    QString name;
    QString fullPath;
    bool isDir;
};

// Every entry of one listing, in the order given.
QList<Entry> listAll(CDirectoryLister &lister)
{
    QList<Entry> entries;
    while (lister.next())
        entries.append({ lister.name(), lister.fullPath(), lister.isDir() });
    return entries;
}

QStringList namesOf(const QList<Entry> &entries)
{
    QStringList names;
    for (const Entry &entry : entries)
        names.append(entry.name);
    return names;
}

QStringList sorted(QStringList names)
{
    // Tests that do not ask for sorting compare sorted names, so they do not depend on the order
    // in which the file system returns entries.
    names.sort();
    return names;
}

FILETIME fileTimeOf(quint64 value)
{
    FILETIME time;
    // Splits a 64-bit count into FILETIME's low and high DWORDs; for example, 1 << 32 gives low 0
    // and high 1.
    time.dwLowDateTime = DWORD(value & 0xFFFFFFFFu);
    time.dwHighDateTime = DWORD(value >> 32);
    return time;
}

// FILETIME counts 100 ns units; this is its count at the Unix epoch, so subtracting it and
// dividing by 10,000,000 gives Unix seconds.
constexpr quint64 unixEpochAsFileTime = 116444736000000000ULL;
constexpr quint64 fileTimeUnitsPerSecond = 10000000ULL;

} // namespace

class tst_directoryLister : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pathForms_data();
    void pathForms();
    void emptyPathListsTheRoot();
    void dotEntriesNeverReported_data();
    void dotEntriesNeverReported();
    void endingsFilter_data();
    void endingsFilter();
    void endingsKeptAcrossOpen();
    void collectFirstOnEmptyFolder();
    void missingFolderListsNothing_data();
    void missingFolderListsNothing();
    void endsWholeOnlyAfterTheLastEntry();
    void sortByName_data();
    void sortByName();
    void isDirFalseAfterTheEnd_data();
    void isDirFalseAfterTheEnd();
    void reopenStartsAfresh();
    void sizeAndTime();
    void sizeAbove4GiB();
    void creationTimeForUnwrittenFile_data();
    void creationTimeForUnwrittenFile();
    void cutPatternListsNothing();

private:
    // Created in init and deleted in cleanup, so each test function lists a tree of its own.
    FileTree *m_tree = nullptr;
};

void tst_directoryLister::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
}

void tst_directoryLister::cleanup()
{
    delete m_tree;
    m_tree = nullptr;
}

void tst_directoryLister::pathForms_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("names");

    const QStringList all = { "a.log", "b.log", "c.txt" };
    // Every form must report full paths as root, dir, a backslash and the name. A trailing
    // backslash or slash is not doubled, slashes become backslashes, and a star, a single file or
    // a pattern all keep dir as the prefix.
    QTest::newRow("folder") << "dir"
                            << "dir\\" << all;
    QTest::newRow("folder with trailing backslash") << "dir\\"
                                                    << "dir\\" << all;
    QTest::newRow("folder with slashes") << "dir/"
                                         << "dir\\" << all;
    QTest::newRow("folder and star") << "dir\\*"
                                     << "dir\\" << all;
    QTest::newRow("file") << "dir\\b.log"
                          << "dir\\" << QStringList({ "b.log" });
    QTest::newRow("pattern *.log") << "dir\\*.log"
                                   << "dir\\" << QStringList({ "a.log", "b.log" });
}

void tst_directoryLister::pathForms()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    QFETCH(QStringList, names);
    for (const char *name : { "a.log", "b.log", "c.txt" })
        QVERIFY(m_tree->makeFile(QStringLiteral("dir/") + QLatin1String(name), "x"));
    // The root is joined to each path with a backslash, so the expected prefix matches the form
    // the lister reports.
    const QString root = m_tree->root() + QLatin1Char('\\');

    CDirectoryLister lister;
    lister.open(root + path, false, false, false, false);
    const QList<Entry> entries = listAll(lister);

    QCOMPARE(sorted(namesOf(entries)), names);
    for (const Entry &entry : entries)
        QCOMPARE(entry.fullPath, root + prefix + entry.name);
}

void tst_directoryLister::emptyPathListsTheRoot()
{
    CDirectoryLister lister;
    // An empty path, with folders included, still lists something: each full path is a backslash
    // followed by the name.
    lister.open(QString(), true, false, false, false);
    const QList<Entry> entries = listAll(lister);

    QVERIFY(!entries.isEmpty());
    for (const Entry &entry : entries)
        QCOMPARE(entry.fullPath, QLatin1Char('\\') + entry.name);
}

void tst_directoryLister::dotEntriesNeverReported_data()
{
    QTest::addColumn<bool>("includeFolders");
    QTest::addColumn<bool>("collectFirst");
    QTest::addColumn<QStringList>("names");

    // The . and .. entries never appear, whether listed live or collected; with folders left out,
    // sub goes too.
    QTest::newRow("with folders, live") << true << false << QStringList({ "file.txt", "sub" });
    QTest::newRow("with folders, collected") << true << true << QStringList({ "file.txt", "sub" });
    QTest::newRow("without folders") << false << false << QStringList({ "file.txt" });
}

void tst_directoryLister::dotEntriesNeverReported()
{
    QFETCH(bool, includeFolders);
    QFETCH(bool, collectFirst);
    QFETCH(QStringList, names);
    QVERIFY(m_tree->makeFile("file.txt"));
    QVERIFY(m_tree->makeFolder("sub"));

    CDirectoryLister lister;
    lister.open(m_tree->root(), includeFolders, collectFirst, false, false);
    const QList<Entry> entries = listAll(lister);

    QCOMPARE(sorted(namesOf(entries)), names);
    // Only sub may report isDir, so files are never taken for folders.
    for (const Entry &entry : entries)
        QCOMPARE(entry.isDir, entry.name == QLatin1String("sub"));
}

void tst_directoryLister::endingsFilter_data()
{
    QTest::addColumn<bool>("includeFolders");
    QTest::addColumn<QStringList>("names");

    // a.LOG matches .log and b.tmp matches .TMP, so endings compare without case. c.txt and the
    // file named log match nothing: an ending must be matched whole, and the empty ending adds no
    // match. Folders pass whatever their names, as the folder x.txt shows.
    QTest::newRow("files only") << false << QStringList({ "a.LOG", "b.tmp" });
    QTest::newRow("folders whatever their names")
            << true << QStringList({ "a.LOG", "b.tmp", "x.txt" });
}

void tst_directoryLister::endingsFilter()
{
    QFETCH(bool, includeFolders);
    QFETCH(QStringList, names);
    for (const char *name : { "a.LOG", "b.tmp", "c.txt", "log" })
        QVERIFY(m_tree->makeFile(QLatin1String(name)));
    QVERIFY(m_tree->makeFolder("x.txt"));

    CDirectoryLister lister;
    lister.addNameEndingFilter(QStringLiteral(".log"));
    lister.addNameEndingFilter(QString());
    lister.addNameEndingFilter(QStringLiteral(".TMP"));
    lister.open(m_tree->root(), includeFolders, false, false, false);

    QCOMPARE(sorted(namesOf(listAll(lister))), names);
}

void tst_directoryLister::endingsKeptAcrossOpen()
{
    QVERIFY(m_tree->makeFile("a.log"));
    QVERIFY(m_tree->makeFile("c.txt"));

    CDirectoryLister lister;
    lister.addNameEndingFilter(QStringLiteral(".log"));
    lister.open(m_tree->root(), false, false, false, false);
    // The ending filter stays in force across open, even when the second listing is collected
    // first.
    QCOMPARE(namesOf(listAll(lister)), QStringList({ "a.log" }));
    lister.open(m_tree->root(), false, true, false, false);
    QCOMPARE(namesOf(listAll(lister)), QStringList({ "a.log" }));
}

void tst_directoryLister::collectFirstOnEmptyFolder()
{
    CDirectoryLister lister;
    // For an empty folder collected first, count is 0, and the lister reports neither an entry nor
    // a folder.
    lister.open(m_tree->root(), true, true, false, false);

    QCOMPARE(lister.count(), 0);
    QVERIFY(!lister.next());
    QVERIFY(!lister.isDir());
}

void tst_directoryLister::missingFolderListsNothing_data()
{
    QTest::addColumn<bool>("collectFirst");

    QTest::newRow("live") << false;
    QTest::newRow("collected") << true;
}

void tst_directoryLister::missingFolderListsNothing()
{
    QFETCH(bool, collectFirst);

    CDirectoryLister lister;
    lister.open(m_tree->path("missing"), true, collectFirst, false, false);
    QVERIFY(!lister.next());
    QCOMPARE(lister.count(), 0);
    // A folder that does not exist gives no entries and does not count as a whole listing, which
    // tells it apart from an empty folder.
    QVERIFY(!lister.endedWhole());
}

void tst_directoryLister::endsWholeOnlyAfterTheLastEntry()
{
    QVERIFY(m_tree->makeFile("listed/a.txt"));
    QVERIFY(m_tree->makeFile("listed/b.txt"));

    CDirectoryLister lister;
    lister.open(m_tree->path("listed"), true, false, false, false);
    // Listed live, endedWhole turns true only once next has returned false past the last entry.
    QVERIFY(lister.next());
    QVERIFY(!lister.endedWhole());
    QVERIFY(lister.next());
    QVERIFY(!lister.endedWhole());
    QVERIFY(!lister.next());
    QVERIFY(lister.endedWhole());

    lister.open(m_tree->path("listed"), true, true, false, false);
    // Collected first, open reads the whole listing, so endedWhole is already true and count is 2
    // before any call to next.
    QVERIFY(lister.endedWhole());
    QCOMPARE(lister.count(), 2);
}

void tst_directoryLister::sortByName_data()
{
    QTest::addColumn<bool>("collectFirst");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("names");

    // Upper case comes before lower case. (Names that differ only in case cannot share a folder
    // on Windows; the stand-in's own test sorts b, B and a.)
    QTest::newRow("ascending") << false << false << QStringList({ "Bx", "a", "b" });
    // Sorting compares character codes: B (66) comes before a (97) and b (98), so Bx leads
    // ascending and ends descending.
    QTest::newRow("ascending, collected too") << true << false << QStringList({ "Bx", "a", "b" });
    QTest::newRow("descending") << false << true << QStringList({ "b", "a", "Bx" });
}

void tst_directoryLister::sortByName()
{
    QFETCH(bool, collectFirst);
    QFETCH(bool, descending);
    QFETCH(QStringList, names);
    // Sizes tell the entries apart, so that a sort that moves only the names shows.
    const QStringList made = { "b", "Bx", "a" };
    // Files b, Bx and a get sizes 1, 2 and 3 bytes.
    for (int i = 0; i < made.size(); ++i)
        QVERIFY(m_tree->makeFile(made.at(i), QByteArray(i + 1, 'x')));

    CDirectoryLister lister;
    lister.open(m_tree->root(), false, collectFirst, true, descending);
    // count is 3 even in rows that do not collect first: with sorting on, all entries are known
    // before the first call to next.
    QCOMPARE(lister.count(), 3);
    QStringList listed;
    while (lister.next()) {
        listed.append(lister.name());
        // Each size must equal the name's place in made plus one, so a sort that moved names
        // without their sizes fails here.
        QCOMPARE(lister.size(), qint64(made.indexOf(lister.name()) + 1));
    }
    QCOMPARE(listed, names);
}

void tst_directoryLister::isDirFalseAfterTheEnd_data()
{
    QTest::addColumn<bool>("collectFirst");

    QTest::newRow("live") << false;
    QTest::newRow("collected") << true;
}

void tst_directoryLister::isDirFalseAfterTheEnd()
{
    QFETCH(bool, collectFirst);
    QVERIFY(m_tree->makeFolder("only"));

    CDirectoryLister lister;
    lister.open(m_tree->root(), true, collectFirst, false, false);
    QVERIFY(lister.next());
    QVERIFY(lister.isDir());
    // After the end, isDir is false, and further calls to next keep returning false.
    QVERIFY(!lister.next());
    QVERIFY(!lister.isDir());
    QVERIFY(!lister.next());
}

void tst_directoryLister::reopenStartsAfresh()
{
    QVERIFY(m_tree->makeFile("one/a.txt"));
    QVERIFY(m_tree->makeFile("one/b.txt"));
    QVERIFY(m_tree->makeFile("two/c.txt"));

    CDirectoryLister lister;
    lister.open(m_tree->path("one"), false, false, false, false);
    QVERIFY(lister.next());
    // Opening again mid-listing drops whatever was left of the first folder.
    lister.open(m_tree->path("two"), false, false, false, false);
    const QList<Entry> entries = listAll(lister);
    QCOMPARE(namesOf(entries), QStringList({ "c.txt" }));
    // The full path is built from the second folder, not the first.
    QCOMPARE(entries.at(0).fullPath, m_tree->path("two\\c.txt"));
}

void tst_directoryLister::sizeAndTime()
{
    const QDateTime written(QDate(2023, 7, 8), QTime(9, 10, 11), Qt::UTC);
    QVERIFY(m_tree->makeFile("a.bin", QByteArray(1234, 'a')));
    QVERIFY(m_tree->setModified("a.bin", written));

    for (bool collectFirst : { false, true }) {
        CDirectoryLister lister;
        lister.open(m_tree->root(), false, collectFirst, false, false);
        QVERIFY(lister.next());
        QCOMPARE(lister.size(), qint64(1234));
        // fileTime().seconds counts seconds since the Unix epoch, the same scale as
        // toSecsSinceEpoch.
        QCOMPARE(lister.fileTime().seconds, written.toSecsSinceEpoch());
        QVERIFY(!lister.isLink());
    }
}

void tst_directoryLister::sizeAbove4GiB()
{
    // 5 GiB + 3 is 5,368,709,123 bytes, beyond 32 bits, so the reported size needs the high half
    // as well.
    const qint64 size = (qint64(5) << 30) + 3;
    // A sparse file takes little disk space, but the test is skipped where one cannot be made.
    if (!m_tree->makeSparseFile("big.bin", size))
        QSKIP("no room for a file above 4 GiB");

    for (bool collectFirst : { false, true }) {
        CDirectoryLister lister;
        lister.open(m_tree->root(), false, collectFirst, false, false);
        QVERIFY(lister.next());
        QCOMPARE(lister.size(), size);
    }
}

void tst_directoryLister::creationTimeForUnwrittenFile_data()
{
    QTest::addColumn<quint64>("lastWrite");
    QTest::addColumn<qint64>("expected");

    // Creation time is fixed at epoch + 1000 s. A last-write time whose high DWORD is zero (0 or
    // 0xFFFFFFFF) gives the creation time instead. One with high DWORD 1 is used as it stands,
    // though it lies before the epoch: (4,294,967,296 - 116,444,736,000,000,000) / 10,000,000
    // truncates to -11,644,473,170 s.
    const quint64 written = unixEpochAsFileTime + 2000 * fileTimeUnitsPerSecond;
    QTest::newRow("written") << written << qint64(2000);
    QTest::newRow("high word 0, creation time") << quint64(0xFFFFFFFFu) << qint64(1000);
    QTest::newRow("zero, creation time") << quint64(0) << qint64(1000);
    QTest::newRow("high word 1, its own time")
            << (quint64(1) << 32)
            << qint64((qint64(1) << 32) - qint64(unixEpochAsFileTime)) / 10000000;
}

void tst_directoryLister::creationTimeForUnwrittenFile()
{
    QFETCH(quint64, lastWrite);
    QFETCH(qint64, expected);
    const FILETIME creation = fileTimeOf(unixEpochAsFileTime + 1000 * fileTimeUnitsPerSecond);

    QCOMPARE(zqDirectoryLister::entryTime(fileTimeOf(lastWrite), creation).seconds, expected);
}

void tst_directoryLister::cutPatternListsNothing()
{
    // Cut behind the long-path prefix, the pattern would lose its last "a*" and name this file.
    const QString cutFile = m_tree->pathOfLength(496, QLatin1Char('a'));
    // The file's path is the pattern minus its final a*, so a lister that cut the pattern short
    // would list this file instead of nothing.
    QVERIFY(m_tree->makeFile(m_tree->relativeName(cutFile)));

    for (bool collectFirst : { false, true }) {
        CDirectoryLister lister;
        // Clears the last error, so the check below sees only what open and next set.
        SetLastError(0);
        lister.open(cutFile + QStringLiteral("a*"), false, collectFirst, false, false);
        QVERIFY(!lister.next());
        // The overlong pattern must be refused, leaving ERROR_FILENAME_EXCED_RANGE as the last
        // error.
        QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    }
}

QTEST_GUILESS_MAIN(tst_directoryLister)
#include "tst_directoryLister.moc"
