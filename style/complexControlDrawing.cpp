/*
 * Paints spin boxes, combo boxes, scroll bars and group boxes for zqStyle, and hands every other
 * complex control to QProxyStyle. drawComplexControl drops degenerate calls, casts the option to
 * the control's own option type and calls one drawer. Each drawer saves the painter, asks the
 * style for its sub-control rectangles, paints the parts in a fixed order and restores the
 * painter. Scroll bars and combo boxes share ButtonTones, which are recomputed from the palette's
 * button colour on each call. A combo box is painted at the origin into a pixmap that is cached
 * under a key built from its state, unless the painter scales, in which case it is painted
 * directly.
 */
#include "drawingHelpers.h"
#include "zqStyle.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>

namespace {

// Shades derived from the palette's button colour on every call; the scroll bar and the combo
// box take their lines and slider gradient from them.
struct ButtonTones
{
    // tone1 is darker and more saturated than the button colour, tone2 and tone3 are more
    // saturated still at 90% value, and tone2Dark is tone2 10% darker. The gradient ends are used
    // for slider fills and bevels.
    QColor tone1;
    QColor tone2;
    QColor tone3;
    QColor tone2Dark;
    QColor gradientStart;
    QColor gradientEnd;
};

int scaledChannel(int channel, double factor)
{
    // Scales and clamps, truncating: saturation 100 times 2.6 gives 255 rather than 260, and value
    // 200 times 0.9 gives 180.
    return qMin(255, int(channel * factor));
}

QColor toneOf(const QColor &button, double saturationFactor, double valueFactor)
{
    // Keeps the hue and scales only saturation and value.
    return QColor::fromHsv(button.hsvHue(), scaledChannel(button.hsvSaturation(), saturationFactor),
                           scaledChannel(button.value(), valueFactor));
}

ButtonTones tonesOf(const QPalette &palette)
{
    const QColor button = palette.button().color();
    ButtonTones tones;
    // A grey button (saturation 0, value 240) stays grey: tone1 has value 168, while tone2 and
    // tone3 both have value 216.
    tones.tone1 = toneOf(button, 1.9, 0.7);
    tones.tone2 = toneOf(button, 2.6, 0.9);
    tones.tone3 = toneOf(button, 3.0, 0.9);
    tones.tone2Dark = tones.tone2.darker(110);
    tones.gradientStart = button.lighter(108);
    tones.gradientEnd = blendColors(button.darker(108), tones.tone1.lighter(150), 70);
    return tones;
}

QPen linePen(const QBrush &brush, qreal width = 0)
{
    // Width 0 is a one-pixel cosmetic pen. Square caps make each line cover its end pixels.
    return QPen(brush, width, Qt::SolidLine, Qt::SquareCap);
}

// Halves truncate toward zero; the sum is taken wide so that rectangles near the ends of the
// coordinate range do not overflow.
int halfOf(int a, int b)
{
    // For example, (0, 9) gives 4 and (-3, 0) gives -1.
    return int((qint64(a) + b) / 2);
}

QPoint centreOf(const QRect &rect)
{
    // For an even width the centre lands on the left or upper of the two middle pixels: left 0 and
    // right 9 give x 4.
    return QPoint(halfOf(rect.left(), rect.right()), halfOf(rect.top(), rect.bottom()));
}

bool isRightToLeft(const QStyleOption *option)
{
    return option->direction == Qt::RightToLeft;
}

// ---- spin box ----

bool isSpinButtonPressed(const QStyleOptionSpinBox *spin, QStyle::SubControl button)
{
    // A button looks pressed only while it is the active sub-control and the option is sunken or
    // on.
    return (spin->activeSubControls & button) &&
           (spin->state & (QStyle::State_Sunken | QStyle::State_On));
}

QBrush shadowBrush(const QStyleOptionSpinBox *spin, const QRectF &buttons, qreal alpha)
{
    // The shadow brush is spread over the buttons' rectangle and then faded to the given alpha.
    QBrush brush = brushMappedToRect(spin->palette.shadow(), buttons);
    zqBrushSetAlpha(&brush, alpha);
    return brush;
}

void drawSpinBoxBaseOnly(const QStyleOptionSpinBox *spin, QPainter *painter)
{
    const QRect &r = spin->rect;
    painter->setBrushOrigin(r.left() + 1, r.top() + 1);
    // The brush origin and the mapping both start one pixel in from the top left, while the fill
    // itself stays two pixels in from every edge. No frame, button or symbol is drawn.
    const QRectF mapping(r.left() + 1, r.top() + 1, r.right() - r.left() - 1,
                         r.bottom() - r.top() - 1);
    painter->fillRect(
            QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right() - 2, r.bottom() - 2)),
            brushMappedToRect(spin->palette.base(), mapping));
}

