/*
 * Checks the CRC-32 code against known check values, against a table built independently, and
 * against zlib's crc32. It covers both the table route and the carry-less-multiply route, over
 * many lengths and misaligned starts. It also checks that CCrc32, fed in parts, matches one
 * calcCrc32 over the whole, and that fileCrc32 reads files and reports a missing one. Qt runs the
 * slots in declaration order, so tableIsBuiltOnFirstCall must stay first: it sees the table before
 * any other call has built it. cleanup turns carry-less multiplication back on after every test,
 * so a test that switched it off does not affect the next.
 */
#include "shared/crc32.h"

#include "shared/errorTexts.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

// Each length is checked at starts 0 to 15 bytes into the buffer, so every alignment of the data
// is covered.
constexpr int maxOffset = 16;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

quint32 crcOf(const QByteArray &bytes)
{
    const qint64 length = bytes.size();
    return calcCrc32(bytes.constData(), &length);
}

quint32 zlibCrc(const char *data, qint64 length)
{
    // crc32 with no data gives zlib's initial value; each call below continues from the last.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB less one per call.
    for (qint64 done = 0; done < length;) {
        // Parts of at most 1 GiB keep each length within zlib's uInt.
        const uInt part = static_cast<uInt>(qMin<qint64>(length - done, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data + done), part);
        done += part;
    }
    return static_cast<quint32>(crc);
}

// The usual reflected table, built the other way round: shifting right by the reflected
// polynomial.
quint32 reflectedTableEntry(quint32 index)
{
    quint32 value = index;
    for (int bit = 0; bit < 8; ++bit)
        value = (value >> 1) ^ ((value & 1) ? 0xEDB88320u : 0u);
    return value;
}

// A folder path under dir whose Windows form has at least minimumLength characters, made of
// components short enough for any file system.
QString deepFolder(const QTemporaryDir &dir, int minimumLength)
{
    // Components of 40 'd's are added until the path is long enough; a minimum of 0 gives the
    // temporary folder itself.
    QString path = dir.path();
    while (path.size() < minimumLength)
        path += QStringLiteral("/") + QString(40, QLatin1Char('d'));
    return path;
}

bool writeFile(const QString &hostFilePath, const QByteArray &bytes)
{
    QFile file(hostFilePath);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString missingFileText()
{
    // ERROR_FILE_NOT_FOUND.
    constexpr int fileNotFound = 2;
    return QStringLiteral("Unable to open input file: ") + errorTextW(fileNotFound).toQString() +
           QLatin1Char('.');
}

} // namespace

class tst_crc32 : public QObject
{
    Q_OBJECT

private slots:
    // First, while no other call has built the table yet.
    void tableIsBuiltOnFirstCall();

    void knownValues_data();
    void knownValues();
    void tableProbes_data();
    void tableProbes();
    void tableEqualsTheReflectedTable();
    void reflectBits_data();
    void reflectBits();

    void matchesZlib_data();
    void matchesZlib();
    void partsGiveTheValueOfTheWhole_data();
    void partsGiveTheValueOfTheWhole();

    void topBitSurvivesASignedField();
    void negativeLengthFoldsNothing_data();
    void negativeLengthFoldsNothing();

    void fileMatchesItsBytes_data();
    void fileMatchesItsBytes();
    void missingFileFails();

    void cleanup();
};

void tst_crc32::tableIsBuiltOnFirstCall()
{
    QVERIFY(!zqCrc32::crc32TableBuilt());
    const qint64 length = 1;
    calcCrc32("a", &length);
    QVERIFY(zqCrc32::crc32TableBuilt());
    QCOMPARE(zqCrc32::crc32Table()[1], 0x77073096u);
}

void tst_crc32::knownValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("expected");

    QByteArray everyByteValue(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        everyByteValue[i] = static_cast<char>(i);

    // The check value is the standard CRC-32 of "123456789". For the single byte 0xFF: 0xFFFFFFFF
    // XOR 0xFF leaves low byte 0, table[0] is 0, the shift gives 0x00FFFFFF, and the final
    // inversion gives 0xFF000000.
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("empty buffer") << QByteArray() << 0u;
    QTest::newRow("byte values 0 to 255") << everyByteValue << 0x29058C73u;
    QTest::newRow("single byte above 127") << QByteArray(1, '\xFF') << 0xFF000000u;
}

