/*
 * Draws the primitive elements that the style takes over from its base: group box frames, button
 * and line edit panels, tree branches, check boxes, radio buttons, header sort arrows and dock
 * widget resize handles. drawPrimitive hands any element not named by drawsPrimitiveItself to
 * QProxyStyle. For the rest, it computes one PrimitiveColours set from the option's palette and
 * dispatches to helpers that restore the painter state they change. The marks, radio images and
 * arrows are XPM data turned into a QImage on each call. Button panels go to drawButtonPanel under
 * a name that tells default, plain and tool buttons apart.
 */
#include "drawingHelpers.h"
#include "zqStyle.h"

#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// clang-format off
const char *const checkMarkXpm[] = {
    "13 13 8 1",
    "     c None", "%    c #3A3E40", ".    c #000000", "+    c #040B12",
    "@    c #171E25", "#    c #222941", "$    c #444444", "&    c #333333",
    "             ",
    "             ",
    "         %%  ",
    "        %#   ",
    "       %+    ",
    "  %.% &.%    ",
    "  &..&@+     ",
    "   %...$     ",
    "    %..      ",
    "     +%      ",
    "     &       ",
    "             ",
    "             ",
};

// Drawn instead of the check mark for State_NoChange.
const char *const partialMarkXpm[] = {
    "13 13 8 1",
    "     c None", "%    c #3A3E40", ".    c #000000", "+    c #040B12",
    "@    c #171E25", "#    c #222941", "$    c #444444", "&    c #333333",
    "             ",
    "             ",
    "         %%  ",
    "        %#   ",
    "       %+    ",
    "      &.%    ",
    "     &@+     ",
    "     %.$     ",
    "    %..      ",
    "    %+%      ",
    "    %&       ",
    "             ",
    "             ",
};

// Drawn for every radio button, stretched to the indicator rect.
const char *const radioBaseXpm[] = {
    "13 13 9 1",
    "     c None", ".    c #ABA094", "+    c #B7ADA0", "@    c #979492",
    "#    c #9D9B99", "$    c #E7E1E0", "%    c #F4EFED", "&    c #FFFAF9",
    "*    c #FCFEFB",
    "   #@...@#   ",
    "  @++$$$$+@  ",
    " @+$%%***&+@ ",
    "#+$%**&&**&+#",
    "@+$&&******$@",
    ".$**********.",
    ".$&******&*&.",
    ".$*&******&*.",
    "+$********&$@",
    "#+*********+#",
    " @+*******+@ ",
    "  @+$%*%$+@  ",
    "   #@...+#   ",
};

// Laid over the base image while the radio button is on.
const char *const radioDotXpm[] = {
    "13 13 20 1",
    "     c None", ".    c #A8ABAE", "+    c #596066", "@    c #283138",
    "#    c #A9ACAF", "$    c #A6A9AB", "%    c #6B7378", "&    c #8C9296",
    "*    c #A2A6AA", "=    c #61696F", "-    c #596065", ";    c #93989C",
    ">    c #777E83", ",    c #60686E", "'    c #252D33", ")    c #535B62",
    "!    c #21292E", "~    c #242B31", "{    c #1F262B", "]    c #41484E",
    "             ",
    "             ",
    "             ",
    "    .+@+#    ",
    "   $%&*&=#   ",
    "   -&;>,'+   ",
    "   @*>,)!@   ",
    "   +&,)~{+   ",
    "   #='!{]#   ",
    "    #+@+#    ",
    "             ",
    "             ",
    "             ",
};

// Drawn for a header cell sorted SortUp.
const char *const sortUpXpm[] = {
    "11 10 2 1",
    "     c None", "x    c #000000",
    "           ",
    "           ",
    "           ",
    "     x     ",
    "    xxx    ",
    "   xxxxx   ",
    "  xxxxxxx  ",
    " xxx   xxx ",
    "  x     x  ",
    "           ",
};

// Drawn for a header cell sorted SortDown.
const char *const sortDownXpm[] = {
    "11 10 2 1",
    "     c None", "x    c #000000",
    "           ",
    "           ",
    "           ",
    "           ",
    "  x     x  ",
    " xxx   xxx ",
    "  xxxxxxx  ",
    "   xxxxx   ",
    "    xxx    ",
    "     x     ",
};
// clang-format on

struct PrimitiveColours
{
    // Expander box edges and flat group box lines: Window lightened by 178%.
    QColor border;
    // Expander corner pixels: a half blend of the background and the border.
    QColor corner;
    // Expander plus and minus: half Window, half Text.
    QColor textMix;
    QColor pressedRadio;
    QColor checkBoxFrame;
    QColor checkBoxLight;
};

