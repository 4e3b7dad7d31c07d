#include "drawingHelpers.h"

#include <QPainter>
#include <QStyleOption>

// Placeholders until the helpers are written; they keep the style linking meanwhile.

QBrush zqBrushDark(QBrush brush, int factor)
{
    Q_UNUSED(factor);
    return brush;
}

QBrush zqBrushLight(QBrush brush, int factor)
{
    Q_UNUSED(factor);
    return brush;
}

void zqBrushSetAlpha(QBrush *brush, qreal alpha)
{
    Q_UNUSED(brush);
    Q_UNUSED(alpha);
}

QColor blendColors(QColor a, QColor b, int factor)
{
    Q_UNUSED(b);
    Q_UNUSED(factor);
    return a;
}

QLinearGradient gradientMappedToRect(const QGradient &gradient, const QRectF &rect)
{
    Q_UNUSED(gradient);
    Q_UNUSED(rect);
    return QLinearGradient();
}

QBrush brushMappedToRect(const QBrush &brush, const QRectF &rect)
{
    Q_UNUSED(rect);
    return brush;
}

QString pixmapCacheKey(const QString &key, const QStyleOption *option, QSize size)
{
    Q_UNUSED(option);
    Q_UNUSED(size);
    return key;
}

void fillRectWithBrush(QPainter *painter, const QRect &rect, QBrush brush)
{
    painter->fillRect(rect, brush);
}

void drawRoundedFrame(QPainter *painter, const QStyleOption *option, const QWidget *widget)
{
    Q_UNUSED(painter);
    Q_UNUSED(option);
    Q_UNUSED(widget);
}
