#include "zqStyle.h"

void zqStyle::drawButtonPanel(const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    Q_UNUSED(option);
    Q_UNUSED(painter);
    Q_UNUSED(widget);
}