QColor checkBoxFrameColour(const QColor &button)
{
    // Saturation rises by 90% and value falls by 30%, both capped at 255. A button with saturation
    // 100 and value 200 gives 190 and 140 at the same hue.
    const int saturation = std::min(255, int(button.hsvSaturation() * 1.9));
    const int value = std::min(255, int(button.value() * 0.7));
    return QColor::fromHsv(button.hsvHue(), saturation, value);
}

PrimitiveColours primitiveColours(const QStyleOption *option, const QWidget *widget)
{
    // option must not be null; drawPrimitive checks this before calling.
    const QPalette &palette = option->palette;
    const QColor window = palette.color(QPalette::Window);
    // The widget's background role, or Window without a widget, is the colour that the corner
    // pixels blend into.
    const QColor background = widget ? palette.color(widget->backgroundRole()) : window;
    PrimitiveColours colours;
    colours.border = window.lighter(178);
    colours.corner = blendColors(background, colours.border, 50);
    colours.textMix = blendColors(window, palette.color(QPalette::Text), 50);
    colours.pressedRadio = palette.color(QPalette::Button).darker(110);
    colours.checkBoxFrame = checkBoxFrameColour(palette.color(QPalette::Button));
    colours.checkBoxLight = palette.color(QPalette::Button).lighter(200);
    return colours;
}

void drawFlatGroupBoxLine(const QStyleOptionFrame *frame, QPainter *painter, const QColor &border)
{
    const QRect &rect = frame->rect;
    const QPen savedPen = painter->pen();
    painter->setPen(border);
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    // A one-pixel-high group box has no room for the second line.
    if (frame->lineWidth > 1 && rect.height() > 1)
        painter->drawLine(rect.left(), rect.top() + 1, rect.right(), rect.top() + 1);
    painter->setPen(savedPen);
}