void drawSpinBoxOutline(QPainter *painter, const QRect &up, const QRect &down, const QRect &buttons,
                        bool rightToLeft)
{
    if (!rightToLeft) {
        // Left to right, the outline draws the buttons' left edge, the top of the up button, the
        // line between the two buttons, the bottom of the down button and the right edge.
        painter->drawLine(buttons.left(), buttons.top() + 1, buttons.left(), buttons.bottom() - 1);
        painter->drawLine(up.left(), up.top(), up.right() - 2, up.top());
        painter->drawLine(up.left() + 1, up.bottom(), up.right() - 1, up.bottom());
        painter->drawLine(down.left(), down.bottom(), down.right() - 2, down.bottom());
        painter->drawLine(buttons.right(), buttons.top() + 2, buttons.right(),
                          buttons.bottom() - 2);
        // These single pixels round the outer top-right and bottom-right corners.
        painter->drawPoint(up.right() - 1, up.top() + 1);
        painter->drawPoint(down.right() - 1, down.bottom() - 1);
        return;
    }
    // Unlike its left-to-right mirror, this line reaches one pixel past the buttons at both ends.
    painter->drawLine(buttons.right(), buttons.top() - 1, buttons.right(), buttons.bottom() + 1);
    painter->drawLine(up.right(), up.top(), up.left() + 2, up.top());
    painter->drawLine(up.right() - 1, up.bottom(), up.left() + 1, up.bottom());
    painter->drawLine(down.right(), down.bottom(), down.left() + 2, down.bottom());
    painter->drawLine(buttons.left(), buttons.top() + 2, buttons.left(), buttons.bottom() - 2);
    painter->drawPoint(up.left() + 1, up.top() + 1);
    painter->drawPoint(down.left() + 1, down.bottom() - 1);
}

// Fainter pixels next to each rounded corner soften it. The down corners use up's columns, taking
// both buttons to share one horizontal range.
void drawSpinBoxCorners(QPainter *painter, const QRect &up, const QRect &down, bool rightToLeft)
{
    if (!rightToLeft) {
        painter->drawPoint(up.right() - 1, up.top());
        painter->drawPoint(up.right(), up.top() + 1);
        painter->drawPoint(up.right(), down.bottom() - 1);
        painter->drawPoint(up.right() - 1, down.bottom());
        return;
    }
    painter->drawPoint(up.left() + 1, up.top());
    painter->drawPoint(up.left(), up.top() + 1);
    painter->drawPoint(up.left(), down.bottom() - 1);
    painter->drawPoint(up.left() + 1, down.bottom());
}

void drawPlus(QPainter *painter, QPoint c)
{
    // A plus five pixels each way; the minus below is its horizontal bar alone.
    painter->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
}

void drawMinus(QPainter *painter, QPoint c)
{
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
}

void drawUpArrow(QPainter *painter, QPoint c)
{
    // The arrows are seven pixels wide at the base and four rows tall: up covers y - 2 to y + 1
    // and down covers y - 1 to y + 2.
    painter->drawPoint(c.x(), c.y() - 2);
    painter->drawLine(c.x() - 1, c.y() - 1, c.x() + 1, c.y() - 1);
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    painter->drawLine(c.x() - 3, c.y() + 1, c.x() + 3, c.y() + 1);
}

void drawDownArrow(QPainter *painter, QPoint c)
{
    painter->drawLine(c.x() - 3, c.y() - 1, c.x() + 3, c.y() - 1);
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    painter->drawLine(c.x() - 1, c.y() + 1, c.x() + 1, c.y() + 1);
    painter->drawPoint(c.x(), c.y() + 2);
}

void drawSpinBoxSymbols(const QStyleOptionSpinBox *spin, QPainter *painter, const QRect &up,
                        const QRect &down)
{
    QPoint upCentre = centreOf(up);
    if (isSpinButtonPressed(spin, QStyle::SC_SpinBoxUp))
        upCentre += QPoint(1, 1);
    QPoint downCentre = centreOf(down);
    if (isSpinButtonPressed(spin, QStyle::SC_SpinBoxDown))
        downCentre += QPoint(1, 1);

    // Plus and minus are drawn only for the buttons listed in subControls, while arrows are drawn
    // for both.
    if (spin->buttonSymbols == QAbstractSpinBox::PlusMinus) {
        if (spin->subControls & QStyle::SC_SpinBoxUp)
            drawPlus(painter, upCentre);
        if (spin->subControls & QStyle::SC_SpinBoxDown)
            drawMinus(painter, downCentre);
        return;
    }
    drawUpArrow(painter, upCentre);
    drawDownArrow(painter, downCentre);
}

