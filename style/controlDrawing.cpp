#include "zqStyle.h"

void zqStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
}
