/*
 * Draws the widget control elements that zqStyle handles itself and hands every other element to
 * the base style. drawControl first sorts the element: anything outside isOwnElement goes to
 * baseStyle(), and so does a progress bar part unless the bar sits in a plain table cell. For the
 * remaining elements it derives a small set of colours from the option's palette on every call and
 * then dispatches to one helper per element. A widget that carries the search marker property gets
 * a searchColor fill over its check box label or shaped frame. Header section pixmaps are cached
 * in QPixmapCache under a key built from the header option.
 */
#include "zqStyle.h"

#include "drawingHelpers.h"
#include "shared/constants.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QTextOption>
#include <QWidget>

#include <algorithm>

namespace {

// Only the presence of this property is tested, never its value; a widget that has it gets a
// searchColor fill on its check box label or shaped frame.
const char searchColorProperty[] = "_SEARCH_COLOR_";

// Colours shared by several elements, derived once per call from the option's palette.
struct ControlColours
{
    // Used by the size grip's lines and as one input of separator.
    QColor buttonShade;
    // Line colour for header sections and dock widget title frames.
    QColor separator;
    // Passed only to drawMenuItem.
    QColor corner;
    // Passed only to drawTabShape.
    QColor hoverLine;
};

// Raises saturation by 1.9 and lowers value to 70%, each capped at 255. Example: saturation 100
// and value 200 give 190 and 140, while saturation 200 would give 380 and is capped at 255.
QColor buttonShadeOf(const QColor &button)
{
    const int saturation = std::min(255, static_cast<int>(button.hsvSaturation() * 1.9));
    const int value = std::min(255, static_cast<int>(button.value() * 0.7));
    return QColor::fromHsv(button.hsvHue(), saturation, value);
}

QColor backgroundColour(const QPalette &palette, const QWidget *widget)
{
    // With no widget the Window role stands in for the widget's background role.
    return widget ? palette.color(widget->backgroundRole()) : palette.color(QPalette::Window);
}

ControlColours controlColours(const QStyleOption *option, const QWidget *widget)
{
    const QPalette &palette = option->palette;
    ControlColours colours;
    colours.buttonShade = buttonShadeOf(palette.color(QPalette::Button));
    colours.separator = blendColors(palette.color(QPalette::Window).darker(120),
                                    colours.buttonShade.lighter(130), 60);
    colours.corner = blendColors(backgroundColour(palette, widget),
                                 palette.color(QPalette::Window).darker(178), 50);
    colours.hoverLine =
            blendColors(palette.color(QPalette::Button), palette.color(QPalette::Highlight), 58);
    return colours;
}

// Each element listed here has a case in drawControl's switch; every other element goes straight
// to the base style.
bool isOwnElement(QStyle::ControlElement element)
{
    switch (element) {
    case QStyle::CE_PushButtonLabel:
    case QStyle::CE_CheckBox:
    case QStyle::CE_RadioButton:
    case QStyle::CE_CheckBoxLabel:
    case QStyle::CE_RadioButtonLabel:
    case QStyle::CE_TabBarTabShape:
    case QStyle::CE_MenuItem:
    case QStyle::CE_ProgressBarGroove:
    case QStyle::CE_ProgressBarContents:
    case QStyle::CE_ProgressBarLabel:
    case QStyle::CE_HeaderSection:
    case QStyle::CE_SizeGrip:
    case QStyle::CE_Splitter:
    case QStyle::CE_DockWidgetTitle:
    case QStyle::CE_ComboBoxLabel:
    case QStyle::CE_ShapedFrame:
        return true;
    default:
        return false;
    }
}

// These three count as own elements only for a bar in a table cell, which drawControl checks with
// isTableCellProgressBar.
bool isProgressElement(QStyle::ControlElement element)
{
    return element == QStyle::CE_ProgressBarGroove || element == QStyle::CE_ProgressBarContents ||
           element == QStyle::CE_ProgressBarLabel;
}

bool carriesSearchMarker(const QWidget *widget)
{
    // A null widget never carries the marker, so no search fill is drawn without a widget.
    return widget && widget->property(searchColorProperty).isValid();
}

// Only a bar placed in a cell of a plain table widget is drawn the program's way; the class name
// is compared exactly, so a class derived from the table does not count.
bool isTableCellProgressBar(const QWidget *widget)
{
    // The table is looked for at the grandparent, not the parent, so a bar whose direct parent is
    // the table does not match.
    if (!widget || !widget->parent() || !widget->parent()->parent())
        return false;
    const CFixedString25 className(widget->parent()->parent()->metaObject()->className());
    return className == tableClassName;
}

int buttonLabelAlignment(const QStyle *style, const QStyleOption *option, const QWidget *widget)
{
    // visualAlignment turns AlignLeft into AlignRight for a right-to-left option.
    int alignment = QStyle::visualAlignment(option->direction, Qt::AlignLeft | Qt::AlignVCenter);
    // When the style hint says shortcuts are not underlined, the mnemonic marker is hidden
    // instead.
    if (!style->styleHint(QStyle::SH_UnderlineShortcut, option, widget))
        alignment |= Qt::TextHideMnemonic;
    return alignment;
}

// Names the sub-element rects and the primitive and control elements of one button kind, so that
// drawCheckOrRadio can draw check boxes and radio buttons with the same code.
struct CheckOrRadioParts
{
    QStyle::SubElement indicatorRect;
    QStyle::PrimitiveElement indicator;
    QStyle::SubElement labelRect;
    QStyle::ControlElement label;
    QStyle::SubElement focusRect;
};

CheckOrRadioParts checkOrRadioParts(QStyle::ControlElement element)
{
    // Any element other than CE_CheckBox gets the radio parts; drawCheckOrRadio is only reached
    // with CE_CheckBox or CE_RadioButton.
    if (element == QStyle::CE_CheckBox)
        return { QStyle::SE_CheckBoxIndicator, QStyle::PE_IndicatorCheckBox,
                 QStyle::SE_CheckBoxContents, QStyle::CE_CheckBoxLabel,
                 QStyle::SE_CheckBoxFocusRect };
    return { QStyle::SE_RadioButtonIndicator, QStyle::PE_IndicatorRadioButton,
             QStyle::SE_RadioButtonContents, QStyle::CE_RadioButtonLabel,
             QStyle::SE_RadioButtonFocusRect };
}

QIcon::Mode checkOrRadioIconMode(QStyle::ControlElement element, QStyle::State state)
{
    // Disabled takes precedence over focus. Only a focused check box gets Active; a radio button
    // stays Normal even with focus.
    if (!(state & QStyle::State_Enabled))
        return QIcon::Disabled;
    if (element == QStyle::CE_CheckBox && (state & QStyle::State_HasFocus))
        return QIcon::Active;
    return QIcon::Normal;
}

QColor undecidedBadgeColour(const QStyleOption *option)
{
    const QColor window = option->palette.color(QPalette::Window);
    if (!(option->state & QStyle::State_Enabled))
        return window;
    // The button colour is lightened twice, by 200 and then by 130, before being averaged with the
    // window colour channel by channel. Example: window (240,240,240) and a lightened colour of
    // (255,255,255) give (247,247,247).
    const QColor other = option->palette.color(QPalette::Button).lighter(200).lighter(130);
    const auto mean = [](int a, int b) { return static_cast<int>(a * 0.5f + b * 0.5f); };
    return QColor(mean(window.red(), other.red()), mean(window.green(), other.green()),
                  mean(window.blue(), other.blue()));
}

void drawUndecidedBadge(QPainter *painter, const QStyleOptionButton *button)
{
    // The badge covers the icon square at the button's top-left corner, inset by one pixel on each
    // side. Example: a 16x16 icon gives a 14x14 badge and a 14-pixel font.
    const QRect iconSquare(button->rect.topLeft(), button->iconSize);
    const QRect badge = iconSquare.adjusted(1, 1, -1, -1);
    painter->fillRect(badge, undecidedBadgeColour(button));
    const int pixelSize = button->iconSize.height() - 2;
    // With an icon height of 2 or less only the fill is drawn, because a font pixel size must be
    // positive.
    if (pixelSize <= 0)
        return;
    // save and restore keep the font and pen change from reaching the label drawn afterwards.
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(pixelSize);
    painter->setFont(font);
    painter->setPen(QColor(0x33, 0x33, 0x33));
    // The text rect ends two pixels above the badge's bottom, so the question mark is centred a
    // little above the badge's middle.
    painter->drawText(QRect(iconSquare.topLeft(), QPoint(iconSquare.right(), badge.bottom() - 2)),
                      Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("?"));
    painter->restore();
}

void drawCheckOrRadio(const QStyle *style, QStyle::ControlElement element,
                      const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    const CheckOrRadioParts parts = checkOrRadioParts(element);
    const QStyle::State hover = QStyle::State_Enabled | QStyle::State_MouseOver;
    // The hover fill needs both flags; a disabled button under the mouse is not highlighted.
    if ((button->state & hover) == hover)
        painter->fillRect(button->rect, button->palette.color(QPalette::Window).lighter(104));

    // The copy keeps all of the button's fields; only its rect is replaced for each part that is
    // drawn.
    QStyleOptionButton partOption = *button;
    // Without an icon the style's indicator primitive is drawn in its own sub-rect. With an icon,
    // the icon pixmap takes the indicator's place in the whole rect and follows the label
    // alignment.
    if (button->icon.isNull()) {
        partOption.rect = style->subElementRect(parts.indicatorRect, button, widget);
        style->drawPrimitive(parts.indicator, &partOption, painter, widget);
    } else {
        const QPixmap pixmap =
                button->icon.pixmap(button->iconSize, checkOrRadioIconMode(element, button->state),
                                    (button->state & QStyle::State_On) ? QIcon::On : QIcon::Off);
        style->drawItemPixmap(painter, button->rect, buttonLabelAlignment(style, button, widget),
                              pixmap);
        // The undecided badge is drawn only over a check box icon in the NoChange state; radio
        // buttons have no third state.
        if (element == QStyle::CE_CheckBox && (button->state & QStyle::State_NoChange))
            drawUndecidedBadge(painter, button);
    }
    partOption.rect = style->subElementRect(parts.labelRect, button, widget);
    // Because style is this zqStyle, the label comes back into drawControl as CE_CheckBoxLabel or
    // CE_RadioButtonLabel and is drawn by drawButtonLabel.
    style->drawControl(parts.label, &partOption, painter, widget);

    if (button->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the base QStyleOption part is copied, since a focus rect option has no button
        // fields.
        focus.QStyleOption::operator=(*button);
        focus.rect = style->subElementRect(parts.focusRect, button, widget);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

void drawButtonLabel(const QStyle *style, QStyle::ControlElement element,
                     const QStyleOption *option, QPainter *painter, const QWidget *widget,
                     const QColor &searchColor)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    // The search fill is drawn for check box labels only, before the empty-text check, so a marked
    // check box with no text still shows it.
    if (element == QStyle::CE_CheckBoxLabel && carriesSearchMarker(widget))
        painter->fillRect(button->rect, searchColor);
    if (button->text.isEmpty())
        return;
    style->drawItemText(painter, button->rect,
                        buttonLabelAlignment(style, button, widget) | Qt::TextShowMnemonic,
                        button->palette, button->state & QStyle::State_Enabled, button->text,
                        QPalette::WindowText);
}

// 64-bit throughout: the span of a range from INT_MIN to INT_MAX does not fit in an int.
qint64 filledLength(const QStyleOptionProgressBar *bar, qint64 progress)
{
    // Computes the filled width as (progress - minimum) * width / span. Example: minimum 0,
    // maximum 100, progress 50 and width 200 give 100 pixels. span is at least 1, so an equal
    // minimum and maximum does not divide by zero. A progress below the minimum counts as the
    // minimum and gives 0.
    const qint64 minimum = bar->minimum;
    const qint64 span = std::max<qint64>(1, qint64(bar->maximum) - minimum);
    const qint64 length = (std::max(progress, minimum) - minimum) * bar->rect.width() / span;
    return std::clamp<qint64>(length, 0, bar->rect.width());
}

bool runsReversed(const QStyleOptionProgressBar *bar)
{
    // Vertical bars and right-to-left bars fill from the right; invertedAppearance flips the
    // result. Example: a horizontal, right-to-left, inverted bar fills from the left.
    const bool reversed = bar->orientation == Qt::Vertical || bar->direction == Qt::RightToLeft;
    return bar->invertedAppearance ? !reversed : reversed;
}

void drawTableCellProgress(const QStyleOptionProgressBar *bar, QPainter *painter)
{
    const QRect &rect = bar->rect;
    QColor colour = bar->palette.color(QPalette::Current, QPalette::Highlight);
    // The fill is the highlight colour at alpha 75 out of 255, so the cell's content shows through
    // it.
    colour.setAlpha(75);
    // Qt treats a minimum and maximum of both 0 as a busy bar; here that case fills the whole
    // cell.
    if (bar->minimum == 0 && bar->maximum == 0) {
        painter->save();
        painter->fillRect(rect, colour);
        painter->restore();
        return;
    }
    // A progress beyond the maximum counts as the maximum, so that the fill stays inside the bar.
    const qint64 progress = std::min<qint64>(bar->progress, std::max(bar->maximum, bar->minimum));
    // At or below the minimum nothing is drawn at all.
    if (progress <= bar->minimum)
        return;
    const int length = static_cast<int>(filledLength(bar, progress));
    const bool reversed = runsReversed(bar);
    // A forward fill starts at the left edge and is length pixels wide. A reversed fill is
    // anchored at the right edge and reaches one pixel past it, and the intersection with rect
    // trims it back.
    const QRect filled =
            reversed ? QRect(QPoint(rect.right() - length - 1, rect.top()),
                             QPoint(rect.right() + 1, rect.bottom()))
                     : QRect(rect.topLeft(), QPoint(rect.left() + length - 1, rect.bottom()));
    painter->save();
    // At the maximum the fill is the computed rect clipped to the bar. Below the maximum, the clip
    // ends one pixel before filled.right() and the fill is widened by 2 pixels toward the growing
    // end. Example: forward fill 0..99 in a bar at x 0..199 gives a clip of 0..98, so 99 pixels
    // show.
    if (progress >= bar->maximum) {
        painter->fillRect(filled & rect, colour);
    } else {
        const QRect clip(QPoint(filled.left() - 1, rect.top() - 1),
                         QPoint(filled.right() - 1, rect.bottom() + 1));
        painter->setClipRect(clip & rect, Qt::ReplaceClip);
        painter->fillRect(reversed ? filled.adjusted(-2, 0, 0, 0) : filled.adjusted(0, 0, 2, 0),
                          colour);
    }
    painter->restore();
}

void drawTableCellProgressBar(QStyle::ControlElement element, const QStyleOption *option,
                              QPainter *painter)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    // The groove draws nothing, so a table cell bar has no frame; a failed cast also draws
    // nothing.
    if (element == QStyle::CE_ProgressBarGroove || !bar)
        return;
    painter->save();
    if (element == QStyle::CE_ProgressBarContents) {
        drawTableCellProgress(bar, painter);
    } else {
        painter->setPen(bar->palette.color(QPalette::Current, QPalette::Text));
        // The label is centred in the whole bar rect in the Text colour, whatever the layout
        // direction.
        painter->drawText(QRectF(bar->rect), bar->text,
                          QTextOption(Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter));
    }
    painter->restore();
}

QString headerSectionKey(const QStyleOptionHeader *header)
{
    // Position and orientation are added to the key because paintHeaderSection draws different
    // lines for them.
    return pixmapCacheKey(QStringLiteral("headersection"), header, header->rect.size()) +
           QLatin1Char('-') + QString::number(int(header->position)) + QLatin1Char('-') +
           QString::number(int(header->orientation));
}

// Returns a transparent pixmap with one separator line. A vertical header gets a horizontal line
// two pixels above the bottom, inset by 3 on the left and 4 on the right, and omitted for the End
// section. A horizontal header gets a vertical line on the rightmost column. Example: a 100x20
// horizontal section gets a line at x 99 from y 3 to 16.
QPixmap paintHeaderSection(const QStyleOptionHeader *header, const QColor &separator)
{
    const int w = header->rect.width();
    const int h = header->rect.height();
    QPixmap pixmap(header->rect.size());
    pixmap.fill(Qt::transparent);
    QPainter sectionPainter(&pixmap);
    sectionPainter.setPen(separator);
    if (header->orientation == Qt::Vertical) {
        if (header->position != QStyleOptionHeader::End)
            sectionPainter.drawLine(3, h - 2, w - 4, h - 2);
    } else {
        sectionPainter.drawLine(w - 1, 3, w - 1, h - 4);
    }
    // end() releases the pixmap before it is returned.
    sectionPainter.end();
    return pixmap;
}

void drawHeaderSection(const QStyleOption *option, QPainter *painter, const QColor &separator)
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (!header)
        return;
    painter->save();
    const QString key = headerSectionKey(header);
    QPixmap pixmap;
    // On a cache miss the section is painted and stored; later sections with the same key reuse
    // the cached pixmap.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = paintHeaderSection(header, separator);
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(header->rect.topLeft(), pixmap);
    painter->restore();
}