void drawSpinBox(const zqStyle *style, const QStyleOptionSpinBox *spin, QPainter *painter,
                 const QWidget *widget)
{
    // Saving here lets the restore undo the clip, the pens and the brush origin set by
    // drawSpinBoxBaseOnly.
    painter->save();
    // Buttons of a spin box too small for them would otherwise spill out of it.
    painter->setClipRect(spin->rect, Qt::IntersectClip);
    const QRect up =
            style->proxy()->subControlRect(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxUp, widget);
    const QRect down = style->proxy()->subControlRect(QStyle::CC_SpinBox, spin,
                                                      QStyle::SC_SpinBoxDown, widget);
    // The buttons' combined rectangle maps the line brushes and bounds the outline.
    const QRect buttons = up.united(down);
    const QRectF buttonsF(buttons);

    // Without buttons, only the base is filled and the edit panel is not drawn.
    if (spin->buttonSymbols == QAbstractSpinBox::NoButtons) {
        drawSpinBoxBaseOnly(spin, painter);
        painter->restore();
        return;
    }
    const QRect edit = style->proxy()->subControlRect(QStyle::CC_SpinBox, spin,
                                                      QStyle::SC_SpinBoxEditField, widget);
    // The edit field's panel is drawn first, so the button lines below paint over it.
    style->drawEditPanel(painter, spin, edit, widget);

    const bool rightToLeft = isRightToLeft(spin);
    // The outline is drawn at 40% shadow and the corner pixels at 25%, before the symbols in the
    // button-text colour.
    painter->setPen(linePen(shadowBrush(spin, buttonsF, 0.4)));
    drawSpinBoxOutline(painter, up, down, buttons, rightToLeft);
    painter->setPen(linePen(shadowBrush(spin, buttonsF, 0.25)));
    drawSpinBoxCorners(painter, up, down, rightToLeft);
    painter->setPen(linePen(brushMappedToRect(spin->palette.buttonText(), buttonsF)));
    drawSpinBoxSymbols(spin, painter, up, down);
    painter->restore();
}

// ---- combo box ----

// A 7 x 4 triangle pointing down; its second colour is replaced by the palette's text colour.
const char *const comboBoxArrowXpm[] = { "7 4 2 1", "   c None", "*  c #BFBFBF", "*******",
                                         " ***** ", "  ***  ",   "   *   " };

struct ComboBoxLook
{
    // The flags are worked out once per call from the option's state and are shared by the cache
    // key and every part drawn.
    bool sunken;
    bool enabled;
    bool focused;
    ButtonTones tones;
};

QString comboBoxCacheKey(const QStyleOptionComboBox *combo, const ComboBoxLook &look)
{
    // The base key comes from pixmapCacheKey for the option and size, and each suffix below splits
    // pictures that look different.
    QString key = pixmapCacheKey(QStringLiteral("combobox"), combo, combo->rect.size());
    if (look.sunken)
        key += QLatin1String("-sunken");
    if (combo->editable)
        key += QLatin1String("-editable");
    if (look.enabled)
        key += QLatin1String("-enabled");
    // The other fields of the key ignore the direction, yet the picture is mirrored by it.
    if (isRightToLeft(combo))
        key += QLatin1String("-rtl");
    return key;
}

QRect comboBoxPart(const zqStyle *style, const QStyleOptionComboBox *combo, QStyle::SubControl part,
                   const QWidget *widget)
{
    return style->subControlRect(QStyle::CC_ComboBox, combo, part, widget);
}

QStyle::State comboBoxPanelState(const QStyleOptionComboBox *combo, const ComboBoxLook &look)
{
    // A sunken panel keeps only the enabled bit and adds Sunken, so hover is dropped. Otherwise
    // only the enabled and mouse-over bits pass, and focus and other bits never reach the frame.
    if (look.sunken)
        return (combo->state & QStyle::State_Enabled) | QStyle::State_Sunken;
    return combo->state & (QStyle::State_Enabled | QStyle::State_MouseOver);
}

void fillComboBoxEditField(const QStyleOptionComboBox *combo, QPainter *painter, QRect edit)
{
    // The fill starts two pixels left of the edit field so that the base colour meets the frame.
    edit.setLeft(edit.left() - 2);
    painter->fillRect(edit, combo->palette.base());
}

