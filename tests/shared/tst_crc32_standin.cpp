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
    QVERIFY(file.write(QByteArray(3 << 20, 'z')) == (3 << 20));
    m_path = toWindowsSeparators(hostFile);
}

void tst_crc32_standin::cleanup()
{
    zqFaults::clear();
}

void tst_crc32_standin::fileInUseFails()
{
    zqFaults::failCall("CreateFileW", u"package.bin", ERROR_SHARING_VIOLATION);
    quint32 crc = 0x12345678;
    QString errorText;
    QVERIFY(!fileCrc32(m_path, &crc, &errorText));
    QCOMPARE(crc, 0x12345678u);
    QCOMPARE(errorText, failureText("Unable to open input file: ", ERROR_SHARING_VIOLATION));
}

void tst_crc32_standin::readErrorInTheSecondBlockFails()
{
    zqFaults::failReadAfter(u"package.bin", (1 << 20) + 4096, networkNameDeleted);
    quint32 crc = 0x12345678;
    QString errorText;
    QVERIFY(!fileCrc32(m_path, &crc, &errorText));
    QCOMPARE(crc, 0x12345678u);
    QCOMPARE(errorText, failureText("Unable to read input file: ", networkNameDeleted));
}

QTEST_GUILESS_MAIN(tst_crc32_standin)
#include "tst_crc32_standin.moc"