void tst_crc32::knownValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, expected);
    QCOMPARE(crcOf(bytes), expected);
    // A single update must give the same value as calcCrc32.
    CCrc32 sum;
    sum.update(bytes.constData(), bytes.size());
    QCOMPARE(sum.value(), expected);
}

void tst_crc32::tableProbes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("index 0") << 0 << 0u;
    QTest::newRow("index 1") << 1 << 0x77073096u;
    QTest::newRow("index 128") << 128 << 0xEDB88320u;
    QTest::newRow("index 255") << 255 << 0x2D02EF8Du;
}

void tst_crc32::tableProbes()
{
    QFETCH(int, index);
    QFETCH(quint32, expected);
    zqCrc32::crc32BuildTable();
    QCOMPARE(zqCrc32::crc32Table()[index], expected);
}

void tst_crc32::tableEqualsTheReflectedTable()
{
    zqCrc32::crc32BuildTable();
    for (quint32 i = 0; i < 256; ++i)
        QCOMPARE(zqCrc32::crc32Table()[i], reflectedTableEntry(i));
}

void tst_crc32::reflectBits_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("lowest of 8 bits") << 1u << 8 << 0x80u;
    QTest::newRow("lowest of 32 bits") << 1u << 32 << 0x80000000u;
    // Only the low 8 bits are reflected: 0x01 becomes 0x80, and the rest is dropped.
    QTest::newRow("higher bits dropped") << 0xFFFFFF01u << 8 << 0x80u;
    // 110 over three bits reads back as 011.
    QTest::newRow("three bits") << 0x6u << 3 << 0x3u;
    // The normal polynomial reflected over 32 bits is the reflected one the table uses.
    QTest::newRow("the polynomial") << 0x04C11DB7u << 32 << 0xEDB88320u;
    QTest::newRow("palindrome") << 0x81u << 8 << 0x81u;
}

void tst_crc32::reflectBits()
{
    QFETCH(quint32, value);
    QFETCH(int, bitCount);
    QFETCH(quint32, expected);
    QCOMPARE(zqCrc32::reflectBits(value, bitCount), expected);
}

void tst_crc32::matchesZlib_data()
{
    QTest::addColumn<bool>("carryless");
    QTest::addColumn<QVector<int>>("lengths");

    QVector<int> shortLengths;
    for (int length = 0; length <= 300; ++length)
        shortLengths << length;
    // Around the block sizes of the tables and of the folding, and past many folding steps.
    const QVector<int> longLengths = {
        1023, 1024, 1025, 4096 + 48, 65536 + 13, (1 << 20) + 7, (3 << 20) + 64 + 15
    };

    for (bool carryless : { false, true }) {
        const char *route = carryless ? "carry-less" : "tables";
        QTest::addRow("%s, lengths 0 to 300", route) << carryless << shortLengths;
        QTest::addRow("%s, long lengths", route) << carryless << longLengths;
    }
}

void tst_crc32::matchesZlib()
{
    QFETCH(bool, carryless);
    QFETCH(QVector<int>, lengths);
    // The call reports whether the requested route is now in use. Asking for carry-less
    // multiplication where it is not available returns false, and the test is skipped; asking for
    // tables never skips.
    if (zqCrc32::crc32AllowCarrylessMultiply(carryless) != carryless)
        QSKIP("No carry-less multiplication on this processor or in this build");

    // Long enough for the longest length at the last offset.
    const QByteArray buffer = randomBytes(lengths.last() + maxOffset, 104729);
    for (int length : lengths) {
        for (int offset = 0; offset < maxOffset; ++offset) {
            const char *start = buffer.constData() + offset;
            const qint64 length64 = length;
            const quint32 ours = calcCrc32(start, &length64);
            const quint32 expected = zlibCrc(start, length);
            QVERIFY2(ours == expected,
                     qPrintable(QStringLiteral("length %1 at offset %2: %3 instead of %4")
                                        .arg(length)
                                        .arg(offset)
                                        .arg(ours, 8, 16, QLatin1Char('0'))
                                        .arg(expected, 8, 16, QLatin1Char('0'))));
        }
    }
}

