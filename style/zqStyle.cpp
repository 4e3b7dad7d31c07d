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