void drawSizeGrip(const QStyleOption *option, QPainter *painter, const QColor &buttonShade)
{
    const QRect &rect = option->rect;
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    // The grip is drawn in an s-by-s square, where s is the shorter side of the rect.
    const int s = std::min(w, h);
    const QPen lightPen(option->palette.color(QPalette::Light), 1);
    const QPen shadePen(buttonShade.lighter(120), 1);
    painter->save();
    // The grip's lines use its size as a coordinate; the clip keeps a grip placed away from the
    // painter's origin, or one on a non-square rectangle, inside its own rectangle.
    painter->setClipRect(rect, Qt::IntersectClip);
    // The square is moved to the bottom or right end of a non-square rect. Example: a 16x20 grip
    // is shifted 4 pixels down.
    if (h > w)
        painter->translate(0, h - w);
    else
        painter->translate(w - h, 0);
    const bool rightToLeft = option->direction == Qt::RightToLeft;
    int sx = rightToLeft ? x + s : x;
    int sy = y;
    // Four diagonals, each made of a light line offset by one pixel and a shade line beside it,
    // start 4 pixels apart. Example: a left-to-right 16x16 grip at the origin draws shade lines
    // from (0,16) to (16,0), (4,16) to (16,4), (8,16) to (16,8) and (12,16) to (16,12).
    for (int step = 0; step < 4; ++step) {
        if (rightToLeft) {
            painter->setPen(lightPen);
            painter->drawLine(x, sy - 1, sx + 1, s);
            painter->setPen(shadePen);
            painter->drawLine(x, sy, sx, s);
            sx -= 4;
        } else {
            painter->setPen(lightPen);
            painter->drawLine(sx - 1, s, s, sy - 1);
            painter->setPen(shadePen);
            painter->drawLine(sx, s, s, sy);
            sx += 4;
        }
        sy += 4;
    }
    painter->restore();
}

