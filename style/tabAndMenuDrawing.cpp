/*
 * Draws tab shapes and menu items for the style. drawTabShape turns a tab option into a
 * side-independent frame, state flags and border lines, then fills the tab and draws its border
 * over the fill. All tab geometry is written once, for a tab standing upright on its page, and is
 * turned to the real side through the frame's corners and unit steps. drawMenuItem saves the
 * painter and then draws either a separator or an entry. An entry's background, check or sunken
 * icon frame, icon, label with shortcut, and submenu arrow are drawn in that order by separate
 * helpers.
 */
#include "zqStyle.h"

#include "drawingHelpers.h"

#include <QPainter>
#include <QStyleOption>
#include <QTabBar>
#include <QVector>
#include <QWidget>

#include <algorithm>

namespace {

// One set of formulas draws tabs on all four sides: the corners and directions turn with the
// side of the tab bar.
struct TabFrame
{
    // Corners of the tab as if it stood upright on its page: the top edge is the one farthest from
    // the page, so for a South tab it is the rect's bottom edge.
    QPoint topLeft;
    QPoint topRight;
    QPoint bottomLeft;
    QPoint bottomRight;
    // Unit steps in that upright view: up points away from the page and down toward it, while left
    // and right run along the bar.
    QPoint up;
    QPoint down;
    QPoint left;
    QPoint right;
};

// Builds the frame from the tab's shape and direction. Example: a left-to-right North tab with
// rect (0,0,100,30) gets topLeft (0,0), topRight (99,0), bottomRight (99,29), up (0,-1), down
// (0,1), left (-1,0) and right (1,0).
TabFrame tabFrame(const QStyleOptionTab *tab)
{
    const QRect &r = tab->rect;
    const bool rightToLeft = tab->direction == Qt::RightToLeft;
    switch (tab->shape) {
    // South tabs are flipped vertically, so the rect's bottom edge is the top and up is +y;
    // right-to-left also swaps the horizontal corners and steps.
    case QTabBar::RoundedSouth:
        if (rightToLeft)
            return { r.bottomRight(), r.bottomLeft(), r.topRight(), r.topLeft(),
                     { 0, 1 },        { 0, -1 },      { 1, 0 },     { -1, 0 } };
        return { r.bottomLeft(), r.bottomRight(), r.topLeft(), r.topRight(),
                 { 0, 1 },       { 0, -1 },       { -1, 0 },   { 1, 0 } };
    // West tabs use the rect's left side as their top, with right running down the screen; East
    // tabs mirror this on the rect's right side, and neither turns with layout direction.
    case QTabBar::RoundedWest:
        return { r.topLeft(), r.bottomLeft(), r.topRight(), r.bottomRight(),
                 { -1, 0 },   { 1, 0 },       { 0, -1 },    { 0, 1 } };
    case QTabBar::RoundedEast:
        return { r.topRight(), r.bottomRight(), r.topLeft(), r.bottomLeft(),
                 { 1, 0 },     { -1, 0 },       { 0, -1 },   { 0, 1 } };
    // North tabs, and any other shape that reaches here, keep the rect as it is, mirrored
    // horizontally for right-to-left.
    default:
        if (rightToLeft)
            return { r.topRight(), r.topLeft(), r.bottomRight(), r.bottomLeft(),
                     { 0, -1 },    { 0, 1 },    { 1, 0 },        { -1, 0 } };
        return { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                 { 0, -1 },   { 0, 1 },     { -1, 0 },      { 1, 0 } };
    }
}

// Only the four rounded shapes are drawn here; drawTabShape hands triangular tabs to the base
// style.
bool isRoundedShape(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedNorth || shape == QTabBar::RoundedSouth ||
           shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast;
}

struct TabFlags
{
    bool disabled;
    bool selected;
    bool mouseOver;
    // How many steps toward the page the top edge is lowered: 3 when unselected and 0 when
    // selected, so the selected tab stands taller.
    int lowerTop;
    // True for the last tab and for a tab that is alone.
    bool atEnd;
    // The first tab counts as at the beginning only when no left corner widget sits before it.
    bool atBeginning;
    bool previousSelected;
    // A one-step inset of the left border. It is given to an unselected tab at the bar's start,
    // and to a selected first tab beside a left corner widget.
    int marginLeft;
};

TabFlags tabFlags(const QStyleOptionTab *tab)
{
    TabFlags flags;
    flags.disabled = !(tab->state & QStyle::State_Enabled);
    flags.selected = tab->state & QStyle::State_Selected;
    // Hover is shown only on tabs that are enabled and not selected.
    flags.mouseOver = (tab->state & QStyle::State_MouseOver) && !flags.selected && !flags.disabled;
    flags.lowerTop = flags.selected ? 0 : 3;
    flags.atEnd =
            tab->position == QStyleOptionTab::End || tab->position == QStyleOptionTab::OnlyOneTab;
    const bool first = tab->position == QStyleOptionTab::Beginning ||
                       tab->position == QStyleOptionTab::OnlyOneTab;
    const bool leftCorner = tab->cornerWidgets & QStyleOptionTab::LeftCornerWidget;
    flags.atBeginning = first && !leftCorner;
    flags.previousSelected = tab->selectedPosition == QStyleOptionTab::PreviousIsSelected;
    flags.marginLeft =
            ((flags.atBeginning && !flags.selected) || (flags.selected && leftCorner && first)) ? 1
                                                                                                : 0;
    return flags;
}

struct TabLines
{
    QLine top;
    QLine left;
    QLine right;
};

// Takes the frame by value because it moves the right-hand corners of the last tab. Example: use
// the North frame above, an unselected middle tab whose previous tab is not selected, and a
// baseOverlap of 2. Then k is 1, so top runs (1,3)-(99,3), left runs (0,4)-(0,27) and right runs
// (99,4)-(99,27).
TabLines tabLines(TabFrame f, const TabFlags &flags, int baseOverlap)
{
    if (flags.atEnd) {
        // Moves the last tab's right corners one step left so its right border falls inside its
        // rect; for example, x 99 becomes 98.
        f.topRight += f.left;
        f.bottomRight += f.left;
    }
    // When the previous tab is not selected, the top line starts one step in, which leaves the
    // corner pixel above the left line empty. Next to a selected tab it starts at the margin,
    // since this tab then draws no left line.
    const int k = flags.marginLeft + (flags.previousSelected ? 0 : 1);
    const int lowerTop = flags.lowerTop;
    TabLines lines;
    lines.top = QLine(f.topLeft + k * f.right + lowerTop * f.down,
                      f.topRight + lowerTop * f.down +
                              ((flags.atEnd || flags.selected) ? f.left : QPoint()));
    QPoint leftEnd = f.bottomLeft + flags.marginLeft * f.right + baseOverlap * f.up;
    if (flags.selected)
        leftEnd += flags.atBeginning ? baseOverlap * f.down : f.up;
    lines.left = QLine(f.topLeft + flags.marginLeft * f.right + (lowerTop + 1) * f.down, leftEnd);
    // Side lines start one step below the top line and stop baseOverlap steps short of the page
    // edge, where the tab bar base overlaps the tabs.
    lines.right = QLine(f.topRight + (lowerTop + 1) * f.down, f.bottomRight + baseOverlap * f.up);
    return lines;
}

// A selected tab opens into the page below it: its fill runs past its border and Window-coloured
// points join its bottom corners to the page.
void fillSelectedTab(QPainter *painter, const QStyleOptionTab *tab, const TabFrame &f,
                     const TabLines &lines, QPoint startPoint)
{
    // This is the right line's page-side end. The fill runs from startPoint to three steps past it
    // toward the page and one step left, so it reaches beyond the side lines and stays inside the
    // right border.
    const QPoint endPoint = lines.right.p2();
    const QBrush window = tab->palette.brush(QPalette::Window);
    painter->fillRect(QRect(startPoint, endPoint + f.left + 3 * f.down).normalized(), window);
    painter->setPen(QPen(window, 0));
    // Three Window points continue the right corner toward the page and one step outward, joining
    // the tab's edge to the page.
    QVector<QPoint> points{ endPoint + f.down, endPoint + 2 * f.down,
                            endPoint + 2 * f.down + f.right };
    // The left corner gets the same points unless the tab is in the Beginning position; a tab that
    // is alone still gets them.
    if (tab->position != QStyleOptionTab::Beginning) {
        const QPoint leftEnd = lines.left.p2();
        points << leftEnd + f.down << leftEnd + 2 * f.down << leftEnd + 2 * f.down + f.left;
    }
    painter->drawPoints(points.constData(), points.size());
}

void drawTabBorder(QPainter *painter, const QStyleOptionTab *tab, const TabFrame &f,
                   const TabFlags &flags, const TabLines &lines, const QColor &hoverLine)
{
    // The border uses the palette's Shadow brush, passed through zqBrushSetAlpha with 0.4, and is
    // drawn as cosmetic one-pixel lines.
    QBrush border = tab->palette.brush(QPalette::Shadow);
    zqBrushSetAlpha(&border, 0.4);
    const QPen borderPen(border, 0);
    painter->setPen(borderPen);
    // Lines are gathered and drawn in batches, one drawLines call each, and a batch is flushed
    // before any pen change.
    QVector<QLine> collected;
    // Only a selected tab draws a top border line.
    if (flags.selected)
        collected << lines.top;
    // A hovered tab gets a hoverLine-coloured line two steps toward the page from its top line,
    // one step longer at each end.
    if (flags.mouseOver) {
        painter->drawLines(collected);
        collected.clear();
        painter->setPen(QPen(QBrush(hoverLine), 0));
        painter->drawLine(lines.top.p1() + 2 * f.down + f.left,
                          lines.top.p2() + 2 * f.down + f.right);
        painter->setPen(borderPen);
    }
    // Next to a selected tab the left line is left out, since the selected tab draws its own right
    // line there.
    if (!flags.previousSelected)
        collected << lines.left;
    // Only the last tab and the selected tab draw a right line; elsewhere the next tab's left line
    // closes the gap.
    if (flags.atEnd || flags.selected)
        collected << lines.right;
    painter->drawLines(collected);
}

// Combo-box popups are detected either by the widget's class or by the _q_isComboBoxPopupItem
// property on the option's style object. Their items draw no check and use a narrower icon column.
bool menuItemIgnoresCheck(const QStyleOption *option, const QWidget *widget)
{
    if (widget && widget->inherits("QComboBox"))
        return true;
    return option->styleObject && option->styleObject->property("_q_isComboBoxPopupItem").toBool();
}

// Fills the row like an unselected menu background and draws any text inset 5 px. It then draws a
// line in corner at mid-height, from 5 px inside each end, starting after the text plus a 5 px
// gap. Example: a left-to-right rect 0..199 with 40 px text gives textWidth 45 and a line from x
// 50 to 194.
void drawMenuSeparator(const QStyle *style, const QStyleOptionMenuItem *item, QPainter *painter,
                       const QColor &corner)
{
    const QRect &rect = item->rect;
    painter->fillRect(rect, item->palette.color(QPalette::Window).lighter(103));
    int textWidth = 0;
    if (!item->text.isEmpty()) {
        painter->setFont(item->font);
        style->drawItemText(painter, rect.adjusted(5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter,
                            item->palette, item->state & QStyle::State_Enabled, item->text,
                            QPalette::Text);
        textWidth = item->fontMetrics.horizontalAdvance(item->text) + 5;
    }
    int from = rect.left() + 5;
    int to = rect.right() - 5;
    // In right-to-left items the text width is taken off the line's right end instead.
    if (item->direction == Qt::RightToLeft)
        to -= textWidth;
    else
        from += textWidth;
    painter->setPen(corner);
    painter->drawLine(from, rect.center().y(), to, rect.center().y());
}

// A selected item gets a slightly lighter highlight fill, with a lighter top edge and a darker
// bottom edge. Other items use Base in combo-box popups and a slightly lighter Window elsewhere.
void fillMenuItemBackground(const QStyleOptionMenuItem *item, QPainter *painter, bool ignoreCheck)
{
    const QRect &rect = item->rect;
    if (item->state & QStyle::State_Selected) {
        const QColor highlight = item->palette.color(QPalette::Highlight);
        painter->fillRect(rect, highlight.lighter(103));
        painter->setPen(highlight.lighter(110));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->setPen(highlight.darker(115));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        painter->fillRect(rect, ignoreCheck ? item->palette.color(QPalette::Base)
                                            : item->palette.color(QPalette::Window).lighter(103));
    }
}

void drawMenuCheck(const QStyle *style, const QStyleOptionMenuItem *item, QPainter *painter,
                   const QWidget *widget)
{
    const QRect &rect = item->rect;
    // A 13 px square, 7 px from the item's leading edge and centred on its middle row; visualRect
    // mirrors it for right-to-left.
    const QRect checkRect = QStyle::visualRect(
            item->direction, rect, QRect(rect.left() + 7, rect.center().y() - 6, 13, 13));
    // Without an icon, the check is the style's own radio or check-box indicator, with State_On
    // added for a checked item.
    if (item->icon.isNull()) {
        QStyleOptionButton indicator;
        indicator.rect = checkRect;
        indicator.state = item->state | (item->checked ? QStyle::State_On : QStyle::State_None);
        indicator.palette = item->palette;
        const bool exclusive = item->checkType == QStyleOptionMenuItem::Exclusive;
        style->drawPrimitive(exclusive ? QStyle::PE_IndicatorRadioButton
                                       : QStyle::PE_IndicatorCheckBox,
                             &indicator, painter, widget);
    } else if (item->checked) {
        // A checked item with an icon instead gets a sunken rounded frame: a square of
        // max(maxIconWidth, 20), one pixel in from the edge. An unchecked one draws nothing here.
        // Example: a 24 px high item with 16 px icons gives a 20 px square whose top is 3 px below
        // the item's.
        const int size = std::max(item->maxIconWidth, 20);
        QStyleOptionMenuItem sunken = *item;
        sunken.state |= QStyle::State_Sunken;
        sunken.rect = QStyle::visualRect(
                item->direction, rect,
                QRect(rect.left() + 1, rect.top() + (rect.height() - size) / 2 + 1, size, size));
        drawRoundedFrame(painter, &sunken, widget);
    }
}

// Centres a pixmap of the small-icon size in the leading column, which is checkColumn wide. The
// mode is Disabled for disabled items, Active for selected ones and Normal otherwise, and the On
// state is used for checked items.
void drawMenuIcon(const QStyle *style, const QStyleOptionMenuItem *item, QPainter *painter,
                  const QWidget *widget, int checkColumn, bool checkable, const QColor &textColour)
{
    const QRect &rect = item->rect;
    const QRect column = QStyle::visualRect(
            item->direction, rect, QRect(rect.left(), rect.top(), checkColumn, rect.height()));
    QIcon::Mode mode = QIcon::Normal;
    if (!(item->state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (item->state & QStyle::State_Selected)
        mode = QIcon::Active;
    const int side = style->pixelMetric(QStyle::PM_SmallIconSize, item, widget);
    const QPixmap pixmap =
            item->icon.pixmap(QSize(side, side), mode, item->checked ? QIcon::On : QIcon::Off);
    QRect pixmapRect(QPoint(0, 0), pixmap.size());
    pixmapRect.moveCenter(column.center());
    painter->setPen(textColour);
    // A checked, checkable icon moves one pixel right and down within the sunken frame that
    // drawMenuCheck drew.
    const QPoint shift = (checkable && item->checked) ? QPoint(1, 1) : QPoint(0, 0);
    painter->drawPixmap(pixmapRect.topLeft() + shift, pixmap);
}

// The text colour comes from the pen that drawMenuEntry sets before calling.
void drawMenuText(const QStyle *style, const QStyleOptionMenuItem *item, QPainter *painter,
                  const QWidget *widget, int checkColumn)
{
    const QRect &rect = item->rect;
    // The label box starts 5 px after the check column, leaves 15 px plus the shortcut width on
    // the right, and keeps 2 px above and below. Example: width 200, checkColumn 20 and tabWidth
    // 40 give a width of 200 - 20 - 5 - 15 - 40 + 1 = 121.
    const QRect textRect(rect.left() + checkColumn + 5, rect.top() + 2,
                         rect.width() - checkColumn - 5 - 15 - item->tabWidth + 1,
                         rect.height() - 4);
    const QRect visualTextRect = QStyle::visualRect(item->direction, rect, textRect);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip |
                Qt::TextSingleLine;
    // Adding TextHideMnemonic keeps the ampersand consumed but drops its underline when the style
    // hint turns shortcut underlining off.
    if (!style->styleHint(QStyle::SH_UnderlineShortcut, item, widget))
        flags |= Qt::TextHideMnemonic;
    // Etching applies only to disabled items that are not selected, and only when the style hint
    // asks for it.
    const bool etched = !(item->state & QStyle::State_Enabled) &&
                        !(item->state & QStyle::State_Selected) &&
                        style->styleHint(QStyle::SH_EtchDisabledText, item, widget);
    const auto drawEtchable = [&](const QRect &target, const QString &text) {
        // The etched copy is drawn first in Light, one pixel down and right, so the normal text
        // lands over it. The pen is restored before that second draw.
        if (etched) {
            const QPen pen = painter->pen();
            painter->setPen(item->palette.color(QPalette::Light));
            painter->drawText(target.translated(1, 1), flags, text);
            painter->setPen(pen);
        }
        painter->drawText(target, flags, text);
    };

    // save and restore undo the font change, including the bold used for default items.
    painter->save();
    QString text = item->text;
    const int tab = text.indexOf(QLatin1Char('\t'));
    // Text after the first tab character is the shortcut, drawn from the label box's right edge to
    // the item's right edge; only the part before it is drawn as the label.
    if (tab >= 0) {
        const QRect shortcutRect = QStyle::visualRect(
                item->direction, rect,
                QRect(textRect.topRight(), QPoint(rect.right(), textRect.bottom())));
        drawEtchable(shortcutRect, text.mid(tab + 1));
        text = text.left(tab);
    }
    QFont font = item->font;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setBold(true);
    painter->setFont(font);
    drawEtchable(visualTextRect, text);
    painter->restore();
}

// The arrow sits in a square of (height - 4) / 2, ending 8 px before the trailing edge and centred
// vertically; a 24 px high item gets a 10 px square. The copied option keeps only the Enabled
// state bit, and its ButtonText is recoloured so a selected item's arrow uses HighlightedText.
void drawSubMenuArrow(const QStyle *style, const QStyleOptionMenuItem *item, QPainter *painter,
                      const QWidget *widget, const QColor &textColour)
{
    const QRect &rect = item->rect;
    const int dim = (rect.height() - 4) / 2;
    QStyleOptionMenuItem arrow = *item;
    arrow.rect = QStyle::visualRect(item->direction, rect,
                                    QRect(rect.left() + rect.width() - 8 - dim,
                                          rect.top() + rect.height() / 2 - dim / 2, dim, dim));
    arrow.state = item->state & QStyle::State_Enabled;
    arrow.palette.setColor(QPalette::ButtonText,
                           (item->state & QStyle::State_Selected)
                                   ? item->palette.color(QPalette::HighlightedText)
                                   : textColour);
    style->drawPrimitive(item->direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft
                                                            : QStyle::PE_IndicatorArrowRight,
                         &arrow, painter, widget);
}

// Draws in a fixed order: background, then the check or sunken frame, then the icon over it, then
// label and shortcut, then the submenu arrow.
void drawMenuEntry(const QStyle *style, const QStyleOptionMenuItem *item, QPainter *painter,
                   const QWidget *widget, bool ignoreCheck)
{
    const QColor textColour = item->palette.color(QPalette::ButtonText);
    const bool selected = item->state & QStyle::State_Selected;
    const bool enabled = item->state & QStyle::State_Enabled;
    // A text that begins with four underscores marks an entry that never shows a check.
    const bool checkable = item->checkType != QStyleOptionMenuItem::NotCheckable &&
                           !item->text.startsWith(QLatin1String("____"));

    fillMenuItemBackground(item, painter, ignoreCheck);
    // The check column is at least 20 px wide. Combo-box popups draw no check, and their column is
    // only maxIconWidth wide, or zero when the item has no icon.
    int checkColumn = std::max(item->maxIconWidth, 20);
    if (ignoreCheck)
        checkColumn = item->icon.isNull() ? 0 : item->maxIconWidth;
    else if (checkable)
        drawMenuCheck(style, item, painter, widget);
    if (!item->icon.isNull())
        drawMenuIcon(style, item, painter, widget, checkColumn, checkable, textColour);

    // Selected enabled items draw their text in HighlightedText; all others, disabled ones
    // included, use ButtonText.
    painter->setPen(selected && enabled ? item->palette.color(QPalette::HighlightedText)
                                        : textColour);
    if (!item->text.isEmpty())
        drawMenuText(style, item, painter, widget, checkColumn);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        drawSubMenuArrow(style, item, painter, widget, textColour);
}

} // namespace

// An option that is not a tab option draws nothing. An enabled tab is filled first, with Window
// and page joins when selected and Button otherwise, and its border is drawn over the fill. A
// disabled tab gets only the border.
void zqStyle::drawTabShape(const QStyleOption *option, QPainter *painter, const QWidget *widget,
                           const QColor &hoverLine) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab)
        return;
    if (!isRoundedShape(tab->shape)) {
        baseStyle()->drawControl(CE_TabBarTabShape, option, painter, widget);
        return;
    }
    const TabFrame frame = tabFrame(tab);
    const TabFlags flags = tabFlags(tab);
    const TabLines lines = tabLines(frame, flags, pixelMetric(PM_TabBarBaseOverlap, tab, widget));
    // The fill starts one step toward the page and one step outward from the top line's start; a
    // hovered tab starts one step further toward the page.
    QPoint startPoint = lines.top.p1() + frame.down + frame.left;
    if (flags.mouseOver)
        startPoint += frame.down;

    painter->save();
    if (tab->state & State_Enabled) {
        const QRect fill = QRect(startPoint, lines.right.p2()).normalized();
        // Nothing is filled when the normalized corners give no valid rectangle.
        if (fill.isValid()) {
            if (flags.selected)
                fillSelectedTab(painter, tab, frame, lines, startPoint);
            else
                painter->fillRect(fill, tab->palette.brush(QPalette::Button));
        }
    }
    drawTabBorder(painter, tab, frame, flags, lines, hoverLine);
    painter->restore();
}

// Separators and entries are drawn inside one save/restore, so the helpers' pen and font changes
// do not leak into the caller's painter state. corner colours the separator line.
void zqStyle::drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget,
                           const QColor &corner) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        drawMenuSeparator(this, item, painter, corner);
    else
        drawMenuEntry(this, item, painter, widget, menuItemIgnoresCheck(option, widget));
    painter->restore();
}
