/*
 * Unit tests for the brush, colour, gradient, cache-key and frame helpers used by zqStyle. Brush
 * tests feed solid, gradient and texture brushes through zqBrushDark, zqBrushLight and
 * zqBrushSetAlpha and check which colours, geometry and pixels come out. Key tests check each
 * field of pixmapCacheKey and textureCacheKey. The drawing tests paint onto a canvas pre-filled
 * with a marker colour, so every pixel a helper touches stands out and every pixel it leaves stays
 * the marker. Each test clears QPixmapCache first, so the texture cache test starts from an empty
 * cache.
 */
#include "style/drawingHelpers.h"
#include "style/zqStyle.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>
#include <QtTest>

namespace {

// A marker colour no helper under test is expected to produce, so a pixel still equal to it was
// not drawn.
const QRgb untouched = qRgb(1, 2, 3);

// Uses ARGB32 without premultiplication, so the pixels read back are the stored values.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(untouched);
    return image;
}

QBrush textureBrush(const QImage &image)
{
    return QBrush(QPixmap::fromImage(image));
}

// Converted to non-premultiplied ARGB32 before reading, so alpha and colour channels can be
// checked independently of the texture's own format.
QRgb firstPixel(const QBrush &brush)
{
    return brush.texture().toImage().convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
}

// Button, Window, Base and Highlight have distinct greys and a blue, so frame pixels can be traced
// to the role they came from.
QPalette framePalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(100, 100, 100));
    palette.setColor(QPalette::Window, QColor(80, 80, 80));
    palette.setColor(QPalette::Base, QColor(40, 40, 40));
    palette.setColor(QPalette::Highlight, QColor(153, 174, 204));
    return palette;
}

} // namespace

