// Pictures for the style tests: a clear canvas to draw into, the style's drawing onto one, and
// the reading of its pixels back.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QTransform>

#include <optional>

// Premultiplied, as the raster engine keeps it, so that a picture the style draws compares
// pixel for pixel with the one the test expects.
inline QImage emptyImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

inline QPixmap filledPixmap(QSize size, const QColor &colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// The fields every drawing sets; the rest stay as the option's class makes them.
template<typename Option>
Option styleOption(const QRect &rect, QStyle::State state, const QPalette &palette)
{
    Option option;
    option.rect = rect;
    option.state = state;
    option.palette = palette;
    return option;
}

inline QImage drawnControl(const QStyle &style, QStyle::ControlElement element,
                           const QStyleOption &option, const QWidget *widget, QSize size)
{
    QImage image = emptyImage(size);
    QPainter painter(&image);
    style.drawControl(element, &option, &painter, widget);
    painter.end();
    return image;
}

inline QImage drawnPrimitive(const QStyle &style, QStyle::PrimitiveElement element,
                             const QStyleOption &option, QSize size,
                             const QWidget *widget = nullptr,
                             const QTransform &transform = QTransform())
{
    QImage image = emptyImage(size);
    QPainter painter(&image);
    painter.setTransform(transform);
    style.drawPrimitive(element, &option, &painter, widget);
    painter.end();
    return image;
}

inline bool closeTo(const QColor &actual, const QColor &expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance &&
           qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3, %4)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(colour.alpha());
}

// Row by row from the top, so that a failing test names the same pixel every time.
inline std::optional<QPoint> firstPixelOutside(const QImage &image, const QRect &rect)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!rect.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

inline bool paintsOutside(const QImage &image, const QRect &rect)
{
    return firstPixelOutside(image, rect).has_value();
}
