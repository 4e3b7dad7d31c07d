#include "zqStyle.h"

#include "palettes.h"

#include <QApplication>
#include <QStyleFactory>

zqStyle::zqStyle()
{
    setSchemeSwitches(true, false);
    setBaseStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QGuiApplication::setPalette(buildStylePalette());
    searchColor = QColor(0, 128, 0, 128);
    // Qt 5.15 deprecates the global strut but still honours it in its size hints.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setGlobalStrut(QSize(3, 3));
    QT_WARNING_POP
}

zqStyle::~zqStyle() = default;

QPalette zqStyle::standardPalette() const
{
    return buildStylePalette();
}
