/*
 * Draws a spin box's sunken edit panel through PE_PanelLineEdit, clipped so that the panel's edge
 * on the button side is cut away. While the box has focus, it also draws a full highlight line and
 * a highlight line faded to 65% alpha on that side.
 */
#include "drawingHelpers.h"
#include "zqStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleOption>

void zqStyle::drawEditPanel(QPainter *painter, const QStyleOptionComplex *option, const QRect &rect,
                            const QWidget *widget) const
{
    if (!painter || !option || rect.isEmpty())
        return;
    const bool leftToRight = option->direction != Qt::RightToLeft;

    QStyleOptionFrame frame;
    frame.direction = QGuiApplication::layoutDirection();
    // Left to right, with rect from x 0 to 99, the clip spans -2..100 and the frame reaches 102,
    // so the frame's right edge falls outside the clip.
    QRect clip = rect.adjusted(-2, -2, 2, 2);
    // The panel stays open toward the buttons: its edge on that side lies outside the clip.
    if (leftToRight) {
        clip.setRight(rect.right() + 1);
        frame.rect = clip.adjusted(0, 0, 2, 0);
    } else {
        clip.setLeft(rect.left() - 1);
        frame.rect = clip.adjusted(-2, 0, 0, 0);
    }
    frame.lineWidth = pixelMetric(PM_DefaultFrameWidth, option, widget);
    frame.state = option->state | State_Sunken;
    frame.palette = option->palette;

    painter->save();
    painter->setClipRect(clip);
    drawPrimitive(PE_PanelLineEdit, &frame, painter, widget);
    painter->restore();

    if (!(option->state & State_HasFocus))
        return;
    const QBrush highlight = option->palette.highlight();
    QBrush faded = highlight;
    zqBrushSetAlpha(&faded, 0.65);
    // The outer line reaches one pixel past the rect at both ends; the faded inner line covers
    // only the rect's own height.
    const int outer = leftToRight ? rect.right() + 1 : rect.left() - 1;
    const int inner = leftToRight ? rect.right() : rect.left();
    const QPen oldPen = painter->pen();
    painter->setPen(QPen(highlight, 0, Qt::SolidLine, Qt::SquareCap));
    painter->drawLine(outer, rect.top() - 1, outer, rect.bottom() + 1);
    painter->setPen(QPen(faded, 0, Qt::SolidLine, Qt::SquareCap));
    painter->drawLine(inner, rect.top(), inner, rect.bottom());
    painter->setPen(oldPen);
}
