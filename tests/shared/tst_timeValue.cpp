/*
 * Checks CTimeValue, which holds seconds since 1970. The tests cover its text forms, its second
 * differences, its elapsed-interval test and its conversion from a FILETIME. Values are built with
 * timeAt, which sets the seconds field directly, so only the two tests that compare against
 * _time64 read the clock. The text rows switch the time zone through setTimeZone before
 * converting. initTestCase records whether TZ was set, and cleanupTestCase restores or removes it
 * and runs _tzset, so the original zone is back in force afterwards.
 */
#include "shared/CTimeValue.h"

#include <QtTest>

namespace {

// The run-time library reads TZ afresh only when asked to; "UTC0" and "XST-2" are forms that the
// Windows one accepts too.
void setTimeZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    _tzset();
}

// Builds a value straight from a seconds count; for example, timeAt(0) is the unset value in the
// unsetTexts rows.
CTimeValue timeAt(qint64 seconds)
{
    CTimeValue time;
    time.seconds = seconds;
    return time;
}

} // namespace

class tst_timeValue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void texts_data();
    void texts();
    void unsetTexts_data();
    void unsetTexts();
    void displayTextBeyondYear3000();

    void secondsTo_data();
    void secondsTo();
    void hasElapsed_data();
    void hasElapsed();
    void hasElapsedWithoutNowUsesTheClock();
    void setToNow();

    void fileTimeToSeconds_data();
    void fileTimeToSeconds();

private:
    QByteArray m_savedZone;
    // Kept beside the saved text so that an unset TZ is removed again, not set to empty.
    bool m_zoneWasSet = false;
};

void tst_timeValue::initTestCase()
{
    m_zoneWasSet = qEnvironmentVariableIsSet("TZ");
    m_savedZone = qgetenv("TZ");
}

void tst_timeValue::cleanupTestCase()
{
    if (m_zoneWasSet)
        qputenv("TZ", m_savedZone);
    else
        qunsetenv("TZ");
    // Without _tzset the run-time library would go on using the last zone a row chose.
    _tzset();
}

void tst_timeValue::texts_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("seconds");
    // Date text, file name stamp, display text, line stamp.
    QTest::addColumn<QStringList>("expected");

    // Both rows show the same local time. 1767575045 is 1767582245 minus 7200, the two hours by
    // which XST-2 puts local time ahead of UTC.
    QTest::newRow("2026-01-05 03:04:05 in UTC")
            << QByteArray("UTC0") << qint64(1767582245)
            << QStringList{ "26-01-05", "0105_030405", "Jan 05. 03:04.05", "01.05. 03:04.05" };
    QTest::newRow("2026-01-05 03:04:05 two hours east of UTC")
            << QByteArray("XST-2") << qint64(1767575045)
            << QStringList{ "26-01-05", "0105_030405", "Jan 05. 03:04.05", "01.05. 03:04.05" };
    // 1767223800 is 23:30 on the last day of the old year in UTC. Two hours east it is 01:30 on 1
    // January, so every text must be built from local time.
    QTest::newRow("new year locally, still old year in UTC")
            << QByteArray("XST-2") << qint64(1767223800)
            << QStringList{ "26-01-01", "0101_013000", "Jan 01. 01:30.00", "01.01. 01:30.00" };
    QTest::newRow("2026-06-22 10:58:50")
            << QByteArray("UTC0") << qint64(1782125930)
            << QStringList{ "26-06-22", "0622_105850", "Jun 22. 10:58.50", "06.22. 10:58.50" };
    // The date text gives the year minus 2000, so 1999 prints as -1 and 3000 as 1000. The other
    // three texts carry no year.
    QTest::newRow("1999 gives year -1")
            << QByteArray("UTC0") << qint64(946641600)
            << QStringList{ "-1-12-31", "1231_120000", "Dec 31. 12:00.00", "12.31. 12:00.00" };
    QTest::newRow("last second of the year 3000")
            << QByteArray("UTC0") << qint64(32535215999)
            << QStringList{ "1000-12-31", "1231_235959", "Dec 31. 23:59.59", "12.31. 23:59.59" };
}

void tst_timeValue::texts()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, seconds);
    setTimeZone(zone);
    const CTimeValue time = timeAt(seconds);

    const QStringList texts{ time.toDateText(), time.toFileNameStamp(), time.toDisplayText(),
                             time.toLineStamp().toQString() };
    QTEST(texts, "expected");
}

void tst_timeValue::unsetTexts_data()
{
    QTest::addColumn<qint64>("seconds");

    // The rows expect zero and every negative count to print -.- in all three texts.
    QTest::newRow("unset") << qint64(0);
    QTest::newRow("one second before 1970") << qint64(-1);
    // The start of the FILETIME epoch, the same value that fileTimeToSeconds gives for a FILETIME
    // of zero.
    QTest::newRow("year 1601") << qint64(-11644473600);
}

void tst_timeValue::unsetTexts()
{
    QFETCH(qint64, seconds);
    setTimeZone("UTC0");
    const CTimeValue time = timeAt(seconds);

    QCOMPARE(time.toDateText(), QStringLiteral("-.-"));
    QCOMPARE(time.toFileNameStamp(), QStringLiteral("-.-"));
    QCOMPARE(time.toDisplayText(), QStringLiteral("-.-"));
}

