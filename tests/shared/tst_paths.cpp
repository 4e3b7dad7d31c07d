/*
 * Checks the path helpers of shared/paths.h as tables of inputs and expected outputs, one data
 * function per helper. The long-path rows are built with pathOfLength, so a plain path and its
 * prefixed form share the same letters and differ only in head and separators. Fixed-size buffer
 * types carry paths into the wide and narrow versions. These are checked for terminators and for
 * leaving their sources untouched. Where a slot shares a helper's name, the call goes through ::
 * so it reaches the free function rather than the slot.
 */
#include "shared/paths.h"

#include <QDateTime>
#include <QtTest>

namespace {

// head, then folder names of seven letters parted by separator, up to length characters. The
// names depend only on their place after head, so two heads give comparable paths.
QString pathOfLength(const QString &head, int length, QChar separator)
{
    QString path = head;
    // i counts characters after head. Every eighth is the separator and the rest run from a to g,
    // so the tail repeats "abcdefg/". From head "C:\" to length 12, with a slash, this gives
    // "C:\abcdefg/a". A head already at or over length comes back unchanged.
    for (int i = 0; path.size() < length; ++i)
        path.append(i % 8 == 7 ? separator : QLatin1Char(char('a' + i % 8)));
    return path;
}

// Raw strings keep each backslash as written: the long-path prefix, and its form for network
// paths.
const QString longPrefix = QStringLiteral(R"(\\?\)");
const QString uncPrefix = QStringLiteral(R"(\\?\UNC)");

} // namespace

class tst_paths : public QObject
{
    Q_OBJECT

private slots:
    void longPathForms_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedLength");

        const QChar slash = QLatin1Char('/');
        const QChar backslash = QLatin1Char('\\');
        const QString drive = QStringLiteral(R"(C:\)");
        const QString share = QStringLiteral(R"(\\srv\share\)");
        // A network path loses its first backslash to the "\\?\UNC" prefix.
        const QString shareTail = QStringLiteral(R"(\srv\share\)");

        // 249 is below the limit, so the path comes back as given, slashes and all.
        const QString drive249 = pathOfLength(drive, 249, slash);
        QTest::newRow("drive path of 249 unchanged, slashes too") << drive249 << drive249 << 249;
        // At 250 characters the prefix is added and every '/' becomes '\': 4 + 250 = 254.
        QTest::newRow("drive path of 250 prefixed, slashes turned")
                << pathOfLength(QStringLiteral("C:/"), 250, slash)
                << longPrefix + pathOfLength(drive, 250, backslash) << 254;
        // The input is share (12 characters) plus 248 letters. The result is "\\?\UNC" (7) plus
        // shareTail (11) and the same 248 letters, so 7 + 259 = 266.
        QTest::newRow("network path of 260")
                << pathOfLength(share, 260, slash)
                << uncPrefix + pathOfLength(shareTail, 259, backslash) << 266;
        QTest::newRow("network path written with slashes")
                << pathOfLength(QStringLiteral("//srv/share/"), 250, slash)
                << uncPrefix + pathOfLength(shareTail, 249, backslash) << 256;
        // The 249 counts the leading two backslashes, so a network path of that length is not
        // changed either.
        QTest::newRow("network path of 249 unchanged")
                << pathOfLength(share, 249, slash) << pathOfLength(share, 249, slash) << 249;
        // A relative path is prefixed as well, without being made absolute.
        QTest::newRow("relative path of 250")
                << pathOfLength(QString(), 250, slash)
                << longPrefix + pathOfLength(QString(), 250, backslash) << 254;
        QTest::newRow("rooted path without drive of 250")
                << pathOfLength(QStringLiteral("\\"), 250, slash)
                << longPrefix + pathOfLength(QStringLiteral("\\"), 250, backslash) << 254;
        // The result holds at most 500 characters. 4 + 496 just fits, and longer drive paths are
        // cut at 500, losing their tail.
        QTest::newRow("drive path of 496 comes through whole")
                << pathOfLength(drive, 496, backslash)
                << longPrefix + pathOfLength(drive, 496, backslash) << 500;
        QTest::newRow("drive path of 498 loses its last 2")
                << pathOfLength(drive, 498, backslash)
                << longPrefix + pathOfLength(drive, 496, backslash) << 500;
        QTest::newRow("drive path of 500 loses its last 4")
                << pathOfLength(drive, 500, backslash)
                << longPrefix + pathOfLength(drive, 496, backslash) << 500;
        // Network paths drop one backslash but add 7, so 494 gives 7 + 493 = 500. 497 would give
        // 503 and loses its last 3.
        QTest::newRow("network path of 494 comes through whole")
                << pathOfLength(share, 494, backslash)
                << uncPrefix + pathOfLength(shareTail, 493, backslash) << 500;
        QTest::newRow("network path of 497 loses its last 3")
                << pathOfLength(share, 497, backslash)
                << uncPrefix + pathOfLength(shareTail, 493, backslash) << 500;