void drawPlainComboBoxPanel(const zqStyle *style, const QStyleOptionComboBox *combo,
                            QPainter *painter, const QWidget *widget, const ComboBoxLook &look)
{
    const QRect arrow = comboBoxPart(style, combo, QStyle::SC_ComboBoxArrow, widget);
    const QRect edit = comboBoxPart(style, combo, QStyle::SC_ComboBoxEditField, widget);
    QStyleOptionButton button;
    // Only the base QStyleOption part is copied; the button-specific fields keep their defaults.
    button.QStyleOption::operator=(*combo);
    button.state = comboBoxPanelState(combo, look);
    fillComboBoxEditField(combo, painter, edit);
    style->drawPrimitive(QStyle::PE_Frame, &button, painter, widget);

    // The separator is tone1 lightened while the popup is open; otherwise it is the button colour
    // darkened twice.
    const QColor separator = look.sunken ? look.tones.tone1.lighter(110)
                                         : combo->palette.button().color().darker(110).darker(102);
    painter->setPen(linePen(separator));
    // The line stands one pixel outside the arrow area on the edit side and stops four pixels
    // short of each end.
    const int x = isRightToLeft(combo) ? arrow.right() + 1 : arrow.left() - 1;
    painter->drawLine(x, arrow.top() + 4, x, arrow.bottom() - 4);
}

void drawEditableComboBoxPanel(const zqStyle *style, const QStyleOptionComboBox *combo,
                               QPainter *painter, const QWidget *widget, const ComboBoxLook &look)
{
    const QRect arrow = comboBoxPart(style, combo, QStyle::SC_ComboBoxArrow, widget);
    const QRect edit = comboBoxPart(style, combo, QStyle::SC_ComboBoxEditField, widget);
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(*combo);
    frame.lineWidth = 0;
    frame.midLineWidth = 0;
    frame.features = QStyleOptionFrame::None;
    frame.state = comboBoxPanelState(combo, look);
    fillComboBoxEditField(combo, painter, edit);
    style->drawPrimitive(QStyle::PE_Frame, &frame, painter, widget);
    // The frame is drawn first and then the command-button panel, both over the filled edit field.
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &frame, painter, widget);

    painter->setPen(linePen(look.tones.tone1.lighter(110)));
    int x = arrow.left();
    if (isRightToLeft(combo))
        x = look.sunken ? arrow.right() : arrow.right() - 1;
    painter->drawLine(x, arrow.top() + 2, x, arrow.bottom() - 2);
}

void drawComboBoxArrow(const zqStyle *style, const QStyleOptionComboBox *combo, QPainter *painter,
                       const QWidget *widget, const ComboBoxLook &look)
{
    const QRect arrow = comboBoxPart(style, combo, QStyle::SC_ComboBoxArrow, widget);
    QImage image(comboBoxArrowXpm);
    // Index 1 of the image's colour table is the '*' colour; index 0 stays transparent.
    image.setColor(1, combo->palette.windowText().color().rgba());

    QStyleOptionButton button;
    button.QStyleOption::operator=(*combo);
    button.rect = arrow;
    // The arrow's button looks pressed only while the combo box is on, whatever Sunken bit the
    // option carries.
    if (!look.sunken)
        button.state &= ~QStyle::State_Sunken;
    style->proxy()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, painter, widget);

    const QPoint centre = centreOf(arrow);
    // The 7 x 4 image is centred: x is the centre minus 3 and y is the centre minus 2.
    painter->drawImage(centre.x() - image.width() / 2, centre.y() - image.height() / 2, image);
}

void drawComboBoxFocus(const zqStyle *style, const QStyleOptionComboBox *combo, QPainter *painter,
                       const QWidget *widget)
{
    const QRect edit = comboBoxPart(style, combo, QStyle::SC_ComboBoxEditField, widget);
    QStyleOptionFocusRect focus;
    // The focus option carries only KeyboardFocusChange as its state. Its rectangle is inset two
    // pixels vertically, and its right edge is pulled in by one pixel, or pushed out by one when
    // right to left.
    focus.state = QStyle::State_KeyboardFocusChange;
    const int right = isRightToLeft(combo) ? edit.right() + 1 : edit.right() - 1;
    focus.rect = QRect(QPoint(edit.left(), edit.top() + 2), QPoint(right, edit.bottom() - 2));
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
}

