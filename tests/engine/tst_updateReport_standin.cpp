// The update report's file where names of the day's reports are symbolic links that lead out of
// the root (links to files stay here: Wine shows them as files), and where the disk or the file
// server fails to store it (the fault seam plays them).
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
#include "support/engineLog.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

#include <memory>

namespace {

// Report names use the number only from the second on: 1 gives ".htm" and 3 gives "_3.htm", so
// reportName(3) is "UpdateInfo_" plus the date plus "_3.htm".
QString suffixOf(int number)
{
    return number == 1 ? QStringLiteral(".htm") : QStringLiteral("_%1.htm").arg(number);
}

} // namespace

// Each row gets a fresh root with a folder beside it, then has writeUpdateReport pick a report
// name and checks what it wrote, logged and left untouched outside the root.
class tst_updateReport_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linkNamesArePassedOver_data();
    void linkNamesArePassedOver();
    void ninthNameALinkWritesNoFile();
    void reportNotStoredIsLoggedWithTheReason_data();
    void reportNotStoredIsLoggedWithTheReason();

private:
    // Builds the name that the tests expect the report to get for a given number, on the date
    // taken in init.
    QString reportName(int number) const
    {
        return QStringLiteral("UpdateInfo_") + m_date + suffixOf(number);
    }
    QStringList writeReport();

    // Made in init and destroyed in cleanup, so no file, link or engine state carries over from
    // one row to the next.
    std::unique_ptr<RootWithOutside> m_root;
    // Read once per row, so every name a row makes and checks carries the same date text.
    QString m_date;
};

void tst_updateReport_standin::init()
{
    m_root = std::make_unique<RootWithOutside>();
    QVERIFY(m_root->isValid());
    // The link target whose bytes are compared after each write; a write through a link would
    // change "outside\r\n".
    QVERIFY(m_root->outside.makeFile(QStringLiteral("farm.htm"), "outside\r\n"));
    // A folder target, so that a link to a folder is also passed over.
    QVERIFY(m_root->outside.makeFolder(QStringLiteral("folder")));
    m_root->engine.isUpdate = true;
    // The expected names are built from this date, so it must be the date text the engine uses for
    // its report names.
    m_date = CTimeValue(true).toDateText();
}

void tst_updateReport_standin::cleanup()
{
    // Faults are cleared before the root goes, so a fault armed by one row cannot fail the next
    // row's setup or writes.
    zqFaults::clear();
    m_root.reset();
}

QStringList tst_updateReport_standin::writeReport()
{
    zqRunPaths paths;
    // The engine takes the root with a trailing backslash.
    paths.root = m_root->tree.root() + QLatin1Char('\\');
    QStringList log;
    // Collects into log the lines that the engine logs during the write, so rows can count them
    // and compare the reason line.
    loggedStep(
            &m_root->engine, [&] { m_root->engine.writeUpdateReport(paths); }, &log);
    return log;
}

void tst_updateReport_standin::linkNamesArePassedOver_data()
{
    // Numbers of names made as plain files holding "earlier\r\n" before the write.
    QTest::addColumn<QList<int>>("plainFiles");
    QTest::addColumn<QList<int>>("links");
    QTest::addColumn<QString>("linkTarget");
    // Number of the name expected to receive the report; taken names and links are passed over,
    // and a plain ninth name is appended to.
    QTest::addColumn<int>("written");

    QTest::newRow("first name a link to a file")
            << QList<int>() << QList<int>{ 1 } << "farm.htm" << 2;
    QTest::newRow("first name a link to a folder")
            << QList<int>() << QList<int>{ 1 } << "folder" << 2;
    QTest::newRow("first name a link to nothing")
            << QList<int>() << QList<int>{ 1 } << "missing.htm" << 2;
    // Names 1 and 2 are plain files and 3 is a link, so the first free name is 4.
    QTest::newRow("third name a link among reports")
            << QList<int>{ 1, 2 } << QList<int>{ 3 } << "farm.htm" << 4;
    QTest::newRow("links from the fourth to the eighth name")
            << QList<int>{ 1, 2, 3 } << QList<int>{ 4, 5, 6, 7, 8 } << "farm.htm" << 9;
    // Every name from 1 to 9 is taken; the ninth is plain, so the report goes after its earlier
    // contents.
    QTest::newRow("all nine names taken, the ninth a plain file")
            << QList<int>{ 1, 9 } << QList<int>{ 2, 3, 4, 5, 6, 7, 8 } << "farm.htm" << 9;
}

