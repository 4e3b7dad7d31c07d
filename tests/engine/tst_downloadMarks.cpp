// The removal of the download marks (the "Zone.Identifier" streams) from the files of a folder,
// and the progress lines that count the files of a whole run.
//
// Wine keeps a stream as a file of its own beside its file, which a listing shows and the count
// then takes in; Windows lists only the file. So the counts here are of files without a mark, and
// tst_downloadMarks_standin.cpp counts marked files.
#include "engine/zqSetupConsole.h"
#include "support/downloadMark.h"
#include "support/engineLog.h"
#include "support/fileTree.h"

#include <QtTest>

namespace {

// The counter is right-aligned in four places after four spaces: deletedLine(25, "a.dll") gives "
// 25 Deleted Internet Zone Ident a.dll:Zone.Identifier".
QString deletedLine(int counter, const QString &name)
{
    return QStringLiteral("    %1 Deleted Internet Zone Ident %2:Zone.Identifier")
            .arg(counter, 4)
            .arg(name);
}

} // namespace

// Checks removeDownloadMarks on a temporary tree, and how its shared counter places the progress
// lines.
class tst_downloadMarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marksGoAndFilesStay();
    void progressLineForEveryTwentyFifthFile_data();
    void progressLineForEveryTwentyFifthFile();
    void countContinuesAcrossFolders();
    void missingFolderCountsNothing();

private:
    QStringList removeMarks(int *counter, const QString &folder);

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

// Window mode only; this operation needs no reinstallMode.
void tst_downloadMarks::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_downloadMarks::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

// The counter is passed by pointer and the lambda captures by reference, so the engine's count
// goes back into the caller's variable and carries from one call to the next.
QStringList tst_downloadMarks::removeMarks(int *counter, const QString &folder)
{
    QStringList log;
    loggedStep(
            m_engine, [&] { m_engine->removeDownloadMarks(*counter, folder); }, &log);
    return log;
}

// The counter starts at 1, so the two files in the folder take the values 1 and 2, and no progress
// line is written for either.
void tst_downloadMarks::marksGoAndFilesStay()
{
    QVERIFY(m_tree->makeFile("bin/win64/setup.exe", "program"));
    QVERIFY(m_tree->makeFile("bin/win64/readme.txt", "text"));
    QVERIFY(m_tree->makeFile("bin/win64/sub/tool.exe", "tool"));
    QVERIFY(markAsDownloaded(m_tree->path("bin/win64/setup.exe")));
    QVERIFY(markAsDownloaded(m_tree->path("bin/win64/sub/tool.exe")));
    int counter = 1;

    // The run names its program folders with '/'.
    const QStringList log = removeMarks(&counter, m_tree->root() + QStringLiteral("\\bin/win64"));

    QCOMPARE(log, QStringList());
    QVERIFY(!isMarked(m_tree->path("bin/win64/setup.exe")));
    QCOMPARE(m_tree->contents("bin/win64/setup.exe"), QByteArray("program"));
    QCOMPARE(m_tree->contents("bin/win64/readme.txt"), QByteArray("text"));
    // The mark in the sub-folder stays: only the files directly in the folder are handled.
    QVERIFY(isMarked(m_tree->path("bin/win64/sub/tool.exe")));
}

// A line is written when the counter, before it is raised, is a multiple of 25: 0 and 50 give a
// line, 51 does not.
void tst_downloadMarks::progressLineForEveryTwentyFifthFile_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("first file of a run, though it has no mark")
            << 0 << QStringList{ deletedLine(0, "setup.exe") };
    QTest::newRow("fiftieth file")
            << 50
            << QStringList{ "      50 Deleted Internet Zone Ident setup.exe:Zone.Identifier" };
    QTest::newRow("file between the lines") << 51 << QStringList();
}

void tst_downloadMarks::progressLineForEveryTwentyFifthFile()
{
    QFETCH(int, counter);
    QFETCH(QStringList, log);
    QVERIFY(m_tree->makeFile("setup.exe", "program"));
    const int start = counter;

    QCOMPARE(removeMarks(&counter, m_tree->root()), log);
    // Each file raises the counter by one, whether it had a mark or not.
    QCOMPARE(counter, start + 1);
}

// Twenty files in the first folder take the values 0–19, and the ten in the second take 20–29, so
// the line for 25 comes from the sixth file listed in the second folder.
void tst_downloadMarks::countContinuesAcrossFolders()
{
    QStringList first;
    QStringList second;
    for (int file = 0; file < 20; ++file) {
        first << QStringLiteral("a%1.dll").arg(file);
        QVERIFY(m_tree->makeFile("first/" + first.last(), "dll"));
    }
    for (int file = 0; file < 10; ++file) {
        second << QStringLiteral("b%1.dll").arg(file);
        QVERIFY(m_tree->makeFile("second/" + second.last(), "dll"));
    }
    int counter = 0;

    QStringList log = removeMarks(&counter, m_tree->path("first"));
    log += removeMarks(&counter, m_tree->path("second"));

    QCOMPARE(counter, 30);
    QCOMPARE(log.size(), 2);
    // Which file is listed at those places depends on the listing, so the name is captured and
    // checked against the folder's files.
    const QRegularExpression line(
            QStringLiteral("^ *(\\d+) Deleted Internet Zone Ident (.*):Zone\\.Identifier$"));
    const QRegularExpressionMatch firstLine = line.match(log.at(0));
    const QRegularExpressionMatch secondLine = line.match(log.at(1));
    QCOMPARE(log.at(0), deletedLine(0, firstLine.captured(2)));
    QVERIFY(first.contains(firstLine.captured(2)));
    QCOMPARE(log.at(1), deletedLine(25, secondLine.captured(2)));
    QVERIFY(second.contains(secondLine.captured(2)));
}

// A folder that does not exist gives no line and leaves the counter at 0.
void tst_downloadMarks::missingFolderCountsNothing()
{
    int counter = 0;

    QCOMPARE(removeMarks(&counter, m_tree->path("missing")), QStringList());
    QCOMPARE(counter, 0);
}

QTEST_GUILESS_MAIN(tst_downloadMarks)
#include "tst_downloadMarks.moc"
