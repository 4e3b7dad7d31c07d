/*
 * Transforms brushes, blends colours and draws small shared pieces for the style's painting code.
 * The brush transforms check the brush kind in a fixed order. A gradient has its stops rewritten.
 * Otherwise a texture is rewritten pixel by pixel into a pixmap held in QPixmapCache, under a key
 * built from a key word, the factor and the texture's cache key. Otherwise the plain colour is
 * changed. A texture is rewritten only on a cache miss, and the result is reused while the cache
 * keeps it; drawRoundedFrame relies on blendColors for its corner pixels.
 */
#include "drawingHelpers.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>

namespace {

// For 0x1A2 with byteCount 4, the bytes A2, 01, 00, 00 append "2a100000". Each call adds exactly 2
// * byteCount characters, so parts written with fixed counts never run into each other.
void appendHexBytes(QString *text, quint64 value, int byteCount)
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < byteCount; ++i) {
        const uint byte = uint(value >> (8 * i)) & 0xFF;
        text->append(QLatin1Char(digits[byte & 0xF]));
        text->append(QLatin1Char(digits[byte >> 4]));
    }
}

// The gradient is copied so its stops can be swapped without touching the caller's gradient; the
// copy keeps the original's type, coordinates and spread.
QBrush brushWithStops(const QGradient &gradient, const QGradientStops &stops)
{
    QGradient copy = gradient;
    copy.setStops(stops);
    return QBrush(copy);
}

// The pixel walks below read 32-bit ARGB values without premultiplied alpha; an 8-bit or 1-bit
// texture would be walked past its buffer, a premultiplied one would give invalid pixels.
QImage textureImage(const QPixmap &texture)
{
    return texture.toImage().convertToFormat(QImage::Format_ARGB32);
}

template<typename PixelChange>
QPixmap cachedTexture(const QString &key, const QPixmap &texture, PixelChange change)
{
    QPixmap result;
    // A hit returns the earlier rewritten pixmap without reading the texture, so the key must
    // cover everything that affects the rewrite.
    if (QPixmapCache::find(key, &result))
        return result;
    QImage image = textureImage(texture);
    for (int y = 0; y < image.height(); ++y) {
        // After the ARGB32 conversion each scan line holds width() 32-bit pixels, so it can be
        // walked as QRgb values.
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = change(line[x]);
    }
    result = QPixmap::fromImage(image);
    QPixmapCache::insert(key, result);
    return result;
}

template<typename ColourChange>
QBrush changedBrush(QBrush brush, const QString &keyWord, int factor, ColourChange change)
{
    // A gradient brush is checked first, so for it only the stops change and any texture is never
    // looked at.
    if (const QGradient *gradient = brush.gradient()) {
        QGradientStops stops = gradient->stops();
        for (QGradientStop &stop : stops)
            stop.second = change(stop.second);
        return brushWithStops(*gradient, stops);
    }
    const QPixmap texture = brush.texture();
    if (!texture.isNull()) {
        // The factor is part of the key, so darkening one texture by 150 and by 200 yields two
        // separate cached pixmaps.
        const QString key = textureCacheKey(keyWord, factor, texture.cacheKey());
        brush.setTexture(cachedTexture(key, texture, [&](QRgb pixel) {
            return change(QColor(qRed(pixel), qGreen(pixel), qBlue(pixel))).rgba();
        }));
        return brush;
    }
    // Any other brush has only its colour changed; the brush is a by-value copy, so the caller's
    // brush is untouched.
    brush.setColor(change(brush.color()));
    return brush;
}

} // namespace

QString textureCacheKey(const QString &keyWord, qint32 factor, qint64 textureKey)
{
    QString key = keyWord;
    // The factor is written as its 32-bit two's complement, so a negative factor still takes
    // exactly eight digits.
    appendHexBytes(&key, quint32(factor), 4);
    appendHexBytes(&key, quint64(textureKey), 8);
    return key;
}

QBrush zqBrushDark(QBrush brush, int factor)
{
    // QColor::darker divides brightness by factor / 100, so 200 halves it; the key word keeps dark
    // and light rewrites of the same texture apart in the cache.
    return changedBrush(brush, QStringLiteral("qbrushtexture-dark"), factor,
                        [factor](const QColor &colour) { return colour.darker(factor); });
}

QBrush zqBrushLight(QBrush brush, int factor)
{
    return changedBrush(brush, QStringLiteral("qbrushtexture-light"), factor,
                        [factor](const QColor &colour) { return colour.lighter(factor); });
}

void zqBrushSetAlpha(QBrush *brush, qreal alpha)
{
    if (!brush)
        return;
    // Each stop keeps its own alpha scaled by alpha: with alpha 0.5, a stop at 0.8 ends at 0.4.
    if (const QGradient *gradient = brush->gradient()) {
        QGradientStops stops = gradient->stops();
        for (QGradientStop &stop : stops)
            stop.second.setAlphaF(alpha * stop.second.alphaF());
        *brush = brushWithStops(*gradient, stops);
        return;
    }
    const QPixmap texture = brush->texture();
    if (!texture.isNull()) {
        // The same alpha on the same texture yields the same key, so those calls share one cached
        // pixmap.
        const QString key =
                QStringLiteral("qbrushtexture-alpha-%1-%2").arg(alpha).arg(texture.cacheKey());
        // The factor replaces each pixel's alpha rather than scaling it.
        const int pixelAlpha = qBound(0, qRound(alpha * 255), 255);
        // With alpha 0.65, qRound(165.75) gives 166, which every pixel receives; qBound keeps
        // alphas outside 0..1 within 0..255.
        brush->setTexture(cachedTexture(key, texture, [pixelAlpha](QRgb pixel) {
            return qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), pixelAlpha);
        }));
        return;
    }
    QColor colour = brush->color();
    colour.setAlphaF(alpha * colour.alphaF());
    // setColor is skipped when scaling leaves the colour equal, as with alpha 1.0.
    if (colour != brush->color())
        brush->setColor(colour);
}