// The local-time conversion gives up after the year 3000; the last second before is a row of
// texts(). Wine lets a few hours past the end through, so the test goes a day beyond it.
void tst_timeValue::displayTextBeyondYear3000()
{
    setTimeZone("UTC0");

    QCOMPARE(timeAt(32535215999 + 86400).toDisplayText(), QStringLiteral("-.-"));
}

void tst_timeValue::secondsTo_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("expected");

    QTest::newRow("later") << qint64(40) << qint64(100) << 60;
    QTest::newRow("earlier") << qint64(100) << qint64(40) << -60;
    QTest::newRow("from unset") << qint64(0) << qint64(100) << 0;
    QTest::newRow("from negative") << qint64(-5) << qint64(100) << 0;
    QTest::newRow("from beyond 2049") << qint64(2524608000) << qint64(100) << 0;
    QTest::newRow("to unset") << qint64(100) << qint64(0) << 2000000000;
    QTest::newRow("to negative") << qint64(100) << qint64(-1) << 2000000000;
    QTest::newRow("to one second beyond 2049")
            << qint64(2524607999) << qint64(2524608000) << 2000000000;
    QTest::newRow("from the first second") << qint64(1) << qint64(61) << 60;
    QTest::newRow("to the last second of 2049") << qint64(2524607939) << qint64(2524607999) << 60;
    // 2524607999 minus 1 is 2524607998, above the int range. As a 32-bit int it wraps to
    // 2524607998 - 4294967296, which is -1770359298.
    QTest::newRow("difference beyond 32 bits wraps")
            << qint64(1) << qint64(2524607999) << int(2524607998 - 4294967296);
}

void tst_timeValue::secondsTo()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);

    QTEST(timeAt(from).secondsTo(timeAt(to)), "expected");
}

void tst_timeValue::hasElapsed_data()
{
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<qint64>("secondsAfter");

    QTest::newRow("exactly the interval")
            << qint64(60) << qint64(1060) << true << false << qint64(1000);
    QTest::newRow("one second beyond, restarted")
            << qint64(60) << qint64(1061) << true << true << qint64(1061);
    QTest::newRow("one second beyond, kept")
            << qint64(60) << qint64(1061) << false << true << qint64(1000);
    QTest::newRow("now before this time")
            << qint64(60) << qint64(500) << true << false << qint64(1000);
    QTest::newRow("no interval, same second")
            << qint64(0) << qint64(1000) << true << false << qint64(1000);
}

void tst_timeValue::hasElapsed()
{
    QFETCH(qint64, interval);
    QFETCH(qint64, now);
    QFETCH(bool, restart);
    CTimeValue time = timeAt(1000);
    const CTimeValue nowTime = timeAt(now);

    // Passing a now value keeps the result independent of the clock. The second QTEST shows
    // whether hasElapsed moved the stored time.
    QTEST(time.hasElapsed(interval, restart, &nowTime), "expected");
    QTEST(time.seconds, "secondsAfter");
}

void tst_timeValue::hasElapsedWithoutNowUsesTheClock()
{
    // past lies 120 seconds back, so interval 60 has elapsed and the restart must set it to a
    // clock time between before and a second reading. future lies an hour ahead and must stay
    // untouched.
    const qint64 before = _time64(nullptr);
    CTimeValue past = timeAt(before - 120);
    CTimeValue future = timeAt(before + 3600);

    QVERIFY(past.hasElapsed(60, true, nullptr));
    QVERIFY(past.seconds >= before);
    QVERIFY(past.seconds <= _time64(nullptr));
    QVERIFY(!future.hasElapsed(60, true, nullptr));
    QCOMPARE(future.seconds, before + 3600);
}

void tst_timeValue::setToNow()
{
    const qint64 before = _time64(nullptr);
    // The constructor flag picks the clock time or the unset value zero, as the two checks show.
    const CTimeValue now(true);
    const qint64 after = _time64(nullptr);

    QVERIFY(now.seconds >= before && now.seconds <= after);
    QCOMPARE(CTimeValue(false).seconds, qint64(0));
}

void tst_timeValue::fileTimeToSeconds_data()
{
    QTest::addColumn<quint64>("fileTime");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("2026-06-22 10:58:50 UTC") << quint64(134265995300000000) << qint64(1782125930);
    QTest::newRow("1970-01-01 00:00:00 UTC") << quint64(116444736000000000) << qint64(0);
    QTest::newRow("part of a second is dropped") << quint64(116444736019999999) << qint64(1);
    QTest::newRow("half a second before 1970 truncates towards zero")
            << quint64(116444735995000000) << qint64(0);
    QTest::newRow("one second before 1970") << quint64(116444735990000000) << qint64(-1);
    QTest::newRow("1601-01-01") << quint64(0) << qint64(-11644473600);
}

void tst_timeValue::fileTimeToSeconds()
{
    QFETCH(quint64, fileTime);
    FILETIME value;
    // The 64-bit count is split into the two 32-bit halves of FILETIME: the mask keeps the low
    // half and the shift the high half.
    value.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFF);
    value.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);

    QTEST(::fileTimeToSeconds(value).seconds, "expected");
}

// No application object is created, as nothing here needs one.
QTEST_APPLESS_MAIN(tst_timeValue)
#include "tst_timeValue.moc"
