// The small functions that the style's drawing code shares: brush transformations that work on
// plain colours, gradients and textures alike, colour blends, gradient re-laying, the key of
// cached pieces, a rectangle fill and the rounded one-pixel frame.
#pragma once

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QLinearGradient>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QRect;
class QStyleOption;
class QWidget;

QBrush zqBrushDark(QBrush brush, int factor);
QBrush zqBrushLight(QBrush brush, int factor);
void zqBrushSetAlpha(QBrush *brush, qreal alpha);
QColor blendColors(QColor a, QColor b, int factor);
QLinearGradient gradientMappedToRect(const QGradient &gradient, const QRectF &rect);
QBrush brushMappedToRect(const QBrush &brush, const QRectF &rect);
QString pixmapCacheKey(const QString &key, const QStyleOption *option, QSize size);
void fillRectWithBrush(QPainter *painter, const QRect &rect, QBrush brush);
void drawRoundedFrame(QPainter *painter, const QStyleOption *option, const QWidget *widget);

// The cache key of a rewritten texture: the key word, then the factor and the texture's cache key
// in hexadecimal, least significant byte first and each byte low digit first.
QString textureCacheKey(const QString &keyWord, qint32 factor, qint64 textureKey);
