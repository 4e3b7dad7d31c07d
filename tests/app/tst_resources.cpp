// The pictures and the licence page compiled into the program.
#include "app/pageTexts.h"

#include <QImageReader>
#include <QResource>
#include <QtTest>

class tst_resources : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void everyEntryIsStoredUncompressed_data();
    void everyEntryIsStoredUncompressed();
    void licencePage();
    void licenceTextEndsAtAZeroByte();
};

// Each row names a resource, the pixel size it must have and whether it must carry an alpha
// channel; only the start picture has one.
void tst_resources::picture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");

    QTest::newRow("start picture") << ":/page_start.png" << QSize(1024, 600) << true;
    QTest::newRow("logo") << ":/Vantoq_Logo.png" << QSize(100, 128) << false;
    QTest::newRow("stamp") << ":/stamp_20years.png" << QSize(100, 100) << false;
    QTest::newRow("footer") << ":/footer.png" << QSize(1024, 100) << false;
}

void tst_resources::picture()
{
    QFETCH(QString, path);
    QFETCH(bool, alpha);
    // The reader takes the format and size from the file's header; the size is compared again
    // after decoding, so a header that disagrees with the image data fails.
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    QTEST(reader.size(), "size");
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.hasAlphaChannel(), alpha);
    // Every picture must decode to 32 bits per pixel, with or without alpha.
    QCOMPARE(image.depth(), 32);
    QTEST(image.size(), "size");
}

void tst_resources::everyEntryIsStoredUncompressed_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : { ":/page_start.png", ":/Vantoq_Logo.png", ":/stamp_20years.png",
                              ":/footer.png", ":/internal_files/ReleaseInfos/EULA.htm" })
        QTest::newRow(path) << QString::fromLatin1(path);
}

void tst_resources::everyEntryIsStoredUncompressed()
{
    QFETCH(QString, path);
    const QResource resource(path);
    QVERIFY(resource.isValid());
    // Each listed entry must exist and be stored as raw bytes.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
}

void tst_resources::licencePage()
{
    QByteArray bytes;
    QVERIFY(readWholeFile(QStringLiteral(":/internal_files/ReleaseInfos/EULA.htm"), bytes));
    QCOMPARE(bytes.count("<html>"), 1);
    QCOMPARE(bytes.count("<body>"), 1);
    QVERIFY(bytes.contains("<b>"));
    QVERIFY(bytes.contains("<br>"));
    // pageHtml stops at the first zero byte, so one inside the page would hide everything after
    // it.
    QVERIFY2(!bytes.contains('\0'), "the whole page is shown");
    // Equal counts mean every line feed belongs to a CR LF pair.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QVERIFY(bytes.count("\r\n") > 10);
    QCOMPARE(pageHtml(bytes), QString::fromUtf8(bytes));
}

void tst_resources::licenceTextEndsAtAZeroByte()
{
    QByteArray page;
    QVERIFY(readWholeFile(QStringLiteral(":/internal_files/ReleaseInfos/EULA.htm"), page));
    const QString whole = pageHtml(page);
    QCOMPARE(pageHtml(page + '\0' + QByteArray("<b>not shown</b>")), whole);
    // The explicit length 19 (14 bytes of markup, the zero, 4 of tail) keeps the zero inside the
    // array; without it the array would end at the zero.
    QCOMPARE(pageHtml(QByteArray("<b>Licence</b>\0tail", 19)), QStringLiteral("<b>Licence</b>"));
    QCOMPARE(pageHtml(QByteArray("\0tail", 5)), QString());
    // The literal is split so that the e is not read as a further hex digit of the escape before
    // it.
    QCOMPARE(pageHtml(QByteArray("Gr\xc3\xbc\xc3\x9f"
                                 "e")),
             QString::fromUtf8("Grüße"));
}

QTEST_MAIN(tst_resources)
#include "tst_resources.moc"
