// Download marks where only the stand-in holds Windows' behaviour: a listing that shows a marked
// file once (Wine shows its stream as a file of its own), and a mark that refuses deletion,
// reached through the fault seam.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "support/downloadMark.h"
#include "support/engineLog.h"
#include "support/fileTree.h"

#include <QtTest>

class tst_downloadMarks_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void markedFilesCountOnceAcrossFolders();
    void markThatCannotBeDeletedIsLoggedAndCounted();
    void markOfAReadOnlyFileGoesAndTheFileStaysReadOnly();

private:
    QStringList removeMarks(int *counter, const QString &folder);

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_downloadMarks_standin::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_downloadMarks_standin::cleanup()
{
    // Faults are cleared first, so a failing DeleteFileW never reaches the next test.
    zqFaults::clear();
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

QStringList tst_downloadMarks_standin::removeMarks(int *counter, const QString &folder)
{
    QStringList log;
    loggedStep(
            m_engine, [&] { m_engine->removeDownloadMarks(*counter, folder); }, &log);
    return log;
}

void tst_downloadMarks_standin::markedFilesCountOnceAcrossFolders()
{
    QVERIFY(m_tree->makeFile("first/setup.exe", "program"));
    QVERIFY(markAsDownloaded(m_tree->path("first/setup.exe")));
    for (int file = 0; file < 24; ++file)
        QVERIFY(m_tree->makeFile(QStringLiteral("first/a%1.dll").arg(file), "dll"));
    QVERIFY(m_tree->makeFile("second/zqClient.exe", "program"));
    QVERIFY(markAsDownloaded(m_tree->path("second/zqClient.exe")));
    int counter = 0;

    QStringList log = removeMarks(&counter, m_tree->path("first"));
    // One marked file and 24 others give 25, so the mark is not counted as a file of its own;
    // zqClient.exe then takes counter 25 and writes the second line.
    QCOMPARE(counter, 25);
    log += removeMarks(&counter, m_tree->path("second"));

    QCOMPARE(counter, 26);
    QCOMPARE(log.size(), 2);
    QVERIFY(log.first().startsWith(QStringLiteral("       0 Deleted Internet Zone Ident ")));
    QCOMPARE(log.last(),
             QStringLiteral("      25 Deleted Internet Zone Ident zqClient.exe:Zone.Identifier"));
    QVERIFY(!isMarked(m_tree->path("first/setup.exe")));
    QVERIFY(!isMarked(m_tree->path("second/zqClient.exe")));
}

void tst_downloadMarks_standin::markThatCannotBeDeletedIsLoggedAndCounted()
{
    QVERIFY(m_tree->makeFile("locked.exe", "program"));
    QVERIFY(markAsDownloaded(m_tree->path("locked.exe")));
    // DeleteFileW fails with ERROR_ACCESS_DENIED for the stream of locked.exe, whose name starts
    // with "locked.exe:Zone".
    zqFaults::failCall("DeleteFileW", u"locked.exe:Zone", ERROR_ACCESS_DENIED);
    int counter = 0;

    const QStringList log = removeMarks(&counter, m_tree->root());

    // At counter 0, the failure line is written in place of the progress line; the text of the
    // system error is joined after "Unable to delete file; ".
    QCOMPARE(
            log,
            QStringList{ "     Unable to delete Internet Zone Ident 'locked.exe:Zone.Identifier' : "
                         "Unable to delete file; " +
                         errorTextW(ERROR_ACCESS_DENIED).toQString() + "." });
    // A file whose mark could not be deleted still counts, and its mark is kept.
    QCOMPARE(counter, 1);
    QVERIFY(isMarked(m_tree->path("locked.exe")));
}

// The attributes of a stream are those of its file: deleting the mark leaves the file's own alone.
void tst_downloadMarks_standin::markOfAReadOnlyFileGoesAndTheFileStaysReadOnly()
{
    QVERIFY(m_tree->makeFile("setup.exe", "program"));
    QVERIFY(markAsDownloaded(m_tree->path("setup.exe")));
    QVERIFY(m_tree->setReadOnly("setup.exe"));
    int counter = 0;

    const QStringList log = removeMarks(&counter, m_tree->root());

    QCOMPARE(log, QStringList{ "       0 Deleted Internet Zone Ident setup.exe:Zone.Identifier" });
    QVERIFY(!isMarked(m_tree->path("setup.exe")));
    // Only the read-only bit is masked out of the attributes, and it must still be set.
    QCOMPARE(GetFileAttributesW(FileTree::windowsText(m_tree->path("setup.exe"))) &
                     FILE_ATTRIBUTE_READONLY,
             DWORD(FILE_ATTRIBUTE_READONLY));
}

QTEST_GUILESS_MAIN(tst_downloadMarks_standin)
#include "tst_downloadMarks_standin.moc"
