#include "zqStyle.h"

#include <QStyleFactory>

zqStyle::zqStyle()
{
    setBaseStyle(QStyleFactory::create(QStringLiteral("fusion")));
}

zqStyle::~zqStyle() = default;

QPalette zqStyle::standardPalette() const
{
    return QProxyStyle::standardPalette();
}

void zqStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                            QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void zqStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
}

void zqStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                 QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect zqStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                              SubControl subControl, const QWidget *widget) const
{
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

int zqStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                         const QWidget *widget) const
{
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize zqStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                const QWidget *widget) const
{
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int zqStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                       QStyleHintReturn *returnData) const
{
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon zqStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                            const QWidget *widget) const
{
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void zqStyle::drawButtonPanel(const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    Q_UNUSED(option);
    Q_UNUSED(painter);
    Q_UNUSED(widget);
}

void zqStyle::drawEditPanel(QPainter *painter, const QStyleOptionComplex *option,
                            const QRect &rect, const QWidget *widget) const
{
    Q_UNUSED(painter);
    Q_UNUSED(option);
    Q_UNUSED(rect);
    Q_UNUSED(widget);
}