// Paints the combo box into its own rectangle at (0, 0): a pixmap for the cache, or a translated
// painter when the cache is bypassed.
void paintComboBox(const zqStyle *style, const QStyleOptionComboBox *combo, QPainter *painter,
                   const QWidget *widget, const ComboBoxLook &look)
{
    // The local copy moves the rectangle to the origin, so every sub-control rectangle asked for
    // below is relative to the combo box itself.
    QStyleOptionComboBox local(*combo);
    local.rect = QRect(QPoint(0, 0), combo->rect.size());
    if (local.editable)
        drawEditableComboBoxPanel(style, &local, painter, widget, look);
    else
        drawPlainComboBoxPanel(style, &local, painter, widget, look);
    if (local.subControls & QStyle::SC_ComboBoxArrow)
        drawComboBoxArrow(style, &local, painter, widget, look);
    // A focus rectangle is drawn only on an enabled, focused combo box that cannot be edited,
    // after a keyboard focus change.
    if (look.focused && (local.state & QStyle::State_KeyboardFocusChange) && !local.editable)
        drawComboBoxFocus(style, &local, painter, widget);
}

bool isCacheablePainter(const QPainter *painter)
{
    // The same test as the button panel's: both transforms must do no more than translate.
    const int types = painter->deviceTransform().type() | painter->worldTransform().type();
    return types <= QTransform::TxTranslate;
}

void paintComboBoxDirectly(const zqStyle *style, const QStyleOptionComboBox *combo,
                           QPainter *painter, const QWidget *widget, const ComboBoxLook &look)
{
    // The translation and the clip both stay on the painter until drawComboBox restores it.
    painter->translate(combo->rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), combo->rect.size()), Qt::IntersectClip);
    paintComboBox(style, combo, painter, widget, look);
}

void drawComboBox(const zqStyle *style, const QStyleOptionComboBox *combo, QPainter *painter,
                  const QWidget *widget)
{
    painter->save();
    ComboBoxLook look;
    // Sunken comes from State_On, meaning the popup is open, and not from State_Sunken.
    look.sunken = combo->state & QStyle::State_On;
    look.enabled = combo->state & QStyle::State_Enabled;
    look.focused = look.enabled && (combo->state & QStyle::State_HasFocus);
    look.tones = tonesOf(combo->palette);

    // A scaled picture of a cached pixmap would be blurred, so scaling painters paint afresh.
    if (!isCacheablePainter(painter)) {
        paintComboBoxDirectly(style, combo, painter, widget, look);
        painter->restore();
        return;
    }
    const QString key = comboBoxCacheKey(combo, look);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(combo->rect.size());
        // A pixmap that cannot be created is skipped, and the combo box is painted directly
        // instead.
        if (pixmap.isNull()) {
            paintComboBoxDirectly(style, combo, painter, widget, look);
            painter->restore();
            return;
        }
        // Transparent pixels left untouched by the parts show whatever lies behind the combo box.
        pixmap.fill(Qt::transparent);
        QPainter pixmapPainter(&pixmap);
        paintComboBox(style, combo, &pixmapPainter, widget, look);
        pixmapPainter.end();
        QPixmapCache::insert(key, pixmap);
    }
    // The cached picture was painted at the origin, so it is placed at the combo box's top-left
    // corner.
    painter->drawPixmap(combo->rect.topLeft(), pixmap);
    painter->restore();
}

// ---- scroll bar ----

void drawScrollBarGroove(const QStyleOptionSlider *bar, QPainter *painter, const QRect &groove,
                         const ButtonTones &tones)
{
    // The groove is filled with tone2 without an outline, and then edged in tone3 along its two
    // long sides only.
    painter->setBrush(tones.tone2);
    painter->setPen(Qt::NoPen);
    painter->drawRect(groove);
    painter->setPen(linePen(tones.tone3));
    if (bar->orientation == Qt::Horizontal) {
        painter->drawLine(groove.left(), groove.top(), groove.right(), groove.top());
        painter->drawLine(groove.left(), groove.bottom(), groove.right(), groove.bottom());
    } else {
        painter->drawLine(groove.left(), groove.top(), groove.left(), groove.bottom());
        painter->drawLine(groove.right(), groove.top(), groove.right(), groove.bottom());
    }
}