void drawSplitter(const QStyleOption *option, QPainter *painter)
{
    const QStyle::State hover = QStyle::State_Enabled | QStyle::State_MouseOver;
    // The fixed light grey replaces the Shadow colour only while the splitter is both enabled and
    // under the mouse.
    const QColor colour = (option->state & hover) == hover
                                  ? QColor(0xcc, 0xcc, 0xcc)
                                  : option->palette.color(QPalette::Shadow);
    painter->save();
    painter->fillRect(option->rect, QBrush(colour, Qt::SolidPattern));
    painter->restore();
}

void drawDockWidgetTitle(const QStyle *style, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget, const QColor &separator)
{
    const auto *dock = qstyleoption_cast<const QStyleOptionDockWidget *>(option);
    if (!dock)
        return;
    const QRect &rect = dock->rect;
    painter->save();
    QRect title = style->subElementRect(QStyle::SE_DockWidgetTitleBarText, dock, widget);
    painter->setPen(separator);
    // A vertical title bar gets a frame inset on its left and right sides, and a horizontal one
    // gets a frame inset on its top and bottom.
    if (dock->verticalTitleBar) {
        painter->drawRect(QRect(QPoint(rect.left() + 3, rect.top() + 1),
                                QPoint(rect.right() - 4, rect.bottom() - 1)));
        // The title rect's width and height are swapped and its position is mapped into the
        // rotated coordinates. The painter is then turned -90 degrees about the rect's bottom-left
        // corner, so the text runs from bottom to top.
        title = QRect(rect.left() + rect.bottom() - title.bottom(),
                      rect.top() + title.left() - rect.left(), title.height(), title.width());
        painter->translate(rect.left(), rect.top() + rect.height());
        painter->rotate(-90);
        painter->translate(-rect.left(), -rect.top());
    } else {
        painter->drawRect(QRect(QPoint(rect.left() + 1, rect.top() + 3),
                                QPoint(rect.right() - 1, rect.bottom() - 4)));
    }
    if (!dock->title.isEmpty()) {
        const QString elided =
                painter->fontMetrics().elidedText(dock->title, Qt::ElideRight, title.width());
        style->drawItemText(
                painter, title, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic,
                dock->palette, dock->state & QStyle::State_Enabled, elided, QPalette::WindowText);
    }
    painter->restore();
}

