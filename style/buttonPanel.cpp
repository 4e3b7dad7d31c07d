/*
 * Paints the panel behind buttons for zqStyle. A raised panel is a vertical gradient with lit top
 * and left edges and darker bottom and right ones, plus highlight lines on hover; a sunken one is
 * a flat lighter fill. The keyed drawButtonPanel paints through QPixmapCache whenever the painter
 * only translates. The panel is drawn once at the origin into a transparent image, stored under a
 * key built from the prefix, option and size, and then drawn at the option's position. A scaling
 * or rotating painter gets the panel painted directly, so it stays sharp. The option-only overload
 * chooses drawPushButtonPanel for button options and drawToolButtonPanel otherwise.
 */
#include "drawingHelpers.h"
#include "zqStyle.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>

namespace {

bool paintsWithoutScaling(const QPainter *painter)
{
    // QTransform types are bit values with TxNone 0 and TxTranslate 1. The OR of both transforms
    // stays at or below TxTranslate only when neither scales, rotates, shears or projects.
    const int transformTypes = painter->deviceTransform().type() | painter->worldTransform().type();
    return transformTypes <= QTransform::TxTranslate;
}

// The shortened edge lines of a panel only a pixel or two wide would run backwards past its
// edges; such a line is left out.
void drawLineInside(QPainter *painter, const QRect &rect, const QPoint &from, const QPoint &to)
{
    if (rect.contains(from) && rect.contains(to))
        painter->drawLine(from, to);
}

QLinearGradient verticalGradient(const QRect &rect, const QColor &top, const QColor &bottom)
{
    // Runs from the top row to the bottom row in one column, so only the vertical position picks
    // the colour.
    QLinearGradient gradient(rect.left(), rect.top(), rect.left(), rect.bottom());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

QLinearGradient panelGradient(const QPalette &palette, const QColor &base, bool hover,
                              const QRect &rect)
{
    // A panel at rest runs from 14% lighter at the top to 10% darker at the bottom.
    if (!hover)
        return verticalGradient(rect, base.lighter(114), base.darker(110));
    const QColor highlight = palette.color(QPalette::Highlight);
    // On hover, both ends of the same shape are passed through blendColors with the palette
    // highlight and 6.
    return verticalGradient(rect, blendColors(highlight, base.lighter(104), 6),
                            blendColors(highlight, base.darker(110), 6));
}

void drawHoverLines(QPainter *painter, const QPalette &palette, const QRect &rect,
                    const QRectF &mapping)
{
    const QBrush highlight = brushMappedToRect(palette.highlight(), mapping);
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right();
    const int bottom = rect.bottom();
    struct HoverLines
    {
        qreal alpha;
        QPoint firstFrom, firstTo, secondFrom, secondTo;
    };
    // There are three passes. Horizontal pairs sit one pixel (alpha 0.7) and two pixels (0.45) in
    // from the top and bottom, and a faint vertical pair (0.075) sits one pixel in from the left
    // and right.
    const HoverLines hoverLines[] = {
        { 0.7,
          { left + 1, top + 1 },
          { right - 1, top + 1 },
          { left + 1, bottom - 1 },
          { right - 1, bottom - 1 } },
        { 0.45,
          { left + 1, top + 2 },
          { right - 1, top + 2 },
          { left + 1, bottom - 2 },
          { right - 1, bottom - 2 } },
        { 0.075,
          { left + 1, top + 2 },
          { left + 1, bottom - 2 },
          { right - 1, top + 2 },
          { right - 1, bottom - 2 } },
    };
    for (const HoverLines &lines : hoverLines) {
        // Each pass fades its own copy, so one pass's alpha never carries into the next.
        QBrush faded = highlight;
        zqBrushSetAlpha(&faded, lines.alpha);
        painter->setPen(QPen(faded, 0));
        drawLineInside(painter, rect, lines.firstFrom, lines.firstTo);
        drawLineInside(painter, rect, lines.secondFrom, lines.secondTo);
    }
}

void drawRaisedPanel(QPainter *painter, const QPalette &palette, const QColor &base, bool hover,
                     const QRect &rect, const QRectF &fill, const QRectF &mapping)
{
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right();
    const int bottom = rect.bottom();
    const QBrush panel = brushMappedToRect(panelGradient(palette, base, hover, rect), mapping);
    painter->fillRect(fill, panel);
    painter->setPen(QPen(zqBrushLight(panel, 107), 0));
    // The top and bottom edges stop one pixel short of each corner, which leaves the corners to
    // the side lines' gradients.
    drawLineInside(painter, rect, { left + 1, top }, { right - 1, top });
    painter->setPen(QPen(zqBrushDark(panel, 110), 0));
    drawLineInside(painter, rect, { left + 1, bottom }, { right - 1, bottom });
    const QBrush leftLine =
            brushMappedToRect(verticalGradient(rect, base.lighter(105), base), mapping);
    painter->setPen(QPen(leftLine, 1));
    drawLineInside(painter, rect, { left, top + 1 }, { left, bottom - 1 });
    const QBrush rightLine =
            brushMappedToRect(verticalGradient(rect, base, base.darker(110)), mapping);
    painter->setPen(QPen(rightLine, 1));
    // The right edge sits at right - 1 because the fill leaves the last column unpainted.
    drawLineInside(painter, rect, { right - 1, top + 1 }, { right - 1, bottom - 1 });
    if (hover)
        drawHoverLines(painter, palette, rect, mapping);
}

void paintPanel(QPainter *painter, const QPalette &palette, bool sunken, bool hover,
                const QRect &rect)
{
    // Only the pen is restored here; the brush origin set below stays on the caller's painter.
    const QPen savedPen = painter->pen();
    // Deliberately not set back afterwards: a kept quirk of the pressed panel.
    if (sunken)
        painter->setBrushOrigin(rect.left() + 1, rect.top() + 1);
    // The rightmost pixel column stays unpainted.
    const QRectF fill(rect.left(), rect.top(), rect.width() - 1, rect.height());
    // The mapping covers the full width, so the gradients span the whole rectangle even though the
    // fill stops one column short.
    const QRectF mapping(rect.left(), rect.top(), rect.width(), rect.height());
    const QColor window = palette.color(QPalette::Window);
    // A sunken panel is a flat fill 25% lighter than the window colour, while a raised one starts
    // from 15% lighter.
    if (sunken)
        painter->fillRect(fill, QBrush(window.lighter(125)));
    else
        drawRaisedPanel(painter, palette, window.lighter(115), hover, rect, fill, mapping);
    painter->setPen(savedPen);
}

} // namespace

void zqStyle::drawButtonPanel(const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    Q_UNUSED(widget);
    if (!option || !painter)
        return;
    // Push-button options and every other option type go to different painters.
    if (qstyleoption_cast<const QStyleOptionButton *>(option))
        drawPushButtonPanel(option, painter);
    else
        drawToolButtonPanel(option, painter);
}

void zqStyle::drawButtonPanel(QString keyPrefix, bool sunken, bool hover,
                              const QStyleOption *option, QPainter *painter) const
{
    if (!option || !painter || option->rect.isEmpty())
        return;
    const QRect &rect = option->rect;
    if (!paintsWithoutScaling(painter)) {
        paintPanel(painter, option->palette, sunken, hover, rect);
        return;
    }
    // The key differs for each prefix, option and size, so a sunken and a raised panel need
    // different prefixes to be cached apart.
    const QString key = pixmapCacheKey(keyPrefix, option, rect.size());
    QPixmap cached;
    // A picture of another size under the same key would spill over the panel's edges.
    if (QPixmapCache::find(key, &cached) && cached.size() == rect.size()) {
        painter->drawPixmap(rect.topLeft(), cached);
        return;
    }
    // The image starts fully transparent, so the unpainted right column lets the background show
    // through, just as in the direct path.
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter imagePainter(&image);
    // The panel is painted at the origin, so one cached picture serves every position and is
    // placed at rect.topLeft().
    paintPanel(&imagePainter, option->palette, sunken, hover, QRect(QPoint(0, 0), rect.size()));
    imagePainter.end();
    const QPixmap panel = QPixmap::fromImage(image);
    painter->drawPixmap(rect.topLeft(), panel);
    // The pixmap is inserted after it has been drawn; if the cache does not keep it, the next call
    // just paints afresh.
    QPixmapCache::insert(key, panel);
}