void tst_crc32::partsGiveTheValueOfTheWhole_data()
{
    QTest::addColumn<bool>("carryless");
    QTest::newRow("tables") << false;
    QTest::newRow("carry-less") << true;
}

void tst_crc32::partsGiveTheValueOfTheWhole()
{
    QFETCH(bool, carryless);
    if (zqCrc32::crc32AllowCarrylessMultiply(carryless) != carryless)
        QSKIP("No carry-less multiplication on this processor or in this build");

    const QByteArray whole = randomBytes(600000, 7919);
    QRandomGenerator cuts(31);
    CCrc32 sum;
    for (int done = 0; done < whole.size();) {
        // Part sizes run from 0 to 4999, so zero-length updates are covered; a zero part leaves
        // done unchanged and the loop simply draws again.
        const int part = qMin(whole.size() - done, cuts.bounded(0, 5000));
        sum.update(whole.constData() + done, part);
        done += part;
    }
    QCOMPARE(sum.value(), crcOf(whole));
    QCOMPARE(sum.value(), zlibCrc(whole.constData(), whole.size()));
}

void tst_crc32::topBitSurvivesASignedField()
{
    const qint32 stored = static_cast<qint32>(crcOf("123456789"));
    QVERIFY(stored < 0);
    // 0xCBF43926 is 3421780262; minus 2^32 it reads as -873187034 in a signed field, and the cast
    // back restores it.
    QCOMPARE(stored, qint32(-873187034));
    QCOMPARE(static_cast<quint32>(stored), crcOf("123456789"));
}

void tst_crc32::negativeLengthFoldsNothing_data()
{
    QTest::addColumn<qint64>("length");
    QTest::newRow("minus one") << qint64(-1);
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min();
}

void tst_crc32::negativeLengthFoldsNothing()
{
    QFETCH(qint64, length);
    const char bytes[] = "123456789";
    // A negative length is treated like an empty buffer and gives 0.
    QCOMPARE(calcCrc32(bytes, &length), 0u);

    CCrc32 sum;
    sum.update(bytes, 4);
    const quint32 before = sum.value();
    // A negative update leaves a running sum unchanged.
    sum.update(bytes + 4, length);
    QCOMPARE(sum.value(), before);
}

void tst_crc32::fileMatchesItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pathLength");

    // Sizes are set around a 1 MiB block, as the row names give: two blocks and a part, and
    // exactly one.
    const QByteArray blocksAndAPart = randomBytes((2 << 20) + 12345, 65537);
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("two blocks and a part") << blocksAndAPart << 0;
    QTest::newRow("exactly one block") << randomBytes(1 << 20, 3) << 0;
    // A folder path of at least 300 characters, so the file must be opened through its long form.
    QTest::newRow("path in the long form") << blocksAndAPart << 300;
}

void tst_crc32::fileMatchesItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pathLength);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = deepFolder(dir, pathLength);
    QVERIFY(QDir().mkpath(folder));
    const QString hostFile = folder + QStringLiteral("/package.bin");
    QVERIFY(writeFile(hostFile, bytes));
    const QString path = fullPathName(toWindowsSeparators(hostFile));
    QVERIFY(path.size() >= pathLength);

    // Both outputs are preset so the checks prove a success overwrites them, and, in
    // missingFileFails, that a failure leaves crc alone.
    quint32 crc = 0x12345678;
    QString errorText = QStringLiteral("left over");
    QVERIFY(fileCrc32(path, &crc, &errorText));
    QCOMPARE(crc, crcOf(bytes));
    QCOMPARE(errorText, QString());
}

void tst_crc32::missingFileFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = toWindowsSeparators(dir.filePath(QStringLiteral("missing.bin")));

    quint32 crc = 0x12345678;
    QString errorText;
    QVERIFY(!fileCrc32(path, &crc, &errorText));
    QCOMPARE(crc, 0x12345678u);
    QCOMPARE(errorText, missingFileText());
    // The error text is optional; failure is still reported without it.
    QVERIFY(!fileCrc32(path, &crc));
}

void tst_crc32::cleanup()
{
    // Re-enables carry-less multiplication after each test, where the processor and build allow
    // it.
    zqCrc32::crc32AllowCarrylessMultiply(true);
}

QTEST_GUILESS_MAIN(tst_crc32)
#include "tst_crc32.moc"