// An editable combo box leaves its text to the line edit; only the icon is the style's.
void drawComboBoxIcon(const QStyle *style, const QStyleOptionComboBox *combo, QPainter *painter,
                      const QWidget *widget)
{
    // The edit field is shrunk by 2 pixels at the top, at the bottom and on its leading side: left
    // for left-to-right, right for right-to-left.
    QRect edit =
            style->subControlRect(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxEditField, widget);
    if (combo->direction == Qt::RightToLeft)
        edit.adjust(0, 2, -2, -2);
    else
        edit.adjust(2, 2, 0, -2);
    painter->save();
    painter->setClipRect(edit, Qt::ReplaceClip);
    // The icon area is 5 pixels wider than the icon, aligned to the leading edge, and as tall as
    // the edit field. It is filled with the Base brush before the icon is centred in it.
    const QRect iconRect =
            QStyle::alignedRect(combo->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                QSize(combo->iconSize.width() + 5, edit.height()), edit);
    painter->fillRect(iconRect, combo->palette.brush(QPalette::Current, QPalette::Base));
    const QIcon::Mode mode =
            (combo->state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    style->drawItemPixmap(painter, iconRect, Qt::AlignCenter,
                          combo->currentIcon.pixmap(combo->iconSize, mode, QIcon::Off));
    painter->restore();
}

void drawComboBoxLabel(const QStyle *base, const QStyle *style, const QStyleOption *option,
                       QPainter *painter, const QWidget *widget)
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo)
        return;
    painter->save();
    painter->setPen(QPen(combo->palette.brush(QPalette::Text), 0));
    // The base style draws the whole label for a non-editable combo box or one with no current
    // icon; this style draws only the icon of an editable combo box.
    if (!combo->editable || combo->currentIcon.isNull())
        base->drawControl(QStyle::CE_ComboBoxLabel, option, painter, widget);
    else
        drawComboBoxIcon(style, combo, painter, widget);
    painter->restore();
}

} // namespace

void zqStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    // Nothing can be drawn without an option or a painter, and the base style would dereference
    // them.
    if (!option || !painter)
        return;
    // Progress elements outside a table cell go to the base style here, before the empty-rect
    // check, so the base style also receives empty rects.
    if (!isOwnElement(element) || (isProgressElement(element) && !isTableCellProgressBar(widget))) {
        baseStyle()->drawControl(element, option, painter, widget);
        return;
    }
    if (option->rect.isEmpty())
        return;
    // The colours are derived for every own element, including those that use none of them.
    const ControlColours colours = controlColours(option, widget);

    switch (element) {
    case CE_PushButtonLabel:
        // Push button labels are drawn by QCommonStyle directly, not by the base style.
        QCommonStyle::drawControl(element, option, painter, widget);
        break;
    case CE_CheckBox:
    case CE_RadioButton:
        drawCheckOrRadio(this, element, option, painter, widget);
        break;
    case CE_CheckBoxLabel:
    case CE_RadioButtonLabel:
        drawButtonLabel(this, element, option, painter, widget, searchColor);
        break;
    case CE_TabBarTabShape:
        drawTabShape(option, painter, widget, colours.hoverLine);
        break;
    case CE_MenuItem:
        drawMenuItem(option, painter, widget, colours.corner);
        break;
    case CE_ProgressBarGroove:
    case CE_ProgressBarContents:
    case CE_ProgressBarLabel:
        drawTableCellProgressBar(element, option, painter);
        break;
    case CE_HeaderSection:
        drawHeaderSection(option, painter, colours.separator);
        break;
    case CE_SizeGrip:
        drawSizeGrip(option, painter, colours.buttonShade);
        break;
    case CE_Splitter:
        drawSplitter(option, painter);
        break;
    case CE_DockWidgetTitle:
        drawDockWidgetTitle(this, option, painter, widget, colours.separator);
        break;
    case CE_ComboBoxLabel:
        drawComboBoxLabel(baseStyle(), this, option, painter, widget);
        break;
    case CE_ShapedFrame:
        // The base style draws the frame first, so the search fill covers the whole frame rect.
        // The fill is added only when the option really is a frame option.
        baseStyle()->drawControl(element, option, painter, widget);
        if (qstyleoption_cast<const QStyleOptionFrame *>(option) && carriesSearchMarker(widget))
            painter->fillRect(option->rect, searchColor);
        break;
    default:
        break;
    }
}