QColor blendColors(QColor a, QColor b, int factor)
{
    // factor is the percentage taken from a. With factor 50, a red of 200 and b red of 100 give
    // 100 + 50 = 150. Each term truncates, so factor 30 with 255 and 0 gives 76. qBound keeps
    // factors outside 0..100 within the channel range.
    const auto channel = [factor](int fromA, int fromB) {
        return qBound(0, fromA * factor / 100 + fromB * (100 - factor) / 100, 255);
    };
    // Alpha comes only from a, whatever b's alpha is.
    QColor blend = QColor::fromRgb(channel(a.red(), b.red()), channel(a.green(), b.green()),
                                   channel(a.blue(), b.blue()), a.alpha());
    // The blend is computed in RGB and returned in a's colour spec, unless a is RGB or invalid.
    if (a.spec() != QColor::Rgb && a.spec() != QColor::Invalid)
        blend = blend.convertTo(a.spec());
    return blend;
}

QLinearGradient gradientMappedToRect(const QGradient &gradient, const QRectF &rect)
{
    // Whatever the source gradient's kind and coordinates, the result runs straight down the
    // rect's horizontal middle from its top edge to its bottom edge, carrying only the stops.
    const qreal middle = rect.left() + rect.width() * 0.5;
    QLinearGradient mapped(middle, rect.top(), middle, rect.top() + rect.height());
    mapped.setStops(gradient.stops());
    return mapped;
}

QBrush brushMappedToRect(const QBrush &brush, const QRectF &rect)
{
    // Only gradient brushes are re-laid; colour and texture brushes come back unchanged.
    if (const QGradient *gradient = brush.gradient())
        return QBrush(gradientMappedToRect(*gradient, rect));
    return brush;
}

// Joins key, state flags, active sub-controls, palette cache key and size as decimals, e.g.
// "btn-1-0-5-20x10". A null option gives zeros there. A spin box option appends button symbols,
// step flags and frame, so those variants get separate keys.
QString pixmapCacheKey(const QString &key, const QStyleOption *option, QSize size)
{
    uint state = 0;
    uint activeSubControls = 0;
    qint64 paletteKey = 0;
    if (option) {
        state = uint(option->state);
        paletteKey = option->palette.cacheKey();
    }
    if (const auto *complex = qstyleoption_cast<const QStyleOptionComplex *>(option))
        activeSubControls = uint(complex->activeSubControls);
    QString text = QStringLiteral("%1-%2-%3-%4-%5x%6")
                           .arg(key, QString::number(state), QString::number(activeSubControls),
                                QString::number(paletteKey), QString::number(size.width()),
                                QString::number(size.height()));
    if (const auto *spinBox = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
        text += QStringLiteral("-%1-%2-%3")
                        .arg(int(spinBox->buttonSymbols))
                        .arg(int(spinBox->stepEnabled))
                        .arg(spinBox->frame ? 1 : 0);
    }
    return text;
}

void fillRectWithBrush(QPainter *painter, const QRect &rect, QBrush brush)
{
    // Nothing is drawn for a null painter or an empty rect.
    if (!painter || rect.isEmpty())
        return;
    painter->fillRect(rect, brush);
}

void drawRoundedFrame(QPainter *painter, const QStyleOption *option, const QWidget *widget)
{
    if (!painter || !option || option->rect.isEmpty())
        return;
    const QPalette &palette = option->palette;
    // The corner colour is a half blend of the widget's background role colour (or Window without
    // a widget) with Window darkened by 125%, so the cut corners lean toward the surroundings.
    const QColor background =
            widget ? palette.color(widget->backgroundRole()) : palette.color(QPalette::Window);
    const QColor shade = palette.color(QPalette::Button).darker(200);
    const QColor light = palette.color(QPalette::Button).lighter(150);
    const QColor corner = blendColors(background, palette.color(QPalette::Window).darker(125), 50);

    const int x1 = option->rect.left();
    const int y1 = option->rect.top();
    const int x2 = option->rect.right();
    const int y2 = option->rect.bottom();
    const QPen oldPen = painter->pen();

    // The shade colour takes the top and left edges, each stopping two pixels short of the
    // corners, plus the inner top-left pixel. The light colour takes the bottom and right edges
    // and the other three inner pixels. For a rect from 0,0 to 9,9 the top edge runs from x 2 to
    // 7.
    painter->setPen(shade);
    painter->drawLine(x1 + 2, y1, x2 - 2, y1);
    painter->drawLine(x1, y1 + 2, x1, y2 - 2);
    painter->drawPoint(x1 + 1, y1 + 1);

    painter->setPen(light);
    painter->drawLine(x1 + 2, y2, x2 - 2, y2);
    painter->drawLine(x2, y1 + 2, x2, y2 - 2);
    painter->drawPoint(x2 - 1, y1 + 1);
    painter->drawPoint(x1 + 1, y2 - 1);
    painter->drawPoint(x2 - 1, y2 - 1);

    // The eight pixels beside the corners get the blended colour. The corner pixels themselves are
    // never drawn, which makes the frame look rounded.
    painter->setPen(corner);
    const QPoint cornerPoints[] = {
        { x1 + 1, y1 }, { x2 - 1, y1 }, { x1 + 1, y2 }, { x2 - 1, y2 },
        { x1, y1 + 1 }, { x2, y1 + 1 }, { x1, y2 - 1 }, { x2, y2 - 1 }
    };
    painter->drawPoints(cornerPoints, 8);

    // Only the pen is changed here, and it is put back.
    painter->setPen(oldPen);
}
