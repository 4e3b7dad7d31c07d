/*
 * Supplies the style's sizes: fixed pixel metrics, content sizes for push buttons, check boxes and
 * line edits, and sub-control rectangles for spin boxes, combo boxes and group boxes. zqStyle's
 * overrides handle a few cases and pass the rest to QProxyStyle, or to QCommonStyle, which skips
 * the base style. The anonymous-namespace helpers compute the geometry. The combo box helper
 * scales its pixel counts from 96 DPI to the DPI of the option's font, or of the primary screen
 * when there is no option.
 */
#include "zqStyle.h"

#include <QApplication>
#include <QScreen>
#include <QStyleOption>
#include <QtMath>

namespace {

// 96 DPI is the unit: at 120 DPI a value of 19 becomes 23.75, which callers truncate to 23.
qreal scaleForDpi(qreal value, qreal dpi)
{
    return value * dpi / 96.0;
}

qreal defaultScreenDpi()
{
    // With Qt::AA_Use96Dpi set, every scaled value stays as given.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Without any screen the fallback is 100, not 96.
    if (screens.isEmpty() || !screens.first())
        return 100;
    // Rounds half up, so 95.5 logical DPI becomes 96.
    return qFloor(QGuiApplication::primaryScreen()->logicalDotsPerInchX() + 0.5);
}

qreal dpiForOption(const QStyleOption *option)
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    // The option's font metrics give the DPI that the widget's text is laid out at.
    if (option)
        return option->fontMetrics.fontDpi();
    return defaultScreenDpi();
}

qreal scaleForOption(qreal value, const QStyleOption *option)
{
    return scaleForDpi(value, dpiForOption(option));
}

int tabBarTabVSpace(const QStyleOption *option)
{
    // Any option that is not a tab option gets 2.
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab)
        return 2;
    // Rounded tabs get 8, triangular west and east tabs get 3, and all other shapes get 2.
    switch (tab->shape) {
    case QTabBar::RoundedNorth:
    case QTabBar::RoundedSouth:
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
        return 8;
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
        return 3;
    default:
        return 2;
    }
}

QRect spinBoxRect(const QStyleOptionSpinBox *spinBox, QStyle::SubControl subControl,
                  const QRect &common)
{
    const QRect &whole = spinBox->rect;
    // The buttons share a column running from 16 pixels left of the right edge to the right edge.
    // With height 21, half is 10, so the up button spans rows top..top+10 and the down button
    // spans top+10..bottom.
    const int half = whole.height() / 2;
    const bool noButtons = spinBox->buttonSymbols == QAbstractSpinBox::NoButtons;
    const int buttonsLeft = whole.right() - 16;
    QRect rect;
    switch (subControl) {
    case QStyle::SC_SpinBoxUp:
        // With NoButtons the buttons get no area and the edit field keeps the full width.
        if (noButtons)
            return QRect();
        rect = QRect(QPoint(buttonsLeft, whole.top()), QPoint(whole.right(), whole.top() + half));
        break;
    case QStyle::SC_SpinBoxDown:
        if (noButtons)
            return QRect();
        rect = QRect(QPoint(buttonsLeft, whole.top() + half), whole.bottomRight());
        break;
    case QStyle::SC_SpinBoxEditField:
        rect = whole;
        if (!noButtons)
            rect.setRight(buttonsLeft);
        // The field is inset 2 pixels on every side.
        rect.adjust(2, 2, -2, -2);
        break;
    default:
        // Other sub-controls keep QCommonStyle's rectangle.
        return common;
    }
    // Rectangles are computed for left to right and mirrored inside the whole rect for a
    // right-to-left spin box.
    return QStyle::visualRect(spinBox->direction, whole, rect);
}