void drawLineEditPanel(const QStyleOption *option, QPainter *painter)
{
    const QRect &rect = option->rect;
    // A gradient base is re-laid vertically across this rect. The brush origin set below aligns
    // pattern and texture bases with the panel's top left.
    const QBrush base = brushMappedToRect(
            option->palette.base(), QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
    painter->save();
    painter->setBrushOrigin(rect.topLeft());
    // The inner area is filled, and the border is drawn in the same base brush with a cosmetic
    // pen, leaving out the four corner pixels.
    painter->fillRect(rect.adjusted(1, 1, -1, -1), base);
    painter->setPen(QPen(base, 0));
    // The edges leave out their corner pixels; a rectangle too thin for that keeps them all out,
    // since the shortened lines would otherwise run backwards past the rectangle.
    if (rect.height() > 2) {
        painter->drawLine(rect.left(), rect.top() + 1, rect.left(), rect.bottom() - 1);
        painter->drawLine(rect.right(), rect.top() + 1, rect.right(), rect.bottom() - 1);
    }
    if (rect.width() > 2) {
        painter->drawLine(rect.left() + 1, rect.top(), rect.right() - 1, rect.top());
        painter->drawLine(rect.left() + 1, rect.bottom(), rect.right() - 1, rect.bottom());
    }
    painter->restore();
}

void drawExpanderBox(const QStyleOption *option, QPainter *painter, const PrimitiveColours &colours)
{
    const QPoint centre = option->rect.center();
    const int cx = centre.x();
    const int cy = centre.y();
    painter->save();
    // The box has a fixed size; in a smaller branch cell it must not spill into the neighbours.
    painter->setClipRect(option->rect, Qt::IntersectClip);
    // The box is 9 by 9 pixels, centred on the cell, with edges 4 pixels from the centre and
    // corners in the corner colour. A centre at 10,10 puts the vertical edges at x 6 and 14.
    painter->setPen(colours.border);
    painter->drawLine(cx - 3, cy - 4, cx + 3, cy - 4);
    painter->drawLine(cx - 3, cy + 4, cx + 3, cy + 4);
    painter->drawLine(cx - 4, cy - 3, cx - 4, cy + 3);
    painter->drawLine(cx + 4, cy - 3, cx + 4, cy + 3);
    painter->setPen(colours.corner);
    painter->drawPoint(cx - 4, cy - 4);
    painter->drawPoint(cx + 4, cy - 4);
    painter->drawPoint(cx - 4, cy + 4);
    painter->drawPoint(cx + 4, cy + 4);
    const QBrush base = option->palette.base();
    // Only a non-solid base is painted into the 7 by 7 interior; with a solid base, the interior
    // is left as it was.
    if (base.style() != Qt::SolidPattern)
        painter->fillRect(QRect(cx - 3, cy - 3, 7, 7), base);
    painter->setPen(colours.textMix);
    // The minus is always drawn; the vertical stroke that turns it into a plus is added only while
    // the node is closed.
    painter->drawLine(cx - 2, cy, cx + 2, cy);
    if (!(option->state & QStyle::State_Open))
        painter->drawLine(cx, cy - 2, cx, cy + 2);
    painter->restore();
}

void drawBranch(const QStyleOption *option, QPainter *painter, const PrimitiveColours &colours)
{
    const QRect &rect = option->rect;
    const QStyle::State state = option->state;
    // Dense4Pattern lines leave every other pixel out. A 20 by 20 cell at 0,0 has its middle at
    // 10,10; left to right, its item line spans x 10..19 on row 10.
    const int midH = rect.left() + rect.width() / 2;
    const int midV = rect.top() + rect.height() / 2;
    const QBrush dotted(option->palette.color(QPalette::Dark), Qt::Dense4Pattern);
    if (state & QStyle::State_Item) {
        // Right to left, the item line runs from the left edge to the middle instead.
        if (option->direction == Qt::RightToLeft)
            painter->fillRect(QRect(rect.left(), midV, midH - rect.left(), 1), dotted);
        else
            painter->fillRect(QRect(midH, midV, rect.right() - midH + 1, 1), dotted);
    }
    // A sibling below continues the line from the middle to the bottom edge.
    if (state & QStyle::State_Sibling)
        painter->fillRect(QRect(midH, midV, 1, rect.bottom() - midV + 1), dotted);
    // Any of these states draws the line from the top edge down to the middle, joining the item to
    // the one above.
    if (state &
        (QStyle::State_Open | QStyle::State_Children | QStyle::State_Item | QStyle::State_Sibling))
        painter->fillRect(QRect(midH, rect.top(), 1, midV - rect.top()), dotted);
    if (state & QStyle::State_Children)
        drawExpanderBox(option, painter, colours);
}

// The mark keeps its own size inside a larger indicator, one pixel in from the top left, and is
// scaled down only into a smaller one.
QRect checkMarkTarget(const QRect &rect, const QSize &imageSize)
{
    QRect target = rect;
    // With a 12 by 12 image, a 16 by 16 indicator at 0,0 gives a target at 1,1 sized 12 by 12. A
    // 10 by 10 indicator keeps its own rect, and drawImage scales the mark into it.
    if (rect.width() > imageSize.width()) {
        target.setLeft(target.left() + 1);
        target.setWidth(imageSize.width());
    }
    if (rect.height() > imageSize.height()) {
        target.setTop(target.top() + 1);
        target.setHeight(imageSize.height());
    }
    return target;
}

void drawCheckBox(const QStyleOption *option, QPainter *painter, const PrimitiveColours &colours)
{
    const QStyle::State state = option->state;
    // An enabled box is filled with the light button colour lightened by a further 130%; a
    // disabled box is filled with Window.
    const QColor fill = (state & QStyle::State_Enabled) ? colours.checkBoxLight.lighter(130)
                                                        : option->palette.color(QPalette::Window);
    painter->save();
    painter->setBrush(fill);
    painter->setPen(QPen(QBrush(colours.checkBoxFrame.lighter(110)), 0));
    // The rect is shrunk by one pixel on the right and bottom because the outline of a rectangle
    // drawn with a cosmetic pen covers one pixel past its width and height.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    // A pressed box shows the mark too; NoChange picks the partial mark even when On is also set.
    if (state & (QStyle::State_Sunken | QStyle::State_NoChange | QStyle::State_On)) {
        const QImage mark((state & QStyle::State_NoChange) ? partialMarkXpm : checkMarkXpm);
        painter->drawImage(checkMarkTarget(option->rect, mark.size()), mark);
    }
    painter->restore();
}

void drawHeaderArrow(const QStyleOptionHeader *header, QPainter *painter)
{
    const char *const *arrowXpm = nullptr;
    if (header->sortIndicator == QStyleOptionHeader::SortUp)
        arrowXpm = sortUpXpm;
    else if (header->sortIndicator == QStyleOptionHeader::SortDown)
        arrowXpm = sortDownXpm;
    else
        return;
    const QImage arrow(arrowXpm);
    // The arrow keeps its image size and is centred on the cell.
    QRect target(QPoint(0, 0), arrow.size());
    target.moveCenter(header->rect.center());
    painter->save();
    // A header cell narrower than the arrow gets the middle of the arrow, not its neighbours'.
    painter->setClipRect(header->rect, Qt::IntersectClip);
    painter->drawImage(target, arrow);
    painter->restore();
}

void drawRadioButton(const QStyleOption *option, QPainter *painter, const PrimitiveColours &colours)
{
    const QRect &rect = option->rect;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // SmoothPixmapTransform softens the images when the indicator rect differs from their size.
    painter->drawImage(rect, QImage(radioBaseXpm));
    if (option->state & QStyle::State_On) {
        painter->drawImage(rect, QImage(radioDotXpm));
    } else if (option->state & QStyle::State_Sunken) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.pressedRadio);
        painter->drawEllipse(rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

bool hasMouseOverWhileEnabled(QStyle::State state)
{
    // Hover counts only on enabled controls, so a disabled button is never passed as hovered.
    return (state & QStyle::State_Enabled) && (state & QStyle::State_MouseOver);
}

} // namespace

void zqStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    // The base style reads the option unconditionally; without one there is nothing to draw.
    if (!option || !painter)
        return;
    // Unclaimed elements go to the base before the empty-rect check, so the base style still
    // receives empty rects for them.
    if (!drawsPrimitiveItself(element)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (option->rect.isEmpty())
        return;
    // Colours are derived once per call, even for elements that do not use them.
    const PrimitiveColours colours = primitiveColours(option, widget);
    switch (element) {
    // PE_Frame is claimed by drawsPrimitiveItself, so the base never draws it, and nothing is
    // drawn for it here.
    case PE_Frame:
        break;
    case PE_FrameGroupBox:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            if (frame->features & QStyleOptionFrame::Flat) {
                drawFlatGroupBoxLine(frame, painter, colours.border);
            } else {
                // A non-flat group box goes back through drawPrimitive as PE_Frame. Sunken and
                // HasFocus are cleared on a copy, so the caller's option is untouched.
                QStyleOptionFrame plainFrame(*frame);
                plainFrame.state &= ~(State_Sunken | State_HasFocus);
                drawPrimitive(PE_Frame, &plainFrame, painter, widget);
            }
        }
        break;
    case PE_PanelButtonCommand:
        drawPushButtonPanel(option, painter);
        break;
    case PE_PanelButtonTool:
        drawToolButtonPanel(option, painter);
        break;
    case PE_PanelLineEdit:
        if (qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            // A spin box draws its edit field's panel itself.
            const bool insideSpinBox =
                    widget && widget->parent() && widget->parent()->inherits("QAbstractSpinBox");
            if (!insideSpinBox)
                drawLineEditPanel(option, painter);
        }
        break;
    case PE_IndicatorBranch:
        drawBranch(option, painter, colours);
        break;
    case PE_IndicatorCheckBox:
        // An option of the wrong type draws nothing for these elements rather than falling back to
        // the base style.
        if (qstyleoption_cast<const QStyleOptionButton *>(option))
            drawCheckBox(option, painter, colours);
        break;
    case PE_IndicatorDockWidgetResizeHandle: {
        QStyleOption splitter(*option);
        // XOR flips State_Horizontal, so a resize handle is drawn as a splitter of the other
        // orientation.
        splitter.state ^= State_Horizontal;
        drawControl(CE_Splitter, &splitter, painter, widget);
        break;
    }
    case PE_IndicatorHeaderArrow:
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option))
            drawHeaderArrow(header, painter);
        break;
    case PE_IndicatorRadioButton:
        drawRadioButton(option, painter, colours);
        break;
    default:
        break;
    }
}