class tst_drawingHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init() { QPixmapCache::clear(); }

    // These follow QColor::darker: 200 halves the value, so 255 red becomes 127; a factor below
    // 100 lightens, and red pushed past full value turns white; 0 returns the colour unchanged.
    void darkSolidBrush_data()
    {
        QTest::addColumn<int>("factor");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("factor 200 darkens") << 200 << QColor(127, 0, 0);
        QTest::newRow("factor 50 lightens") << 50 << QColor(255, 255, 255);
        QTest::newRow("factor 0 leaves the colour") << 0 << QColor(255, 0, 0);
    }

    void darkSolidBrush()
    {
        QFETCH(int, factor);
        QFETCH(QColor, expected);
        const QBrush dark = zqBrushDark(QBrush(Qt::red), factor);
        QCOMPARE(dark.style(), Qt::SolidPattern);
        QCOMPARE(dark.color().rgba(), expected.rgba());
    }

    // Lightening must change only the stop colours: lighter(150) turns 100 into 150 in each stop,
    // while start, final stop, spread and stop positions stay as they were.
    void lightLinearGradientKeepsGeometry()
    {
        QLinearGradient gradient(1, 2, 3, 4);
        gradient.setSpread(QGradient::RepeatSpread);
        gradient.setStops({ { 0, QColor(100, 0, 0) }, { 1, QColor(0, 0, 100) } });
        const QBrush light = zqBrushLight(QBrush(gradient), 150);

        QCOMPARE(light.style(), Qt::LinearGradientPattern);
        const auto *result = static_cast<const QLinearGradient *>(light.gradient());
        QCOMPARE(result->start(), QPointF(1, 2));
        QCOMPARE(result->finalStop(), QPointF(3, 4));
        QCOMPARE(result->spread(), QGradient::RepeatSpread);
        const QGradientStops stops = result->stops();
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops.at(0).first, 0.0);
        QCOMPARE(stops.at(1).first, 1.0);
        QCOMPARE(stops.at(0).second, QColor(150, 0, 0));
        QCOMPARE(stops.at(1).second, QColor(0, 0, 150));
    }

    // Centre, radius and focal point must survive, and darker(200) halves the 200 green of the
    // last stop to 100.
    void darkRadialGradientStaysRadial()
    {
        QRadialGradient gradient(QPointF(5, 5), 7, QPointF(4, 3));
        gradient.setStops({ { 0, QColor(200, 0, 0) }, { 1, QColor(0, 200, 0) } });
        const QBrush dark = zqBrushDark(QBrush(gradient), 200);

        QCOMPARE(dark.style(), Qt::RadialGradientPattern);
        const auto *result = static_cast<const QRadialGradient *>(dark.gradient());
        QCOMPARE(result->center(), QPointF(5, 5));
        QCOMPARE(result->radius(), 7.0);
        QCOMPARE(result->focalPoint(), QPointF(4, 3));
        QCOMPARE(result->stops().at(1).second, QColor(0, 100, 0));
    }

    // A second call with 0.65 gives 0.65 times 0.65, about 0.42, so the alpha is multiplied into
    // the existing alpha rather than set to it, and the RGB channels stay the same.
    void alphaOnColourMultiplies()
    {
        QBrush brush(QColor(10, 20, 30));
        zqBrushSetAlpha(&brush, 0.65);
        QCOMPARE(brush.color().rgb(), qRgb(10, 20, 30));
        QVERIFY(qAbs(brush.color().alphaF() - 0.65) < 0.001);
        zqBrushSetAlpha(&brush, 0.65);
        QVERIFY(qAbs(brush.color().alphaF() - 0.65 * 0.65) < 0.001);
    }

    // Each stop is scaled separately: 255 times 0.5 rounds to 128, and 128 times 0.5 gives 64.
    void alphaOnGradientScalesEveryStop()
    {
        QLinearGradient gradient(0, 0, 0, 10);
        gradient.setStops({ { 0, QColor(255, 0, 0, 255) }, { 1, QColor(0, 0, 255, 128) } });
        QBrush brush(gradient);
        zqBrushSetAlpha(&brush, 0.5);
        const QGradientStops stops = brush.gradient()->stops();
        QCOMPARE(stops.at(0).second.alpha(), 128);
        QCOMPARE(stops.at(1).second.alpha(), 64);
    }

    // The texture pixels start at alpha 128 and still come out at 128 after a factor of 0.5.
    // Multiplying would give 64, so the pixel alpha is replaced by 0.5 of full alpha.
    void alphaOnTextureReplacesPixelAlpha()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgba(200, 100, 50, 128));
        QBrush brush = textureBrush(image);
        zqBrushSetAlpha(&brush, 0.5);
        const QRgb pixel = firstPixel(brush);
        QCOMPARE(qAlpha(pixel), 128);
        // Pixels walked while still premultiplied would come out at half their colour.
        QVERIFY(qAbs(qRed(pixel) - 200) <= 2);
        QVERIFY(qAbs(qGreen(pixel) - 100) <= 2);
    }

    // Half-transparent pixels darkened with factor 100 are expected to come out fully opaque with
    // their red near 200, not the premultiplied half.
    void darkTextureOfPremultipliedPixelsIsOpaque()
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgba(200, 100, 50, 128));
        const QBrush dark = zqBrushDark(textureBrush(image), 100);
        const QRgb pixel = firstPixel(dark);
        QCOMPARE(qAlpha(pixel), 255);
        QVERIFY(qAbs(qRed(pixel) - 200) <= 2);
    }

    // Indexed and one-bit pixmaps do not store 32-bit pixels; both must come back at their
    // original size with every pixel darkened, as the expected colours show.
    void darkTextureOfNarrowFormats_data()
    {
        QTest::addColumn<QPixmap>("texture");
        QTest::addColumn<QRgb>("expected");
        QImage indexed(5, 3, QImage::Format_Indexed8);
        indexed.setColorTable({ qRgb(200, 0, 0) });
        indexed.fill(0);
        QBitmap bitmap(9, 7);
        bitmap.fill(Qt::color0);
        QTest::newRow("indexed texture") << QPixmap::fromImage(indexed) << qRgb(100, 0, 0);
        QTest::newRow("one-bit texture") << QPixmap(bitmap) << qRgb(127, 127, 127);
    }

    void darkTextureOfNarrowFormats()
    {
        QFETCH(QPixmap, texture);
        QFETCH(QRgb, expected);
        const QBrush dark = zqBrushDark(QBrush(texture), 200);
        const QImage result = dark.texture().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(result.size(), texture.size());
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x)
                QCOMPARE(result.pixel(x, y), expected);
        }
    }

    // Both numbers are written as hexadecimal digits, lowest nibble first, after the prefix: 150
    // is 0x96, giving 6, 9 and six zeros, followed by the 64-bit key reversed digit by digit.
    void textureCacheKeyDigits_data()
    {
        QTest::addColumn<int>("factor");
        QTest::addColumn<qint64>("textureKey");
        QTest::addColumn<QString>("expected");
        QTest::newRow("factor 150") << 150 << Q_INT64_C(0x0123456789abcdef)
                                    << "qbrushtexture-dark69000000fedcba9876543210";
        // Negative values use their two's-complement bits: -1 gives eight f digits, and -2 as a
        // 64-bit value gives e followed by fifteen f digits.
        QTest::newRow("negative factor and key")
                << -1 << Q_INT64_C(-2) << "qbrushtexture-darkffffffffefffffffffffffff";
    }

    void textureCacheKeyDigits()
    {
        QFETCH(int, factor);
        QFETCH(qint64, textureKey);
        QFETCH(QString, expected);
        QCOMPARE(textureCacheKey(QStringLiteral("qbrushtexture-dark"), factor, textureKey),
                 expected);
    }

    // Before the first call the cache has no entry under the key; afterwards the first and second
    // results and the cached pixmap share one pixmap cacheKey, so the second call reuses the
    // cached texture.
    void darkTextureComesFromCacheTheSecondTime()
    {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(qRgb(90, 90, 90));
        const QBrush brush = textureBrush(image);
        const QString key = textureCacheKey(QStringLiteral("qbrushtexture-dark"), 150,
                                            brush.texture().cacheKey());
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(key, &cached));

        const QBrush first = zqBrushDark(brush, 150);
        QVERIFY(QPixmapCache::find(key, &cached));
        const QBrush second = zqBrushDark(brush, 150);
        QCOMPARE(second.texture().cacheKey(), first.texture().cacheKey());
        QCOMPARE(cached.cacheKey(), first.texture().cacheKey());
    }

    // Each channel is a times factor percent plus b times the rest: at 50, 255 gives 127.5, shown
    // as 127; at 70, red is 178.5, shown as 178, and blue 76.5, shown as 76. Alpha always comes
    // from a, as the factor 0 row shows.
    void blend_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("red and blue at 50")
                << QColor(255, 0, 0) << QColor(0, 0, 255) << 50 << QColor(127, 0, 127);
        QTest::newRow("red and blue at 70")
                << QColor(255, 0, 0) << QColor(0, 0, 255) << 70 << QColor(178, 0, 76);
        QTest::newRow("factor 100 gives a")
                << QColor(10, 20, 30, 40) << QColor(0, 0, 255) << 100 << QColor(10, 20, 30, 40);
        QTest::newRow("factor 0 gives b with the alpha of a")
                << QColor(10, 20, 30, 40) << QColor(50, 60, 70, 255) << 0 << QColor(50, 60, 70, 40);
    }

    void blend()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(int, factor);
        QFETCH(QColor, expected);
        QCOMPARE(blendColors(a, b, factor), expected);
    }

    // The result keeps a's HSV spec while its RGB values equal the plain RGB blend at 50.
    void blendKeepsTheColourModelOfA()
    {
        const QColor a = QColor(255, 0, 0).toHsv();
        const QColor blend = blendColors(a, QColor(0, 0, 255), 50);
        QCOMPARE(blend.spec(), QColor::Hsv);
        QCOMPARE(blend.rgb(), qRgb(127, 0, 127));
    }

    // The rectangle (10, 20, 100, 50) has its centre column at 60, so the line runs from (60, 20)
    // to (60, 70). The stops are kept, the spread resets to pad, and logical coordinates are used.
    void gradientRunsThroughTheMiddleFromTopToBottom()
    {
        QRadialGradient radial(QPointF(0, 0), 3);
        radial.setSpread(QGradient::ReflectSpread);
        radial.setStops({ { 0, Qt::black }, { 0.3, Qt::gray }, { 1, Qt::white } });
        const QLinearGradient mapped = gradientMappedToRect(radial, QRectF(10, 20, 100, 50));
        QCOMPARE(mapped.start(), QPointF(60, 20));
        QCOMPARE(mapped.finalStop(), QPointF(60, 70));
        QCOMPARE(mapped.stops(), radial.stops());
        QCOMPARE(mapped.spread(), QGradient::PadSpread);
        QCOMPARE(mapped.coordinateMode(), QGradient::LogicalMode);
    }

    // A patterned colour brush is returned unchanged; a gradient over (0, 10, 20, 30) becomes a
    // vertical line from (10, 10) to (10, 40) through the middle column.
    void brushMappedToRectLeavesSolidBrushes()
    {
        const QBrush solid(QColor(1, 2, 3), Qt::Dense4Pattern);
        QCOMPARE(brushMappedToRect(solid, QRectF(0, 0, 5, 5)), solid);

        QLinearGradient gradient(0, 0, 1, 1);
        gradient.setStops({ { 0, Qt::black }, { 1, Qt::white } });
        const QBrush mapped = brushMappedToRect(QBrush(gradient), QRectF(0, 10, 20, 30));
        QCOMPARE(mapped.style(), Qt::LinearGradientPattern);
        const auto *result = static_cast<const QLinearGradient *>(mapped.gradient());
        QCOMPARE(result->start(), QPointF(10, 10));
        QCOMPARE(result->finalStop(), QPointF(10, 40));
    }

    // The key fields, joined by '-', are name, state, a third field that is 0 for a plain option,
    // the palette cacheKey, and the size as width x height.
    void cacheKeyOfPlainOption()
    {
        QStyleOption option;
        option.state = QStyle::State_Enabled;
        const QString expected =
                QStringLiteral("combobox-1-0-%1-100x20").arg(option.palette.cacheKey());
        QCOMPARE(pixmapCacheKey(QStringLiteral("combobox"), &option, QSize(100, 20)), expected);
    }

    // State_Enabled (0x1) with State_HasFocus (0x100) gives 0x101, written in decimal. For a
    // complex option the third field holds activeSubControls, here SC_ComboBoxArrow with value 4.
    void cacheKeyOfComplexOption()
    {
        QStyleOptionComboBox option;
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        option.activeSubControls = QStyle::SC_ComboBoxArrow;
        const QStringList fields =
                pixmapCacheKey(QStringLiteral("k"), &option, QSize(3, 4)).split(QLatin1Char('-'));
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.at(1), QString::number(0x101));
        QCOMPARE(fields.at(2), QStringLiteral("4"));
        QCOMPARE(fields.at(4), QStringLiteral("3x4"));
    }

    // After the size come button symbols (PlusMinus is 1), enabled steps (up plus down is 3) and
    // the frame flag as 1 or 0.
    void cacheKeyOfSpinBoxEndsWithItsButtons_data()
    {
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QString>("ending");
        QTest::newRow("spin box with frame") << true << "-1-3-1";
        QTest::newRow("spin box without frame") << false << "-1-3-0";
    }

    void cacheKeyOfSpinBoxEndsWithItsButtons()
    {
        QFETCH(bool, frame);
        QFETCH(QString, ending);
        QStyleOptionSpinBox option;
        option.buttonSymbols = QAbstractSpinBox::PlusMinus;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.frame = frame;
        const QString key = pixmapCacheKey(QStringLiteral("spinbox"), &option, QSize(10, 10));
        QVERIFY2(key.endsWith(QStringLiteral("-10x10") + ending), qPrintable(key));
    }

    // With no option, state, third field and palette key are all written as 0.
    void cacheKeyWithoutOption()
    {
        QCOMPARE(pixmapCacheKey(QStringLiteral("k"), nullptr, QSize(1, 2)),
                 QStringLiteral("k-0-0-0-1x2"));
    }

    // The empty rectangle and the null painter must both paint nothing; (3, 3) lies just outside
    // the 2 by 2 rectangle starting at (1, 1).
    void fillRectFillsOnlyTheRectangle()
    {
        QImage image = canvas(6, 6);
        QPainter painter(&image);
        fillRectWithBrush(&painter, QRect(1, 1, 2, 2), QBrush(Qt::green));
        fillRectWithBrush(&painter, QRect(4, 4, 0, 0), QBrush(Qt::red));
        fillRectWithBrush(nullptr, QRect(0, 0, 3, 3), QBrush(Qt::red));
        painter.end();
        QCOMPARE(image.pixel(1, 1), qRgb(0, 255, 0));
        QCOMPARE(image.pixel(2, 2), qRgb(0, 255, 0));
        QCOMPARE(image.pixel(3, 3), untouched);
        QCOMPARE(image.pixel(4, 4), untouched);
    }

    // Checks that all four corner pixels stay unpainted, that the top and left edges are the
    // button colour darkened and the bottom and right edges lightened, that the pixels next to the
    // corners are blended, and that the inside is untouched. The painter's pen must also be
    // restored after the call.
    void roundedFrameCutsTheCorners()
    {
        QImage image = canvas(10, 10);
        QStyleOption option;
        option.rect = QRect(0, 0, 10, 10);
        option.palette = framePalette();
        QPainter painter(&image);
        const QPen pen(Qt::magenta);
        painter.setPen(pen);
        drawRoundedFrame(&painter, &option, nullptr);
        QCOMPARE(painter.pen(), pen);
        painter.end();

        for (const QPoint &corner : { QPoint(0, 0), QPoint(9, 0), QPoint(0, 9), QPoint(9, 9) })
            QCOMPARE(image.pixel(corner), untouched);
        const QRgb shade = QColor(100, 100, 100).darker(200).rgb();
        const QRgb light = QColor(100, 100, 100).lighter(150).rgb();
        const QRgb corner =
                blendColors(QColor(80, 80, 80), QColor(80, 80, 80).darker(125), 50).rgb();
        QCOMPARE(image.pixel(2, 0), shade);
        QCOMPARE(image.pixel(0, 7), shade);
        QCOMPARE(image.pixel(1, 1), shade);
        QCOMPARE(image.pixel(7, 9), light);
        QCOMPARE(image.pixel(9, 2), light);
        QCOMPARE(image.pixel(8, 8), light);
        QCOMPARE(image.pixel(1, 0), corner);
        QCOMPARE(image.pixel(9, 8), corner);
        QCOMPARE(image.pixel(5, 5), untouched);
    }

    // With a widget whose background role is Base, the corner blend uses the Base colour in place
    // of Window.
    void roundedFrameCornersBlendTheWidgetBackground()
    {
        QWidget widget;
        widget.setBackgroundRole(QPalette::Base);
        QImage image = canvas(10, 10);
        QStyleOption option;
        option.rect = QRect(0, 0, 10, 10);
        option.palette = framePalette();
        QPainter painter(&image);
        drawRoundedFrame(&painter, &option, &widget);
        painter.end();
        const QRgb corner =
                blendColors(QColor(40, 40, 40), QColor(80, 80, 80).darker(125), 50).rgb();
        QCOMPARE(image.pixel(1, 0), corner);
    }

    // An empty rectangle and a null option must both leave the canvas identical to a fresh one.
    void roundedFrameOfEmptyRectangleDrawsNothing()
    {
        QImage image = canvas(4, 4);
        QStyleOption option;
        option.rect = QRect(2, 2, 0, 0);
        QPainter painter(&image);
        drawRoundedFrame(&painter, &option, nullptr);
        drawRoundedFrame(&painter, nullptr, nullptr);
        painter.end();
        QImage expected = canvas(4, 4);
        QCOMPARE(image, expected);
    }

    // The field spans columns 10 to 59. Left to right, the highlight column is expected at 60 and
    // columns 7 and 61 must stay untouched top to bottom; right to left mirrors this to 9, 62 and
    // 8.
    void editPanelFocusLinesBesideTheButtons_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("highlightColumn");
        QTest::addColumn<int>("closedColumn");
        QTest::addColumn<int>("openColumn");
        const QRect field(10, 5, 50, 20);
        QTest::newRow("left to right")
                << Qt::LeftToRight << field.right() + 1 << field.left() - 3 << field.right() + 2;
        QTest::newRow("right to left")
                << Qt::RightToLeft << field.left() - 1 << field.right() + 3 << field.left() - 2;
    }

    void editPanelFocusLinesBesideTheButtons()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, highlightColumn);
        QFETCH(int, closedColumn);
        QFETCH(int, openColumn);
        zqStyle style;
        const QRect field(10, 5, 50, 20);
        QStyleOptionSpinBox option;
        option.rect = QRect(0, 0, 80, 30);
        option.direction = direction;
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        option.palette = framePalette();
        QImage image = canvas(80, 30);
        QPainter painter(&image);
        style.drawEditPanel(&painter, &option, field, nullptr);
        painter.end();

        const QRgb highlight = qRgb(153, 174, 204);
        // The highlight colour is read just above and just below the field in the highlight
        // column.
        QCOMPARE(image.pixel(highlightColumn, field.top() - 1), highlight);
        QCOMPARE(image.pixel(highlightColumn, field.bottom() + 1), highlight);
        for (int y = 0; y < image.height(); ++y) {
            QCOMPARE(image.pixel(openColumn, y), untouched);
            QCOMPARE(image.pixel(closedColumn, y), untouched);
        }
    }

    // An empty field rectangle and a null option must both leave the canvas identical to a fresh
    // one, even with focus set.
    void editPanelOfEmptyRectangleDrawsNothing()
    {
        zqStyle style;
        QStyleOptionSpinBox option;
        option.state = QStyle::State_HasFocus;
        QImage image = canvas(8, 8);
        QPainter painter(&image);
        style.drawEditPanel(&painter, &option, QRect(3, 3, 0, 0), nullptr);
        style.drawEditPanel(&painter, nullptr, QRect(1, 1, 4, 4), nullptr);
        painter.end();
        QCOMPARE(image, canvas(8, 8));
    }
};

QTEST_MAIN(tst_drawingHelpers)
#include "tst_drawingHelpers.moc"