QLinearGradient sliderGradient(const QStyleOptionSlider *bar, const QRect &r,
                               const ButtonTones &tones)
{
    QLinearGradient gradient;
    // The gradient runs across the bar's thickness, so a horizontal bar shades from top to bottom
    // through its middle column.
    if (bar->orientation == Qt::Horizontal) {
        const int c = halfOf(r.left(), r.right());
        gradient = QLinearGradient(c, r.top(), c, r.bottom());
    } else {
        const int m = halfOf(r.top(), r.bottom());
        gradient = QLinearGradient(r.left(), m, r.right(), m);
    }
    const bool enabled = bar->state & QStyle::State_Enabled;
    const QGradient *buttonGradient = bar->palette.button().gradient();
    // An enabled bar whose button brush is itself a gradient reuses that gradient's stops
    // unchanged.
    if (enabled && buttonGradient) {
        gradient.setStops(buttonGradient->stops());
        return gradient;
    }
    // Pressing, or hovering over the slider of an enabled bar, lightens both ends by 10%.
    bool lit = bar->state & QStyle::State_Sunken;
    if (enabled && (bar->state & QStyle::State_MouseOver) &&
        (bar->activeSubControls & QStyle::SC_ScrollBarSlider))
        lit = true;
    gradient.setColorAt(0, lit ? tones.gradientStart.lighter(110) : tones.gradientStart);
    gradient.setColorAt(1, lit ? tones.gradientEnd.lighter(110) : tones.gradientEnd);
    return gradient;
}

void drawSliderBevel(const QStyleOptionSlider *bar, QPainter *painter, const QRect &slider,
                     const ButtonTones &tones)
{
    const bool horizontal = bar->state & QStyle::State_Horizontal;
    // h and v inset the lines by one pixel across the bar's thickness. Unlike the other parts,
    // this one takes the direction from State_Horizontal.
    const int h = horizontal ? 1 : 0;
    const int v = horizontal ? 0 : 1;
    const int x1 = slider.left(), y1 = slider.top(), x2 = slider.right(), y2 = slider.bottom();
    // The bottom and right lines use the gradient's dark end, and the top and left lines its light
    // end.
    painter->setPen(linePen(tones.gradientEnd));
    painter->drawLine(x1 + v, y2 - h, x2 - v, y2 - h);
    painter->drawLine(x2 - v, y1 + h, x2 - v, y2 - h);
    painter->setPen(linePen(tones.gradientStart));
    painter->drawLine(x1 + v, y1 + h, x2 - v, y1 + h);
    painter->drawLine(x1 + v, y1 + h, x1 + v, y2 - h);
}

void drawSliderGrip(const QStyleOptionSlider *bar, QPainter *painter, const QRect &slider,
                    const ButtonTones &tones)
{
    const QPen gripPen = linePen(tones.tone2Dark, 1);
    const QPen lightPen = linePen(bar->palette.light(), 1);
    const QPoint centre = centreOf(slider);
    for (int offset : { -3, 0, 3 }) {
        if (bar->orientation == Qt::Horizontal) {
            const int p = centre.x() + offset;
            painter->setPen(gripPen);
            painter->drawLine(p, slider.top() + 4, p, slider.bottom() - 4);
            painter->setPen(lightPen);
            painter->drawLine(p + 1, slider.top() + 4, p + 1, slider.bottom() - 4);
        } else {
            const int q = centre.y() + offset;
            painter->setPen(gripPen);
            painter->drawLine(slider.left() + 4, q, slider.right() - 4, q);
            painter->setPen(lightPen);
            painter->drawLine(slider.left() + 4, q + 1, slider.right() - 4, q + 1);
        }
    }
}

void drawScrollBarSlider(const QStyleOptionSlider *bar, QPainter *painter, const QRect &slider,
                         const ButtonTones &tones)
{
    // The outlined rectangle grows one pixel toward the bar's start and loses one pixel at its
    // bottom or right. A horizontal slider spanning x 20 to 39 is outlined from 19 to 39.
    QRect r = slider;
    if (bar->orientation == Qt::Horizontal) {
        r.setLeft(r.left() - 1);
        r.setBottom(r.bottom() - 1);
    } else {
        r.setTop(r.top() - 1);
        r.setRight(r.right() - 1);
    }
    painter->setPen(linePen(tones.tone3));
    painter->setBrush(sliderGradient(bar, r, tones));
    painter->drawRect(r);
    // A disabled slider keeps its outline, fill and grip but loses the bevel.
    if (bar->state & QStyle::State_Enabled)
        drawSliderBevel(bar, painter, slider, tones);
    drawSliderGrip(bar, painter, slider, tones);
}

