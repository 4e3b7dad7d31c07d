#include "zqStyle.h"

void zqStyle::drawEditPanel(QPainter *painter, const QStyleOptionComplex *option,
                            const QRect &rect, const QWidget *widget) const
{
    Q_UNUSED(painter);
    Q_UNUSED(option);
    Q_UNUSED(rect);
    Q_UNUSED(widget);
}