        const QString prefixedDrive = longPrefix + QStringLiteral("C:/");
        const QString prefixedShare = uncPrefix + shareTail;
        // Paths that already carry a prefix pass unchanged at any length, from 20 to 500, and keep
        // their slashes.
        for (int length : { 20, 250, 300, 500 }) {
            const QString drivePath = pathOfLength(prefixedDrive, length, slash);
            QTest::addRow("prefixed drive path of %d unchanged", length)
                    << drivePath << drivePath << length;
            const QString uncPath = pathOfLength(prefixedShare, length, slash);
            QTest::addRow("prefixed network path of %d unchanged", length)
                    << uncPath << uncPath << length;
        }
        const QString lowerUnc = pathOfLength(QStringLiteral(R"(\\?\unc\srv\share\)"), 300, slash);
        // The prefix in small letters is still taken as a prefix, and the path is left alone.
        QTest::newRow("prefix in lower case unchanged") << lowerUnc << lowerUnc << 300;
        QTest::newRow("empty") << QString() << QString() << 0;
    }

    void longPathForms()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(int, expectedLength);
        // Checks the row's own arithmetic before the helper is tested.
        QCOMPARE(expected.size(), expectedLength);

        const CFixedStringW500 source(path);
        // out holds a longer text from an earlier call, which must not show through.
        CFixedStringW500 out(QString(500, QLatin1Char('z')));
        // longPathW writes into out and must return out's own text, not some other buffer.
        const WCHAR *result = longPathW(out, source);
        QVERIFY(result == out.text());
        QCOMPARE(out.toQString(), expected);
        // For results shorter than 500, leftover 'z' would sit at this index; a zero here shows
        // the text ends exactly at the expected length.
        QCOMPARE(int(result[expectedLength]), 0);
        QCOMPARE(source.toQString(), path);

        CFixedStringW500 inPlace(path);
        // The in-place form must give the same text as the copying form.
        toLongPathW(inPlace);
        QCOMPARE(inPlace.toQString(), expected);
    }

    void parentDir_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("file on a drive") << QStringLiteral(R"(C:\a\b.txt)") << R"(C:\a\)";
        QTest::newRow("folder with backslash on a drive")
                << QStringLiteral(R"(C:\a\b\)") << R"(C:\a\)";
        QTest::newRow("folder in the drive root") << QStringLiteral(R"(C:\a)") << R"(C:\)";
        // A drive root gives an empty string, while "C:" without a root comes back unchanged.
        QTest::newRow("drive root") << QStringLiteral(R"(C:\)") << "";
        QTest::newRow("drive without root") << QStringLiteral(R"(C:)") << R"(C:)";
        QTest::newRow("file on a share")
                << QStringLiteral(R"(\\srv\share\x\y.txt)") << R"(\\srv\share\x\)";
        QTest::newRow("folder in the share root")
                << QStringLiteral(R"(\\srv\share\x)") << R"(\\srv\share\)";
        QTest::newRow("folder with backslash in the share root")
                << QStringLiteral(R"(\\srv\share\x\)") << R"(\\srv\share\)";
        // For a share root only the trailing backslash goes; the share name itself stays.
        QTest::newRow("share root with backslash")
                << QStringLiteral(R"(\\srv\share\)") << R"(\\srv\share)";
        QTest::newRow("share root without backslash")
                << QStringLiteral(R"(\\srv\share)") << R"(\\srv\share)";
        // A server name leaves only "\\", with or without a backslash after it.
        QTest::newRow("server") << QStringLiteral(R"(\\srv)") << R"(\\)";
        QTest::newRow("server with backslash") << QStringLiteral(R"(\\srv\)") << R"(\\)";
        QTest::newRow("relative file") << QStringLiteral(R"(dir\file)") << R"(dir\)";
        QTest::newRow("bare name") << QStringLiteral("file") << "";
        QTest::newRow("rooted path without drive") << QStringLiteral(R"(\a\b)") << R"(\a\)";
        QTest::newRow("folder in the root without drive") << QStringLiteral(R"(\ab)") << R"(\)";
        // Two-character paths come back unchanged, while the three-character "\ab" gives "\".
        QTest::newRow("two characters rooted") << QStringLiteral(R"(\a)") << R"(\a)";
        QTest::newRow("two characters") << QStringLiteral("ab") << "ab";
        QTest::newRow("empty") << QStringLiteral("") << "";
        // "C:\" plus 240 letters plus "\bbbbbb" is exactly 250 characters, so this row also fits
        // the CFixedString250 of parentDirA. The parent is the first 244 characters.
        const QString folder = QStringLiteral("C:\\") + QString(240, QLatin1Char('a'));
        QTest::newRow("file of 250 characters")
                << folder + QStringLiteral("\\bbbbbb") << folder + QLatin1Char('\\');
    }

    void parentDir()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);

        QCOMPARE(::parentDir(path), expected);
    }

    // The narrow version must give the same parent as the QString version for every row.
    void parentDirA_data() { parentDir_data(); }

    void parentDirA()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);

        const CFixedString250 parent = ::parentDirA(CFixedString250(path));
        QCOMPARE(parent.toQString(), expected);
        // The narrow result must end with a zero right after its length.
        QCOMPARE(parent.data()[parent.length()], '\0');
    }

    void fileNameOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("file on a drive") << QStringLiteral(R"(C:\a\b.txt)") << "b.txt";
        // A path ending in a backslash names no file and gives an empty string.
        QTest::newRow("folder with backslash") << QStringLiteral(R"(C:\dir\)") << "";
        QTest::newRow("file on a share") << QStringLiteral(R"(\\srv\share\x.txt)") << "x.txt";
        QTest::newRow("share root") << QStringLiteral(R"(\\srv\share)") << "share";
        // A separator at index 0 or 1 is no split point: "\\srv", "\b" and "a\b" come back whole,
        // while "ab\c" gives "c".
        QTest::newRow("server") << QStringLiteral(R"(\\srv)") << R"(\\srv)";
        QTest::newRow("rooted name") << QStringLiteral(R"(\b)") << R"(\b)";
        QTest::newRow("separator at position 1") << QStringLiteral(R"(a\b)") << R"(a\b)";
        QTest::newRow("separator at position 2") << QStringLiteral(R"(ab\c)") << "c";
        QTest::newRow("bare name") << QStringLiteral("file") << "file";
        // Only backslashes separate here, so a path written with slashes comes back whole.
        QTest::newRow("slashes are no separators") << QStringLiteral("C:/a/b") << "C:/a/b";
        QTest::newRow("empty") << QStringLiteral("") << "";
    }

    void fileNameOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);

        QCOMPARE(::fileNameOfPath(path), expected);
    }

    void isShareRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");

        QTest::newRow("share root without backslash") << R"(\\srv\share)" << true;
        QTest::newRow("share root with backslash") << R"(\\srv\share\)" << true;
        QTest::newRow("share root with slashes") << "//srv/share/" << true;
        QTest::newRow("share root with slashes without the last") << "//srv/share" << true;
        QTest::newRow("folder in a share") << R"(\\srv\share\x)" << false;
        QTest::newRow("folder with backslash in a share") << R"(\\srv\share\sub\)" << false;
        QTest::newRow("folder with slashes in a share") << "//srv/share/sub" << false;
        QTest::newRow("server") << R"(\\srv)" << true;
        // A server name and a drive root also count as roots.
        QTest::newRow("drive root") << R"(C:\)" << true;
        QTest::newRow("folder on a drive") << R"(C:\x)" << false;
        QTest::newRow("drive path shaped like a share root") << R"(C:\a\)" << false;
        // "a\b", "ab\cd\" and even the empty string count, while "ab\cd\e" does not.
        QTest::newRow("three characters") << R"(a\b)" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("relative path with one separator after two characters")
                << R"(ab\cd\)" << true;
        QTest::newRow("relative path with two separators") << R"(ab\cd\e)" << false;
        // With '/' as the separator, "share\x" reads as one name, so the path looks like a share
        // root.
        QTest::newRow("any slash makes slash the separator") << R"(\\srv/share\x)" << true;
        // Other spellings of a share root name the share's own folder too.
        QTest::newRow("long UNC form") << R"(\\?\UNC\srv\share\)" << true;
        QTest::newRow("long UNC form in small letters") << R"(\\?\unc\srv\share)" << true;
        QTest::newRow("device UNC form") << R"(\\.\UNC\srv\share\)" << true;
        QTest::newRow("current folder of the share") << R"(\\srv\share\.\)" << true;
        QTest::newRow("doubled separator") << R"(\\srv\share\\)" << true;
        QTest::newRow("folder and back") << R"(\\srv\share\sub\..\)" << true;
        QTest::newRow("folder and back with slashes") << "//srv/share/sub/../" << true;
        // Climbing above the share stops at its root, so this still counts as the root.
        QTest::newRow("above the share") << R"(\\srv\share\..\..\)" << true;
        QTest::newRow("long UNC form, folder and back") << R"(\\?\UNC\srv\share\sub\..\)" << true;
        // A folder below the share is no root in the long form either.
        QTest::newRow("long UNC form of a folder") << R"(\\?\UNC\srv\share\sub\)" << false;
        QTest::newRow("folder in the current folder of the share")
                << R"(\\srv\share\.\sub\)" << false;
        QTest::newRow("folder after a doubled separator") << R"(\\srv\share\\sub)" << false;
        QTest::newRow("long form of a drive folder") << R"(\\?\C:\x\)" << false;
        // "C:\x\..\" folds to the drive root, which counts.
        QTest::newRow("drive folder and back") << R"(C:\x\..\)" << true;
    }

    void isShareRoot()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);

        QCOMPARE(::isShareRoot(path), expected);
    }

    void isNetworkPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");

        QTest::newRow("share") << R"(\\srv\share\x\)" << true;
        QTest::newRow("share with slashes") << "//srv/share/x/" << true;
        QTest::newRow("drive") << R"(C:\x\)" << false;
        // Relative and rooted paths without a drive count as network paths; a lone backslash and
        // the empty string do not.
        QTest::newRow("relative folder") << R"(farm\)" << true;
        QTest::newRow("rooted folder") << R"(\farm\)" << true;
        QTest::newRow("one character") << R"(\)" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("long UNC form") << R"(\\?\UNC\srv\share\x\)" << true;
        QTest::newRow("long UNC form in small letters") << R"(\\?\unc\srv\share\)" << true;
        QTest::newRow("device UNC form") << R"(\\.\UNC\srv\share\)" << true;
        QTest::newRow("long UNC form with slashes") << "//?/UNC/srv/share/" << true;
        // Long, device and object-manager forms followed by a drive letter are not network paths.
        QTest::newRow("long form of a drive folder") << R"(\\?\Y:\keep\)" << false;
        QTest::newRow("long form of a drive root") << R"(\\?\C:\)" << false;
        QTest::newRow("device form of a drive folder") << R"(\\.\Y:\keep\)" << false;
        QTest::newRow("device form with slashes") << "//./Y:/keep/" << false;
        QTest::newRow("object manager form of a drive folder") << R"(\??\Y:\keep\)" << false;
        // Volume, physical-drive and GLOBALROOT names are not network paths.
        QTest::newRow("volume") << R"(\\?\Volume{6f1c2a52-0000-0000-0000-100000000000}\x\)"
                                << false;
        QTest::newRow("physical drive") << R"(\\.\PhysicalDrive0\)" << false;
        QTest::newRow("global root") << R"(\\?\GLOBALROOT\Device\HarddiskVolume1\)" << false;
        // "UNCx" is not read as the UNC form; UNC must be followed by a separator.
        QTest::newRow("name that begins like UNC") << R"(\\?\UNCx\srv\share\)" << false;
    }

    void isNetworkPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);

        QCOMPARE(::isNetworkPath(path), expected);
    }

    void resolvedPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("share") << R"(\\srv\share\x\)"
                               << R"(\\srv\share\x\)";
        // Long and device UNC forms come back as "\\srv\share..."; '.' and '..' segments and
        // doubled separators fold, and slashes turn to backslashes.
        QTest::newRow("long UNC form") << R"(\\?\UNC\srv\share\x)"
                                       << R"(\\srv\share\x)";
        QTest::newRow("device UNC form, dots") << R"(\\.\UNC\srv\share\a\..\.\x\)"
                                               << R"(\\srv\share\x\)";
        QTest::newRow("slashes and doubled separators") << "//srv/share//a//x"
                                                        << R"(\\srv\share\a\x)";
        // The long form of a drive path loses its prefix, and its '..' is folded.
        QTest::newRow("long form of a drive folder") << R"(\\?\C:\a\..\x\)"
                                                     << R"(C:\x\)";
        // Volume, relative, rooted and drive-relative paths come back exactly as given, dots
        // included.
        QTest::newRow("volume stays") << R"(\\?\Volume{6f1c2a52}\x\..\)"
                                      << R"(\\?\Volume{6f1c2a52}\x\..\)";
        QTest::newRow("relative path stays") << R"(a\..\b)"
                                             << R"(a\..\b)";
        QTest::newRow("rooted path stays") << R"(\a\..\b)"
                                           << R"(\a\..\b)";
        QTest::newRow("path relative to a drive's folder stays") << R"(C:a\..)"
                                                                 << R"(C:a\..)";
    }

    // The host of a share and its root are read from this form: it touches no file.
    void resolvedPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);

        QCOMPARE(::resolvedPath(path), expected);
    }

    void convertSeparators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("osKind");
        QTest::addColumn<QString>("expected");

        // Kinds 2 and 3 give slashes, while 1, 0, 4 and -1 all give backslashes.
        QTest::newRow("mac form") << R"(C:\a\b)" << 3 << "C:/a/b";
        QTest::newRow("linux form") << R"(C:\a\b)" << 2 << "C:/a/b";
        QTest::newRow("windows form") << "a/b" << 1 << R"(a\b)";
        QTest::newRow("kind 0") << "a/b" << 0 << R"(a\b)";
        QTest::newRow("kind 4") << "a/b" << 4 << R"(a\b)";
        QTest::newRow("negative kind") << "a/b" << -1 << R"(a\b)";
        // Mixed separators are all made one kind, in either direction.
        QTest::newRow("mixed to slashes") << R"(a\b/c)" << 2 << "a/b/c";
        QTest::newRow("mixed to backslashes") << R"(a\b/c)" << 1 << R"(a\b\c)";
        QTest::newRow("empty") << "" << 2 << "";
    }

    void convertSeparators()
    {
        QFETCH(QString, path);
        QFETCH(int, osKind);
        QFETCH(QString, expected);

        QCOMPARE(::convertSeparators(path, osKind), expected);
    }

    void toWindowsSeparators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("network path with slashes")
                << QStringLiteral("//srv/share/x") << R"(\\srv\share\x)";
        QTest::newRow("mixed") << QStringLiteral(R"(C:/a\b)") << R"(C:\a\b)";
        QTest::newRow("backslashes only") << QStringLiteral(R"(C:\a)") << R"(C:\a)";
        QTest::newRow("no separator") << QStringLiteral("file") << "file";
        QTest::newRow("empty") << QStringLiteral("") << "";
    }

    void toWindowsSeparators()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);

        QCOMPARE(::toWindowsSeparators(path), expected);
        // The wide form returns a new buffer and leaves source as it was.
        const CFixedStringW500 source(path);
        QCOMPARE(toWindowsSeparatorsW(source).toQString(), expected);
        QCOMPARE(source.toQString(), path);
    }

    void secondsToFileTime_data()
    {
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<quint64>("expected");

        // Expected values count 100-nanosecond steps since 1601-01-01 UTC. At 0 seconds that is
        // the whole span up to 1970, and one second later adds 10,000,000.
        QTest::newRow("1970") << quint32(0) << "1970-01-01T00:00:00Z"
                              << Q_UINT64_C(116444736000000000);
        QTest::newRow("one second later")
                << quint32(1) << "1970-01-01T00:00:01Z" << Q_UINT64_C(116444736010000000);
        QTest::newRow("2026") << quint32(1767225600) << "2026-01-01T00:00:00Z"
                              << Q_UINT64_C(134116992000000000);
        // The largest value the 32-bit argument can hold; its result needs far more than 32 bits.
        QTest::newRow("last second of 32 bits")
                << quint32(0xFFFFFFFF) << "2106-02-07T06:28:15Z" << Q_UINT64_C(159394408950000000);
    }

    void secondsToFileTime()
    {
        QFETCH(quint32, seconds);
        QFETCH(QString, utc);
        QFETCH(quint64, expected);

        // The rows themselves are checked against Qt's calendar from 1601.
        const QDateTime time = QDateTime::fromString(utc, Qt::ISODate);
        QCOMPARE(time.toSecsSinceEpoch(), qint64(seconds));
        const QDateTime fileTimeEpoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
        // msecsTo counts milliseconds, so multiplying by 10000 gives 100-nanosecond steps to
        // compare with the row.
        QCOMPARE(quint64(fileTimeEpoch.msecsTo(time)) * 10000, expected);

        // Both halves start at 1, so a helper that leaves either one unwritten fails.
        FILETIME fileTime = { 1, 1 };
        ::secondsToFileTime(seconds, fileTime);
        // FILETIME holds the count as low and high 32-bit halves.
        QCOMPARE(fileTime.dwLowDateTime, DWORD(expected & 0xFFFFFFFFU));
        QCOMPARE(fileTime.dwHighDateTime, DWORD(expected >> 32));
    }
};

QTEST_APPLESS_MAIN(tst_paths)
#include "tst_paths.moc"