QRect comboBoxRect(const QStyleOptionComplex *option, QStyle::SubControl subControl,
                   const QRect &common)
{
    const QRect &whole = option->rect;
    if (subControl == QStyle::SC_ComboBoxEditField) {
        // The field leaves room for the arrow: 19 pixels at 96 DPI, scaled and truncated at other
        // DPIs.
        QRect rect(whole.left(), whole.top(), whole.width() - int(scaleForOption(19, option)),
                   whole.height());
        const auto *comboBox = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        // A non-editable combo box indents its text 2 pixels, and shifts it one pixel right and
        // down while pressed or on.
        if (comboBox && !comboBox->editable) {
            rect.setLeft(rect.left() + 2);
            if (comboBox->state & (QStyle::State_Sunken | QStyle::State_On))
                rect.translate(1, 1);
        }
        return QStyle::visualRect(option->direction, whole, rect);
    }
    if (subControl == QStyle::SC_ComboBoxArrow) {
        const QRect arrowArea = QStyle::visualRect(option->direction, whole, common);
        const int arrowWidth = int(scaleForDpi(18, dpiForOption(option)));
        // The arrow is 18 pixels wide at 96 DPI, ends 3 pixels past the arrow area's right edge
        // and extends 3 pixels above and below it. An area spanning x 80..99 gives x 85..102.
        const QRect rect(arrowArea.right() - arrowWidth + 4, arrowArea.top() - 3, arrowWidth,
                         arrowArea.height() + 6);
        return QStyle::visualRect(option->direction, whole, rect);
    }
    return common;
}

} // namespace

int zqStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                         const QWidget *widget) const
{
    switch (metric) {
    case PM_ButtonMargin:
        return 14;
    case PM_DefaultFrameWidth:
        return 1;
    case PM_ScrollBarExtent:
        return 13;
    case PM_DockWidgetSeparatorExtent:
        return 5;
    case PM_DockWidgetHandleExtent:
    case PM_DockWidgetTitleMargin:
        return 4;
    case PM_DockWidgetFrameWidth:
    case PM_TabBarTabShiftHorizontal:
        return 0;
    case PM_TabBarTabOverlap:
    case PM_SplitterWidth:
    case PM_DockWidgetTitleBarButtonMargin:
        return 3;
    case PM_TabBarTabShiftVertical:
        return 2;
    case PM_TabBarTabVSpace:
        return tabBarTabVSpace(option);
    case PM_TabBarBaseHeight:
    case PM_TabBarBaseOverlap:
        // Tab bar base height and overlap follow the frame width as the outermost proxy reports
        // it, which is 1 unless a style above overrides it.
        return proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    case PM_TitleBarHeight:
        return 24;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int zqStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                       QStyleHintReturn *returnData) const
{
    // Dock widget title buttons are drawn without a frame; every other hint comes from the base
    // style.
    if (hint == SH_DockWidget_ButtonsHaveFrame)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize zqStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                const QWidget *widget) const
{
    switch (type) {
    case CT_PushButton:
        // An option of the wrong type leaves the size as given.
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            return pushButtonSize(button, size, widget);
        return size;
    case CT_CheckBox:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            return checkBoxSize(button, size, widget);
        return size;
    case CT_LineEdit:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option))
            return size + QSize(frame->lineWidth, frame->lineWidth);
        return size;
    default:
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
}

QSize zqStyle::pushButtonSize(const QStyleOptionButton *button, const QSize &size,
                              const QWidget *widget) const
{
    // The style's own values, not whatever a proxy above it would answer.
    const int margin = zqStyle::pixelMetric(PM_ButtonMargin, button, widget);
    // With 40 by 16 contents, the size becomes 40 + 14 + 2 + 6 = 62 wide and 16 + 14 = 30 high.
    const int frame = zqStyle::pixelMetric(PM_DefaultFrameWidth, button, widget);
    QSize result(size.width() + margin + 2 * frame + 6, size.height() + margin);
    if (button->features & QStyleOptionButton::AutoDefaultButton) {
        // The default-button indicator comes from the base style and is added twice in each
        // dimension; after that, the height is raised to at least 17.
        const int indicator = baseStyle()->pixelMetric(PM_ButtonDefaultIndicator, button, widget);
        result += QSize(2 * indicator, 2 * indicator);
    }
    result.setHeight(qMax(result.height(), 17));
    return result;
}

QSize zqStyle::checkBoxSize(const QStyleOptionButton *button, const QSize &size,
                            const QWidget *widget) const
{
    const int indicatorWidth = proxy()->pixelMetric(PM_IndicatorWidth, button, widget);
    const int indicatorHeight = proxy()->pixelMetric(PM_IndicatorHeight, button, widget);
    const bool hasLabel = !button->icon.isNull() || !button->text.isEmpty();
    // Label spacing plus 4 pixels is added only when there is text or an icon, so a bare indicator
    // adds just its own width.
    const int labelSpace =
            hasLabel ? proxy()->pixelMetric(PM_CheckBoxLabelSpacing, button, widget) + 4 : 0;
    return QSize(size.width() + indicatorWidth + labelSpace, qMax(size.height(), indicatorHeight));
}