void tst_updateReport_standin::linkNamesArePassedOver()
{
    QFETCH(QList<int>, plainFiles);
    QFETCH(QList<int>, links);
    QFETCH(QString, linkTarget);
    QFETCH(int, written);
    for (int number : plainFiles)
        QVERIFY(m_root->tree.makeFile(reportName(number), "earlier\r\n"));
    for (int number : links)
        QVERIFY(m_root->makeLink(reportName(number), linkTarget));

    const QStringList log = writeReport();

    // A write that lands logs exactly one line; a second line would be a reason for failure.
    QCOMPARE(log.size(), 1);
    QCOMPARE(m_root->engine.reportFilePath, m_root->tree.path(reportName(written)));
    // Only a name that was already a plain file keeps its earlier bytes ahead of the report; a
    // fresh file must start with the doctype.
    const QByteArray earlier = plainFiles.contains(written) ? "earlier\r\n" : QByteArray();
    QVERIFY(m_root->tree.contents(reportName(written)).startsWith(earlier + "<!DOCTYPE html>"));
    // The outside folder still holds just its two entries, so nothing was created through a link.
    QCOMPARE(m_root->outside.entries(), QStringList({ "farm.htm", "folder/" }));
    QCOMPARE(m_root->outside.contents(QStringLiteral("farm.htm")), QByteArray("outside\r\n"));
    // Each link is still a link: it was neither followed nor replaced by a file.
    for (int number : links)
        QVERIFY(m_root->isLink(reportName(number)));
}

// Nothing is written through the link, and nothing else takes its place: the day's reports go
// into the ninth file only, and the administrator learns from the log why there is none.
void tst_updateReport_standin::ninthNameALinkWritesNoFile()
{
    // Names 1 to 8 are taken and 9 is a link, so no name is left for the report.
    for (int number = 1; number <= 8; ++number)
        QVERIFY(m_root->tree.makeFile(reportName(number), "earlier\r\n"));
    QVERIFY(m_root->makeLink(reportName(9), QStringLiteral("farm.htm")));
    const QStringList rootBefore = m_root->tree.entries();

    const QStringList log = writeReport();

    // The second log line gives the reason and names the ninth path.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(1), QStringLiteral("Update report not written: '") +
                                m_root->tree.path(reportName(9)) + QStringLiteral("' is a link."));
    QVERIFY(m_root->engine.reportFilePath.isEmpty());
    // The report text is still built; only storing it is skipped.
    QVERIFY(!m_root->engine.reportHtml.isEmpty());
    QCOMPARE(m_root->outside.contents(QStringLiteral("farm.htm")), QByteArray("outside\r\n"));
    QCOMPARE(m_root->tree.entries(), rootBefore);
    for (int number = 1; number <= 8; ++number)
        QCOMPARE(m_root->tree.contents(reportName(number)), QByteArray("earlier\r\n"));
}

void tst_updateReport_standin::reportNotStoredIsLoggedWithTheReason_data()
{
    // How many plain reports exist before the write: 0 makes name 1 new, 9 makes the ninth the one
    // appended to.
    QTest::addColumn<int>("earlierReports");
    QTest::addColumn<bool>("flushFails");
    QTest::addColumn<int>("error");

    // No earlier report, so a new file at name 1 fails on its first write.
    QTest::newRow("new report, disk full") << 0 << false << int(ERROR_DISK_FULL);
    QTest::newRow("new report, the file server fails to store it")
            << 0 << true << int(ERROR_GEN_FAILURE);
    // Nine earlier reports, so the write appends to the ninth and fails there.
    QTest::newRow("appended to the ninth, disk full") << 9 << false << int(ERROR_DISK_FULL);
}

// A report that is not on the disk whole is not passed over in silence: the log says why. A file
// made for it is not left behind empty or cut short; an earlier report keeps what it had.
void tst_updateReport_standin::reportNotStoredIsLoggedWithTheReason()
{
    QFETCH(int, earlierReports);
    QFETCH(bool, flushFails);
    QFETCH(int, error);
    const QByteArray earlier = "earlier\r\n";
    for (int number = 1; number <= earlierReports; ++number)
        QVERIFY(m_root->tree.makeFile(reportName(number), earlier));
    if (flushFails)
        zqFaults::failCall("FlushFileBuffers", u"UpdateInfo_", DWORD(error));
    else
        zqFaults::failWriteAfter(u"UpdateInfo_", uint64_t(earlierReports > 0 ? earlier.size() : 0),
                                 DWORD(error));
    const QStringList rootBefore = m_root->tree.entries();

    const QStringList log = writeReport();

    // With 0 earlier reports the report goes to name 1; with 9 it goes to name 9.
    const int written = earlierReports == 0 ? 1 : earlierReports;
    QCOMPARE(m_root->engine.reportFilePath, m_root->tree.path(reportName(written)));
    QCOMPARE(log.size(), 2);
    // The reason line ends with the system text for the injected error code.
    QCOMPARE(log.at(1), QStringLiteral("Update report not written: '") +
                                m_root->engine.reportFilePath + QStringLiteral("': ") +
                                errorTextW(error).toQString());
    // A new file made for the failed report is gone, so the root lists the same entries as before.
    QCOMPARE(m_root->tree.entries(), rootBefore);
    if (earlierReports > 0)
        QCOMPARE(m_root->tree.contents(reportName(written)), earlier);
}

QTEST_GUILESS_MAIN(tst_updateReport_standin)
#include "tst_updateReport_standin.moc"