bool zqStyle::drawsPrimitiveItself(PrimitiveElement element)
{
    // Must list exactly the elements that drawPrimitive's switch handles. One listed here but
    // missing there draws nothing; one missing here never reaches the switch.
    switch (element) {
    case PE_Frame:
    case PE_FrameGroupBox:
    case PE_PanelButtonCommand:
    case PE_PanelButtonTool:
    case PE_PanelLineEdit:
    case PE_IndicatorBranch:
    case PE_IndicatorCheckBox:
    case PE_IndicatorDockWidgetResizeHandle:
    case PE_IndicatorHeaderArrow:
    case PE_IndicatorRadioButton:
        return true;
    default:
        return false;
    }
}

void zqStyle::drawPushButtonPanel(const QStyleOption *option, QPainter *painter) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    // DefaultButton and AutoDefaultButton share the name "pushbutton-1"; all other push buttons
    // use "pushbutton-0".
    const bool isDefault = button->features & (QStyleOptionButton::DefaultButton |
                                               QStyleOptionButton::AutoDefaultButton);
    // A checked push button is passed as sunken, like a pressed one.
    const bool sunken = option->state & (State_Sunken | State_On);
    drawButtonPanel(QStringLiteral("pushbutton-%1").arg(isDefault ? 1 : 0), sunken,
                    hasMouseOverWhileEnabled(option->state), option, painter);
}

void zqStyle::drawToolButtonPanel(const QStyleOption *option, QPainter *painter) const
{
    const State state = option->state;
    // An auto-raising tool button shows a panel only while it is enabled or on.
    if (!(state & (State_Enabled | State_On)) && (state & State_AutoRaise))
        return;
    // Only State_Sunken counts as pressed for a tool button, so a checked tool button is passed as
    // not sunken.
    drawButtonPanel(QStringLiteral("toolbutton-"), state & State_Sunken,
                    hasMouseOverWhileEnabled(state), option, painter);
}