QRect zqStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                              SubControl subControl, const QWidget *widget) const
{
    // A null option gives an empty rectangle before any base style is asked.
    if (!option)
        return QRect();
    switch (control) {
    case CC_SpinBox: {
        // QCommonStyle's rectangle, which skips the base style, is kept for sub-controls and
        // options that spinBoxRect does not handle.
        const QRect common = QCommonStyle::subControlRect(control, option, subControl, widget);
        if (const auto *spinBox = qstyleoption_cast<const QStyleOptionSpinBox *>(option))
            return spinBoxRect(spinBox, subControl, common);
        return common;
    }
    case CC_ComboBox:
        return comboBoxRect(option, subControl,
                            QCommonStyle::subControlRect(control, option, subControl, widget));
    case CC_ScrollBar:
        return QCommonStyle::subControlRect(control, option, subControl, widget);
    case CC_GroupBox: {
        const auto *groupBox = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        // Contents and frame follow the base style, check box and label come from
        // groupBoxTitleRect, and anything else, or a non-group-box option, comes from
        // QCommonStyle.
        if (groupBox && (subControl == SC_GroupBoxContents || subControl == SC_GroupBoxFrame))
            return QProxyStyle::subControlRect(control, option, subControl, widget);
        if (groupBox && (subControl == SC_GroupBoxCheckBox || subControl == SC_GroupBoxLabel))
            return groupBoxTitleRect(groupBox, subControl, widget);
        return QCommonStyle::subControlRect(control, option, subControl, widget);
    }
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

QRect zqStyle::groupBoxTitleRect(const QStyleOptionGroupBox *groupBox, SubControl subControl,
                                 const QWidget *widget) const
{
    const int textHeight = groupBox->fontMetrics.height();
    // The label width includes one trailing space, and mnemonic ampersands are measured as they
    // are shown.
    const int textWidth =
            groupBox->fontMetrics.size(Qt::TextShowMnemonic, groupBox->text + QLatin1Char(' '))
                    .width();
    // The title band is the text line at the box's top, inset 2 pixels on each side. The check box
    // and the text are aligned in it as one block, following textAlignment.
    const QRect band(groupBox->rect.left() + 2, groupBox->rect.top(), groupBox->rect.width() - 4,
                     textHeight);

    const int indicatorWidth = proxy()->pixelMetric(PM_IndicatorWidth, groupBox, widget);
    // With indicator width 13 and label spacing 6, the check box part is 13 + 5 = 18.
    const int space = proxy()->pixelMetric(PM_CheckBoxLabelSpacing, groupBox, widget) - 1;
    const bool hasCheckBox = groupBox->subControls & SC_GroupBoxCheckBox;
    const int checkBoxPart = hasCheckBox ? indicatorWidth + space : 0;
    const QRect total = alignedRect(groupBox->direction, groupBox->textAlignment,
                                    QSize(textWidth + checkBoxPart, textHeight), band);
    // Without a check box, both the label and the check box sub-controls get the whole aligned
    // block.
    if (!hasCheckBox)
        return total;

    const bool leftToRight = groupBox->direction != Qt::RightToLeft;
    if (subControl == SC_GroupBoxCheckBox) {
        const int indicatorHeight = proxy()->pixelMetric(PM_IndicatorHeight, groupBox, widget);
        // The check box sits at the block's start for left to right and at its end for right to
        // left, and is centred vertically on the text line.
        const int left = leftToRight ? total.left() : total.right() - indicatorWidth;
        return QRect(left, total.top() + (textHeight - indicatorHeight) / 2, indicatorWidth,
                     indicatorHeight);
    }
    // Left to right, the label starts checkBoxPart - 2 pixels into the block, which is 16 with the
    // numbers above; right to left, it starts at the block's left edge.
    const int left = leftToRight ? total.left() + checkBoxPart - 2 : total.left();
    return QRect(left, total.top(), textWidth, textHeight);
}
