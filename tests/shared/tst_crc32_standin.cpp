#include "shared/crc32.h"

#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "shared/paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A share that goes away while the file is read.
constexpr DWORD networkNameDeleted = 64;

// Builds the expected message: the given start, then the text errorTextW gives for the code, then
// a full stop.
QString failureText(const char *start, DWORD error)
{
    return QLatin1String(start) + errorTextW(static_cast<int>(error)).toQString() +
           QLatin1Char('.');
}

} // namespace

class tst_crc32_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileInUseFails();
    void readErrorInTheSecondBlockFails();
    void noReadGoesPastTheEnd_data();
    void noReadGoesPastTheEnd();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_crc32_standin::init()
{
    QVERIFY(m_dir.isValid());
    const QString hostFile = m_dir.filePath(QStringLiteral("package.bin"));
    QFile file(hostFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 3 << 20 is 3,145,728 bytes, or three 1 MiB blocks. Since init runs before every test
    // function, each one starts with the same content under the same name.
    QVERIFY(file.write(QByteArray(3 << 20, 'z')) == (3 << 20));
    m_path = toWindowsSeparators(hostFile);
}

void tst_crc32_standin::cleanup()
{
    // Faults armed by one test would otherwise still fire in the next one.
    zqFaults::clear();
}

void tst_crc32_standin::fileInUseFails()
{
    zqFaults::failCall("CreateFileW", u"package.bin", ERROR_SHARING_VIOLATION);
    // 0x12345678 is a marker: on failure the output CRC must still hold it.
    quint32 crc = 0x12345678;
    QString errorText;
    QVERIFY(!fileCrc32(m_path, &crc, &errorText));
    QCOMPARE(crc, 0x12345678u);
    QCOMPARE(errorText, failureText("Unable to open input file: ", ERROR_SHARING_VIOLATION));
}

void tst_crc32_standin::readErrorInTheSecondBlockFails()
{
    // The fault fires once reading passes 1 MiB + 4096 bytes, which lies inside the second 1 MiB
    // block, so the first block reads without error.
    zqFaults::failReadAfter(u"package.bin", (1 << 20) + 4096, networkNameDeleted);
    quint32 crc = 0x12345678;
    QString errorText;
    QVERIFY(!fileCrc32(m_path, &crc, &errorText));
    QCOMPARE(crc, 0x12345678u);
    QCOMPARE(errorText, failureText("Unable to read input file: ", networkNameDeleted));
}

void tst_crc32_standin::noReadGoesPastTheEnd_data()
{
    QTest::addColumn<bool>("sizeKnown");

    QTest::newRow("size asked of the file") << false;
    QTest::newRow("size known") << true;
}

// On a share every read is a round trip: the file's size ends the reading, here after three whole
// blocks, and a read past the end would fail.
void tst_crc32_standin::noReadGoesPastTheEnd()
{
    QFETCH(bool, sizeKnown);
    const qint64 size = 3 << 20;
    // The fault is armed at exactly the file's size, so reading up to the end succeeds and any
    // read beyond it fails with the share error.
    zqFaults::failReadAfter(u"package.bin", quint64(size), networkNameDeleted);
    const QByteArray bytes(int(size), 'z');
    quint32 crc = 0;
    QString errorText;

    QVERIFY(sizeKnown ? fileCrc32(m_path, size, &crc, &errorText)
                      : fileCrc32(m_path, &crc, &errorText));
    QCOMPARE(errorText, QString());
    QCOMPARE(crc, calcCrc32(bytes.constData(), &size));
}

QTEST_GUILESS_MAIN(tst_crc32_standin)
#include "tst_crc32_standin.moc"
