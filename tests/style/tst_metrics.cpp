/*
 * Checks zqStyle against its base style with Qt Test. A single zqStyle is created in initTestCase,
 * shared by every slot and deleted in cleanupTestCase, and init empties the pixmap cache before
 * each slot. Data-driven slots pair a _data function that adds columns and rows with a body that
 * fetches them and compares pixel metrics, style hints, contents sizes, sub-control rectangles and
 * standard icons to fixed values. Sweep slots walk whole enum ranges and expect everything zqStyle
 * does not set itself to equal the baseStyle() answer. main sets 96 DPI before building the
 * QApplication, since the geometry checks depend on it.
 */
#include "style/zqStyle.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStyleOption>
#include <QtTest>

namespace {

// Metrics whose values zqStyle sets itself. otherMetricsAreTheBaseStyles skips exactly these, so a
// metric given its own value in the style must be added here and to ownMetric_data, or the sweep
// reports a mismatch against the base style.
const QList<QStyle::PixelMetric> ownMetrics = {
    QStyle::PM_ButtonMargin,
    QStyle::PM_DefaultFrameWidth,
    QStyle::PM_ScrollBarExtent,
    QStyle::PM_DockWidgetSeparatorExtent,
    QStyle::PM_DockWidgetHandleExtent,
    QStyle::PM_DockWidgetTitleMargin,
    QStyle::PM_DockWidgetFrameWidth,
    QStyle::PM_TabBarTabShiftHorizontal,
    QStyle::PM_TabBarTabOverlap,
    QStyle::PM_SplitterWidth,
    QStyle::PM_DockWidgetTitleBarButtonMargin,
    QStyle::PM_TabBarTabShiftVertical,
    QStyle::PM_TabBarTabVSpace,
    QStyle::PM_TabBarBaseHeight,
    QStyle::PM_TabBarBaseOverlap,
    QStyle::PM_TitleBarHeight,
};

// Builds a 100 by 20 spin box option; every expected rectangle in spinBoxRects_data is measured
// against this size.
QStyleOptionSpinBox spinBoxOption(Qt::LayoutDirection direction,
                                  QAbstractSpinBox::ButtonSymbols symbols)
{
    QStyleOptionSpinBox option;
    option.rect = QRect(0, 0, 100, 20);
    option.direction = direction;
    option.buttonSymbols = symbols;
    return option;
}

// Builds a 200 by 100 group box titled "Title" with frame and label sub-controls, adding the check
// box sub-control only when checkable; groupBoxTitle derives its right-to-left positions from the
// 200 width.
QStyleOptionGroupBox groupBoxOption(Qt::LayoutDirection direction, bool checkable)
{
    QStyleOptionGroupBox option;
    option.rect = QRect(0, 0, 200, 100);
    option.direction = direction;
    option.text = QStringLiteral("Title");
    option.textAlignment = Qt::AlignLeft;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (checkable)
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    return option;
}

// Renders the icon at 13 by 11, the one size titleBarIcons expects it to offer, and reads one
// pixel as an RGB value.
QRgb iconPixel(const QIcon &icon, int x, int y)
{
    return icon.pixmap(13, 11).toImage().pixel(x, y);
}

} // namespace

class tst_metrics : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every slot, so no slot may leave the style
    // changed for the next.
    zqStyle *style = nullptr;