void drawScrollBarLineButton(const zqStyle *style, const QStyleOptionSlider *bar, QPainter *painter,
                             const QWidget *widget, const QRect &button,
                             QStyle::PrimitiveElement arrow, const ButtonTones &tones)
{
    if (bar->state & QStyle::State_Enabled)
        fillRectWithBrush(painter, button.adjusted(1, 1, -1, -1), bar->palette.button());
    painter->setPen(linePen(tones.tone3));
    painter->drawLine(button.left(), button.top(), button.right(), button.top());
    painter->drawLine(button.right(), button.top(), button.right(), button.bottom());
    painter->drawLine(button.right(), button.bottom(), button.left(), button.bottom());
    painter->drawLine(button.left(), button.bottom(), button.left(), button.top());

    QStyleOptionSlider arrowOption(*bar);
    // The arrow's rectangle is inset three pixels at the top left and two at the bottom right.
    arrowOption.rect = QRect(QPoint(button.left() + 3, button.top() + 3),
                             QPoint(button.right() - 2, button.bottom() - 2));
    style->drawPrimitive(arrow, &arrowOption, painter, widget);
}

void drawScrollBarLineButtons(const zqStyle *style, const QStyleOptionSlider *bar,
                              QPainter *painter, const QWidget *widget, const ButtonTones &tones)
{
    if (!(bar->subControls & QStyle::SC_ScrollBarSubLine))
        return;
    const bool horizontal = bar->state & QStyle::State_Horizontal;
    const bool rightToLeft = isRightToLeft(bar);
    const QRect sub =
            style->subControlRect(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarSubLine, widget);
    // Vertical bars use up and down arrows. Horizontal bars use left and right, swapped when right
    // to left.
    QStyle::PrimitiveElement subArrow = QStyle::PE_IndicatorArrowUp;
    if (horizontal)
        subArrow = rightToLeft ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft;
    drawScrollBarLineButton(style, bar, painter, widget, sub, subArrow, tones);

    if (!(bar->subControls & QStyle::SC_ScrollBarAddLine))
        return;
    const QRect add =
            style->subControlRect(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarAddLine, widget);
    QStyle::PrimitiveElement addArrow = QStyle::PE_IndicatorArrowDown;
    if (horizontal)
        addArrow = rightToLeft ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight;
    drawScrollBarLineButton(style, bar, painter, widget, add, addArrow, tones);
}

void drawScrollBar(const zqStyle *style, const QStyleOptionSlider *bar, QPainter *painter,
                   const QWidget *widget)
{
    // The tones are taken once and shared by the groove, the slider and both buttons.
    const ButtonTones tones = tonesOf(bar->palette);
    painter->save();
    // The common layout places the parts from (0, 0) and may overrun a bar too short for its
    // buttons; neither may paint outside the bar.
    painter->setClipRect(bar->rect, Qt::IntersectClip);
    // The window colour goes down first, so any gap between the parts shows it.
    painter->fillRect(bar->rect, bar->palette.window());
    if (bar->subControls & QStyle::SC_ScrollBarGroove) {
        drawScrollBarGroove(bar, painter,
                            style->subControlRect(QStyle::CC_ScrollBar, bar,
                                                  QStyle::SC_ScrollBarGroove, widget),
                            tones);
    }
    if (bar->subControls & QStyle::SC_ScrollBarSlider) {
        drawScrollBarSlider(bar, painter,
                            style->subControlRect(QStyle::CC_ScrollBar, bar,
                                                  QStyle::SC_ScrollBarSlider, widget),
                            tones);
    }
    drawScrollBarLineButtons(style, bar, painter, widget, tones);
    painter->restore();
}

// ---- group box ----

bool isGroupBoxWidget(const QWidget *widget)
{
    // Only the exact class name counts, so a subclass of QGroupBox does not.
    return widget && qstrcmp(widget->metaObject()->className(), "QGroupBox") == 0;
}

// Nested group boxes alternate in depth so that each stands out from the one around it.
QColor groupBoxBackground(const QStyleOptionGroupBox *box, const QWidget *widget)
{
    // A disabled box is 10% darker than the window. A box whose parent is not a group box is 15%
    // lighter. One with a group-box parent but not a group-box grandparent is the plain window
    // colour, and one with both is 10% darker.
    const QColor window = box->palette.window().color();
    if (!(box->state & QStyle::State_Enabled))
        return window.darker(110);
    const QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (!isGroupBoxWidget(parent))
        return window.lighter(115);
    return isGroupBoxWidget(parent->parentWidget()) ? window.darker(110) : window;
}

QRect groupBoxLabelArea(const QStyleOptionGroupBox *box, const QRect &text, const QRect &check)
{
    // Without a check box the area is just the text. With one, it joins the check box and the text
    // and widens by four pixels on the leading side.
    if (!(box->subControls & QStyle::SC_GroupBoxCheckBox))
        return text;
    QRect area = check.united(text);
    if (isRightToLeft(box))
        area.setRight(area.right() + 4);
    else
        area.setLeft(area.left() - 4);
    return area;
}

void drawGroupBoxFrame(const zqStyle *style, const QStyleOptionGroupBox *box, QPainter *painter,
                       const QWidget *widget, const QRect &frameRect, const QRect &labelArea)
{
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(*box);
    frame.features = box->features;
    // A bold painter font makes the frame two pixels wide, whatever the option's own line width.
    frame.lineWidth = painter->font().bold() ? 2 : box->lineWidth;
    frame.midLineWidth = box->midLineWidth;
    frame.rect = frameRect;
    painter->save();
    QRegion clip(box->rect);
    // The frame is clipped around the label area, so its line does not run through the title; a
    // box without text keeps its whole frame.
    if (!box->text.isEmpty())
        clip -= labelArea;
    painter->setClipRegion(clip);
    style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, painter, widget);
    painter->restore();
}

void drawGroupBoxLabel(const zqStyle *style, const QStyleOptionGroupBox *box, QPainter *painter,
                       const QWidget *widget, const QRect &text)
{
    // Only the presence of the property is checked; the fill colour is the style's searchColor.
    if (widget && widget->dynamicPropertyNames().contains("_SEARCH_COLOR_"))
        painter->fillRect(text, style->searchColor);
    const bool ownColour = box->textColor.isValid();
    if (ownColour)
        painter->setPen(box->textColor);
    int flags = Qt::TextShowMnemonic | Qt::AlignHCenter | int(box->textAlignment);
    // Mnemonics are shown unless the style hint turns underlined shortcuts off.
    if (!style->styleHint(QStyle::SH_UnderlineShortcut, box, widget))
        flags |= Qt::TextHideMnemonic;
    // With NoRole, drawItemText keeps the pen set above, so a box's own text colour wins over the
    // palette.
    style->drawItemText(painter, text, flags, box->palette, box->state & QStyle::State_Enabled,
                        box->text, ownColour ? QPalette::NoRole : QPalette::WindowText);
    if (box->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*box);
        focus.rect = text;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

void drawGroupBox(const zqStyle *style, const QStyleOptionGroupBox *box, QPainter *painter,
                  const QWidget *widget)
{
    const QRect text =
            style->subControlRect(QStyle::CC_GroupBox, box, QStyle::SC_GroupBoxLabel, widget);
    const QRect check =
            style->subControlRect(QStyle::CC_GroupBox, box, QStyle::SC_GroupBoxCheckBox, widget);
    const QRect frame =
            style->subControlRect(QStyle::CC_GroupBox, box, QStyle::SC_GroupBoxFrame, widget);
    // The label's pen must not reach the caller's painter.
    painter->save();
    painter->setClipRect(box->rect, Qt::IntersectClip);
    // The background fills the frame's rectangle one pixel in from each edge, before the frame, so
    // the frame paints on top.
    painter->fillRect(frame.adjusted(1, 1, -1, -1), groupBoxBackground(box, widget));
    if (box->subControls & QStyle::SC_GroupBoxFrame)
        drawGroupBoxFrame(style, box, painter, widget, frame, groupBoxLabelArea(box, text, check));
    if ((box->subControls & QStyle::SC_GroupBoxLabel) && !box->text.isEmpty())
        drawGroupBoxLabel(style, box, painter, widget, text);
    // The check box is drawn last, over the frame.
    if (box->subControls & QStyle::SC_GroupBoxCheckBox) {
        QStyleOptionButton button;
        button.QStyleOption::operator=(*box);
        button.rect = check;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &button, painter, widget);
    }
    painter->restore();
}

} // namespace

void zqStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                 QPainter *painter, const QWidget *widget) const
{
    // Degenerate calls draw nothing, before anything reads the option's palette.
    if (!option || !painter || option->rect.isEmpty())
        return;
    // When the option does not cast to the control's option type, nothing is drawn.
    switch (control) {
    case CC_SpinBox:
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option))
            drawSpinBox(this, spin, painter, widget);
        return;
    case CC_ComboBox:
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option))
            drawComboBox(this, combo, painter, widget);
        return;
    case CC_ScrollBar:
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
            drawScrollBar(this, bar, painter, widget);
        return;
    case CC_GroupBox:
        if (const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option))
            drawGroupBox(this, box, painter, widget);
        return;
    default:
        // Every other control is painted by the proxied style.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}