private slots:
    void initTestCase() { style = new zqStyle; }
    void cleanupTestCase() { delete style; }
    // Clearing the cache before each slot means no slot can read a pixmap cached by an earlier
    // one.
    void init() { QPixmapCache::clear(); }

    void ownMetric_data()
    {
        QTest::addColumn<QStyle::PixelMetric>("metric");
        QTest::addColumn<int>("value");
        QTest::newRow("button margin") << QStyle::PM_ButtonMargin << 14;
        QTest::newRow("default frame width") << QStyle::PM_DefaultFrameWidth << 1;
        QTest::newRow("scroll bar extent") << QStyle::PM_ScrollBarExtent << 13;
        QTest::newRow("dock separator") << QStyle::PM_DockWidgetSeparatorExtent << 5;
        QTest::newRow("dock handle") << QStyle::PM_DockWidgetHandleExtent << 4;
        QTest::newRow("dock title margin") << QStyle::PM_DockWidgetTitleMargin << 4;
        QTest::newRow("dock frame width") << QStyle::PM_DockWidgetFrameWidth << 0;
        QTest::newRow("tab shift horizontal") << QStyle::PM_TabBarTabShiftHorizontal << 0;
        QTest::newRow("tab overlap") << QStyle::PM_TabBarTabOverlap << 3;
        QTest::newRow("splitter width") << QStyle::PM_SplitterWidth << 3;
        QTest::newRow("dock title button margin") << QStyle::PM_DockWidgetTitleBarButtonMargin << 3;
        QTest::newRow("tab shift vertical") << QStyle::PM_TabBarTabShiftVertical << 2;
        QTest::newRow("tab bar base height") << QStyle::PM_TabBarBaseHeight << 1;
        QTest::newRow("tab bar base overlap") << QStyle::PM_TabBarBaseOverlap << 1;
        QTest::newRow("title bar height") << QStyle::PM_TitleBarHeight << 24;
    }

    // Each metric must give the same value with no option and with a default QStyleOption, so the
    // style's answer must not depend on whether an option is passed.
    void ownMetric()
    {
        QFETCH(QStyle::PixelMetric, metric);
        QFETCH(int, value);
        QCOMPARE(style->pixelMetric(metric), value);
        QStyleOption option;
        QCOMPARE(style->pixelMetric(metric, &option), value);
    }

    // PM_TabBarTabVSpace depends on the tab shape: the rounded shapes give 8, triangular east and
    // west give 3, and triangular north and south give 2.
    void tabVerticalSpace_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("value");
        QTest::newRow("rounded north") << int(QTabBar::RoundedNorth) << 8;
        QTest::newRow("rounded west") << int(QTabBar::RoundedWest) << 8;
        QTest::newRow("triangular east") << int(QTabBar::TriangularEast) << 3;
        QTest::newRow("triangular west") << int(QTabBar::TriangularWest) << 3;
        QTest::newRow("triangular south") << int(QTabBar::TriangularSouth) << 2;
        QTest::newRow("triangular north") << int(QTabBar::TriangularNorth) << 2;
    }

    void tabVerticalSpace()
    {
        QFETCH(int, shape);
        QFETCH(int, value);
        QStyleOptionTab tab;
        // The shape column is stored as an int and cast back to QTabBar::Shape here.
        tab.shape = QTabBar::Shape(shape);
        QCOMPARE(style->pixelMetric(QStyle::PM_TabBarTabVSpace, &tab), value);
    }

    // Without a QStyleOptionTab, whether the option is null or a plain QStyleOption, the value
    // falls back to 2, the same as the triangular north and south shapes.
    void tabVerticalSpaceWithoutTab()
    {
        QCOMPARE(style->pixelMetric(QStyle::PM_TabBarTabVSpace), 2);
        QStyleOption plain;
        QCOMPARE(style->pixelMetric(QStyle::PM_TabBarTabVSpace, &plain), 2);
    }

    void otherMetricsAreTheBaseStyles()
    {
        QStyleOption option;
        // Walks every metric from 0 through PM_TitleBarButtonSize, passing the same default option
        // to both styles.
        for (int i = 0; i <= int(QStyle::PM_TitleBarButtonSize); ++i) {
            const auto metric = QStyle::PixelMetric(i);
            if (ownMetrics.contains(metric))
                continue;
            QCOMPARE(style->pixelMetric(metric, &option),
                     style->baseStyle()->pixelMetric(metric, &option));
        }
    }

    void dockButtonsHaveNoFrame()
    {
        // This check proves the base style turns the hint on, so the 0 expected from zqStyle below
        // is its own answer and not an inherited one.
        QVERIFY(style->baseStyle()->styleHint(QStyle::SH_DockWidget_ButtonsHaveFrame) != 0);
        QCOMPARE(style->styleHint(QStyle::SH_DockWidget_ButtonsHaveFrame), 0);
        QStyleOption option;
        QWidget widget;
        QStyleHintReturnMask mask;
        // The mask region is preset so the final comparison can show that answering this hint
        // leaves the return data untouched.
        mask.region = QRegion(1, 2, 3, 4);
        QCOMPARE(style->styleHint(QStyle::SH_DockWidget_ButtonsHaveFrame, &option, &widget, &mask),
                 0);
        QCOMPARE(mask.region, QRegion(1, 2, 3, 4));
    }

    void otherHintsAreTheBaseStyles()
    {
        QStyleOption option;
        for (int i = 0; i <= int(QStyle::SH_SpinBox_StepModifier); ++i) {
            const auto hint = QStyle::StyleHint(i);
            // SH_DockWidget_ButtonsHaveFrame is the only hint skipped, since
            // dockButtonsHaveNoFrame covers it.
            if (hint == QStyle::SH_DockWidget_ButtonsHaveFrame)
                continue;
            QCOMPARE(style->styleHint(hint, &option), style->baseStyle()->styleHint(hint, &option));
        }
    }

    // The width grows by 22 in every row, so 40 becomes 62 and 0 becomes 22, while the height is
    // 24 for contents 10 high and 17 for contents with no height.
    void pushButtonSize_data()
    {
        QTest::addColumn<QSize>("contents");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("text line") << QSize(40, 10) << QSize(62, 24);
        QTest::newRow("no height") << QSize(40, 0) << QSize(62, 17);
        QTest::newRow("nothing") << QSize(0, 0) << QSize(22, 17);
    }

    void pushButtonSize()
    {
        QFETCH(QSize, contents);
        QFETCH(QSize, expected);
        QStyleOptionButton button;
        QCOMPARE(style->sizeFromContents(QStyle::CT_PushButton, &button, contents), expected);
    }

    void autoDefaultButtonGrowsByTheIndicator()
    {
        QStyleOptionButton button;
        button.features = QStyleOptionButton::AutoDefaultButton;
        // The indicator is read from the base style and added once on each side, so the 62 by 24
        // text-line size grows by twice the indicator in both directions.
        const int indicator = style->baseStyle()->pixelMetric(QStyle::PM_ButtonDefaultIndicator);
        QCOMPARE(style->sizeFromContents(QStyle::CT_PushButton, &button, QSize(40, 10)),
                 QSize(62 + 2 * indicator, 24 + 2 * indicator));
    }

    void checkBoxSize()
    {
        const int indicatorWidth = style->baseStyle()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int indicatorHeight = style->baseStyle()->pixelMetric(QStyle::PM_IndicatorHeight);
        const int spacing = style->baseStyle()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        QStyleOptionButton button;
        // With no text and empty contents, the size is just the indicator.
        QCOMPARE(style->sizeFromContents(QStyle::CT_CheckBox, &button, QSize(0, 0)),
                 QSize(indicatorWidth, indicatorHeight));
        // With text, the width adds the indicator, the label spacing and 4 to the contents width,
        // while the height stays at the contents' 40.
        button.text = QStringLiteral("Accept");
        QCOMPARE(style->sizeFromContents(QStyle::CT_CheckBox, &button, QSize(30, 40)),
                 QSize(30 + indicatorWidth + spacing + 4, 40));
    }

    void lineEditGrowsByTheLineWidthOnce()
    {
        QStyleOptionFrame frame;
        frame.lineWidth = 1;
        // A line width of 1 adds exactly 1 to each dimension, turning 100 by 20 into 101 by 21,
        // rather than adding it once per side.
        QCOMPARE(style->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(100, 20)),
                 QSize(101, 21));
    }

    void wrongOptionKindKeepsTheContents_data()
    {
        QTest::addColumn<QStyle::ContentsType>("type");
        QTest::newRow("push button") << QStyle::CT_PushButton;
        QTest::newRow("check box") << QStyle::CT_CheckBox;
        QTest::newRow("line edit") << QStyle::CT_LineEdit;
    }

    // For each of the three types the style sizes itself, a plain QStyleOption or a null option
    // returns the contents size unchanged.
    void wrongOptionKindKeepsTheContents()
    {
        QFETCH(QStyle::ContentsType, type);
        QStyleOption plain;
        QCOMPARE(style->sizeFromContents(type, &plain, QSize(7, 9)), QSize(7, 9));
        QCOMPARE(style->sizeFromContents(type, nullptr, QSize(7, 9)), QSize(7, 9));
    }

    void spinBoxRects_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("symbols");
        QTest::addColumn<QStyle::SubControl>("subControl");
        QTest::addColumn<QRect>("expected");
        // Button symbols are carried as ints and cast back to QAbstractSpinBox::ButtonSymbols in
        // spinBoxRects.
        const int arrows = QAbstractSpinBox::UpDownArrows;
        const int none = QAbstractSpinBox::NoButtons;
        // In the 100 by 20 box, the up button covers x 83 to 99 and y 0 to 10, and the down button
        // covers y 10 to 19, so the two buttons share row 10.
        QTest::newRow("up button")
                << Qt::LeftToRight << arrows << QStyle::SC_SpinBoxUp << QRect(83, 0, 17, 11);
        QTest::newRow("down button")
                << Qt::LeftToRight << arrows << QStyle::SC_SpinBoxDown << QRect(83, 10, 17, 10);
        // The edit field is inset by 2 on the top, the bottom and the outer side. With no buttons
        // it spans 100 minus 4, which is 96 wide, and both button rectangles are empty.
        QTest::newRow("edit field")
                << Qt::LeftToRight << arrows << QStyle::SC_SpinBoxEditField << QRect(2, 2, 80, 16);
        QTest::newRow("no buttons: up")
                << Qt::LeftToRight << none << QStyle::SC_SpinBoxUp << QRect();
        QTest::newRow("no buttons: down")
                << Qt::LeftToRight << none << QStyle::SC_SpinBoxDown << QRect();
        QTest::newRow("no buttons: edit field")
                << Qt::LeftToRight << none << QStyle::SC_SpinBoxEditField << QRect(2, 2, 96, 16);
        // Right to left mirrors the layout: the up button moves to x 0 and the edit field starts
        // at 18, so its 80 width ends 2 pixels short of the right edge.
        QTest::newRow("right to left: up button")
                << Qt::RightToLeft << arrows << QStyle::SC_SpinBoxUp << QRect(0, 0, 17, 11);
        QTest::newRow("right to left: edit field")
                << Qt::RightToLeft << arrows << QStyle::SC_SpinBoxEditField << QRect(18, 2, 80, 16);
    }

    void spinBoxRects()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, symbols);
        QFETCH(QStyle::SubControl, subControl);
        QFETCH(QRect, expected);
        const QStyleOptionSpinBox option =
                spinBoxOption(direction, QAbstractSpinBox::ButtonSymbols(symbols));
        QCOMPARE(style->subControlRect(QStyle::CC_SpinBox, &option, subControl), expected);
    }

    void comboBoxEditField_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("state");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QRect>("expected");
        const int plain = int(QStyle::State_Enabled);
        // In the 120-wide box, the non-editable field starts at x 2 and is 99 wide, and sunken or
        // on shifts it 1 right and 1 down. An editable box gets 0, 0, 101, 24 with no shift even
        // when sunken, and right to left mirrors x to 120 minus 2 minus 99, which is 19.
        QTest::newRow("not editable") << false << plain << Qt::LeftToRight << QRect(2, 0, 99, 24);
        QTest::newRow("sunken") << false << int(plain | QStyle::State_Sunken) << Qt::LeftToRight
                                << QRect(3, 1, 99, 24);
        QTest::newRow("on") << false << int(plain | QStyle::State_On) << Qt::LeftToRight
                            << QRect(3, 1, 99, 24);
        QTest::newRow("editable") << true << int(plain | QStyle::State_Sunken) << Qt::LeftToRight
                                  << QRect(0, 0, 101, 24);
        QTest::newRow("right to left") << false << plain << Qt::RightToLeft << QRect(19, 0, 99, 24);
    }

    void comboBoxEditField()
    {
        QFETCH(bool, editable);
        QFETCH(int, state);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QRect, expected);
        QStyleOptionComboBox option;
        option.rect = QRect(0, 0, 120, 24);
        option.editable = editable;
        option.state = QStyle::State(state);
        option.direction = direction;
        QCOMPARE(style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField),
                 expected);
    }

    void comboBoxArrowIsEighteenWide()
    {
        QStyleOptionComboBox option;
        option.rect = QRect(0, 0, 120, 24);
        // Without a frame the common layout puts the arrow area at the right edge, 16 wide.
        option.frame = false;
        const QRect arrow =
                style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow);
        // The arrow reaches 3 pixels past the box on each side: from y -3 to 26 on a box 24 high,
        // and out to x 122 on a box 120 wide.
        QCOMPARE(arrow, QRect(105, -3, 18, 30));
        option.direction = Qt::RightToLeft;
        const QRect mirrored =
                style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow);
        // The right-to-left arrow must be the left-to-right one mirrored within option.rect.
        QCOMPARE(mirrored, QStyle::visualRect(Qt::RightToLeft, option.rect, arrow));
    }

    void scrollBarButtonsUseTheOwnExtent()
    {
        QStyleOptionSlider option;
        option.rect = QRect(0, 0, 100, 13);
        option.orientation = Qt::Horizontal;
        option.maximum = 10;
        // On a horizontal bar 100 long and 13 high, each line button is 13 square, the style's own
        // PM_ScrollBarExtent, so the add button starts at 100 minus 13, which is x 87.
        QCOMPARE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine),
                 QRect(0, 0, 13, 13));
        QCOMPARE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine),
                 QRect(87, 0, 13, 13));
    }

    void groupBoxTitle_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("label only") << Qt::LeftToRight << false;
        QTest::newRow("check box") << Qt::LeftToRight << true;
        QTest::newRow("right to left check box") << Qt::RightToLeft << true;
    }

    void groupBoxTitle()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, checkable);
        const QStyleOptionGroupBox option = groupBoxOption(direction, checkable);
        // Text sizes come from the option's own font metrics, and the width is measured on the
        // title with a trailing space.
        const int textHeight = option.fontMetrics.height();
        const int textWidth =
                option.fontMetrics.size(Qt::TextShowMnemonic, QStringLiteral("Title ")).width();
        const int indicatorWidth = style->pixelMetric(QStyle::PM_IndicatorWidth);
        const int indicatorHeight = style->pixelMetric(QStyle::PM_IndicatorHeight);
        // The check box part is the indicator width plus the label spacing, less 1; a label-only
        // title has no check box part.
        const int checkBoxPart =
                checkable ? indicatorWidth + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) - 1
                          : 0;
        const bool leftToRight = direction == Qt::LeftToRight;
        // Left to right, the title block starts at x 2; right to left, it is placed so that it
        // ends at 198, 2 pixels from the right edge of the 200-wide box.
        const int totalLeft = leftToRight ? 2 : 198 - textWidth - checkBoxPart;

        const QRect label =
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel);
        if (!checkable) {
            QCOMPARE(label, QRect(2, 0, textWidth, textHeight));
            return;
        }
        // Left to right, the label x is 2 plus the check box part minus 2, which is just the check
        // box part; right to left, the label starts the block.
        QCOMPARE(label, QRect(leftToRight ? totalLeft + checkBoxPart - 2 : totalLeft, 0, textWidth,
                              textHeight));
        const QRect checkBox =
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox);
        // Right to left, the check box x works out to 197 minus the indicator width. In both
        // directions the box is centred vertically on the text, rounding down.
        const int checkBoxLeft =
                leftToRight ? totalLeft : totalLeft + textWidth + checkBoxPart - 1 - indicatorWidth;
        QCOMPARE(checkBox, QRect(checkBoxLeft, (textHeight - indicatorHeight) / 2, indicatorWidth,
                                 indicatorHeight));
    }

    void groupBoxFrameIsTheBaseStyles()
    {
        const QStyleOptionGroupBox option = groupBoxOption(Qt::LeftToRight, true);
        // The frame rectangle must equal the base style's for the same option, even with the check
        // box sub-control present.
        QCOMPARE(style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame),
                 style->baseStyle()->subControlRect(QStyle::CC_GroupBox, &option,
                                                    QStyle::SC_GroupBoxFrame));
    }

    void titleBarIcons_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("standardPixmap");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRgb>("colour");
        // Pixel colours are read from the 13 by 11 rendering, and each row's name says which part
        // of the icon the sampled point falls on.
        QTest::newRow("close: background")
                << QStyle::SP_TitleBarCloseButton << QPoint(0, 0) << qRgb(0x88, 0x88, 0x88);
        QTest::newRow("close: cross")
                << QStyle::SP_TitleBarCloseButton << QPoint(2, 1) << qRgb(0x22, 0x22, 0x22);
        QTest::newRow("dock close: cross")
                << QStyle::SP_DockWidgetCloseButton << QPoint(6, 5) << qRgb(0x22, 0x22, 0x22);
        QTest::newRow("restore: back window")
                << QStyle::SP_TitleBarNormalButton << QPoint(5, 1) << qRgb(0x44, 0x44, 0x44);
        QTest::newRow("restore: front window")
                << QStyle::SP_TitleBarNormalButton << QPoint(3, 7) << qRgb(0xBB, 0xBB, 0xBB);
        QTest::newRow("file dialog start shows restore")
                << QStyle::SP_FileDialogStart << QPoint(1, 4) << qRgb(0x22, 0x22, 0x22);
    }

    void titleBarIcons()
    {
        QFETCH(QStyle::StandardPixmap, standardPixmap);
        QFETCH(QPoint, point);
        QFETCH(QRgb, colour);
        const QIcon icon = static_cast<QStyle *>(style)->standardIcon(standardPixmap);
        // Each of these icons must offer exactly one size, 13 by 11.
        QCOMPARE(icon.availableSizes(), QList<QSize>{ QSize(13, 11) });
        QCOMPARE(iconPixel(icon, point.x(), point.y()), colour);
    }

    void otherIconsHoldTheBasePixmap()
    {
        // SP_TitleBarMinButton is expected to come from the base style, so its icon must have the
        // base pixmap's single size and match it pixel for pixel.
        const QIcon icon = static_cast<QStyle *>(style)->standardIcon(QStyle::SP_TitleBarMinButton);
        const QPixmap base = style->baseStyle()->standardPixmap(QStyle::SP_TitleBarMinButton);
        QVERIFY(!base.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{ base.size() });
        QCOMPARE(icon.pixmap(base.size()).toImage(), base.toImage());
    }

    // Calls every query over its full enum range with a real widget and a default option, and
    // again with no option. Apart from the null-option sub-control check, the only thing tested is
    // that the calls finish without crashing.
    void sweepDoesNotCrash()
    {
        QWidget widget;
        QStyleOption option;
        option.initFrom(&widget);
        for (int i = 0; i <= int(QStyle::PM_TitleBarButtonSize); ++i) {
            style->pixelMetric(QStyle::PixelMetric(i));
            style->pixelMetric(QStyle::PixelMetric(i), &option, &widget);
        }
        for (int i = 0; i <= int(QStyle::SH_SpinBox_StepModifier); ++i) {
            style->styleHint(QStyle::StyleHint(i));
            style->styleHint(QStyle::StyleHint(i), &option, &widget);
        }
        for (int i = 0; i <= int(QStyle::SP_RestoreDefaultsButton); ++i) {
            static_cast<QStyle *>(style)->standardIcon(QStyle::StandardPixmap(i));
            static_cast<QStyle *>(style)->standardIcon(QStyle::StandardPixmap(i), &option, &widget);
        }
        for (int i = 0; i <= int(QStyle::SE_PushButtonBevel); ++i)
            style->subElementRect(QStyle::SubElement(i), &option, &widget);
        for (int i = 0; i <= int(QStyle::CT_ItemViewItem); ++i) {
            style->sizeFromContents(QStyle::ContentsType(i), &option, QSize(10, 10), &widget);
            style->sizeFromContents(QStyle::ContentsType(i), nullptr, QSize(10, 10));
        }
        QStyleOptionComplex complex;
        complex.initFrom(&widget);
        for (int control = 0; control <= int(QStyle::CC_MdiControls); ++control) {
            // Tries each of the 16 single-bit sub-controls from 0x1 to 0x8000 on every complex
            // control; with a null option, each must give an empty rectangle.
            for (uint bit = 1; bit <= 0x8000; bit <<= 1) {
                const auto subControl = QStyle::SubControl(bit);
                style->subControlRect(QStyle::ComplexControl(control), &complex, subControl);
                QCOMPARE(
                        style->subControlRect(QStyle::ComplexControl(control), nullptr, subControl),
                        QRect());
            }
        }
    }
};

int main(int argc, char *argv[])
{
    // Offscreen and virtual displays report 100 dots per inch; the combo-box rectangles are
    // checked at 96.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    // The QApplication is constructed only after the attribute above is set, because application
    // attributes must be set before it exists.
    QApplication application(argc, argv);
    tst_metrics test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_metrics.moc"
