/*
 * Tests how zqStyle paints complex controls: scroll bars, spin boxes, combo boxes and group boxes.
 * Each test paints into an image from emptyImage and then reads pixels or compares whole images.
 * In the data-driven pixels test, drawScene builds an option from the factory helpers and
 * drawAndLocate paints it. drawAndLocate then asks subControlRect for an anchor rectangle, and a
 * spot on that rectangle plus an offset is sampled. Other tests cover the combo box's QPixmapCache
 * entry, options that must draw nothing, drawing that stays inside its rectangle, and a crash
 * sweep. init clears the cache before every test and data row.
 */
#include "style/drawingHelpers.h"
#include "style/zqStyle.h"
#include "support/styleCanvas.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

// Every drawing goes into a fresh image of this size, large enough for each option rectangle used
// here, including those shifted by 30 in staysInsideItsRectangle.
const QSize imageSize(240, 240);
// Expected colour for rows asserting that the style left a pixel of the fresh image unpainted.
const QColor transparent(0, 0, 0, 0);
// Magenta, unlike every palette colour below; putMarkerUnder stores a solid pixmap of it, so
// finding it in a drawing proves the picture came from the cache.
const QColor marker(255, 0, 255);

// A tinted button colour, so that the three tones derived from it differ from each other.
const QColor button = QColor::fromHsv(200, 60, 100);
const QColor window(68, 68, 68);
const QColor base(42, 42, 42);
const QColor buttonText(187, 187, 187);
const QColor windowText(224, 192, 64);
const QColor light(204, 204, 204);

// The tones of that button colour: saturation x 1.9, 2.6, 3.0 and value x 0.7, 0.9, 0.9.
const QColor tone1 = QColor::fromHsv(200, 114, 70);
const QColor tone2 = QColor::fromHsv(200, 156, 90);
const QColor tone3 = QColor::fromHsv(200, 180, 90);

// Gives each role a distinct colour, so a sampled pixel shows which role the style painted with;
// roles not set keep QPalette's defaults.
QPalette buildTestPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::ButtonText, buttonText);
    palette.setColor(QPalette::WindowText, windowText);
    palette.setColor(QPalette::Light, light);
    return palette;
}

// One palette shared by every option: copies keep its cache key, so two options differ in the
// combo box's cache key only where their own fields differ.
QPalette testPalette()
{
    // Function-local static, built on the first call; every later call returns a copy of this same
    // palette.
    static const QPalette palette = buildTestPalette();
    return palette;
}

// Range 0 to 100 with page step 50 on a 200 by 18 (or 18 by 200) rectangle; State_Horizontal is
// added only for the horizontal case, so vertical options carry just the given state.
QStyleOptionSlider scrollBarOption(QStyle::State state, QStyle::SubControls subControls,
                                   Qt::Orientation orientation = Qt::Horizontal)
{
    QStyleOptionSlider option;
    const bool horizontal = orientation == Qt::Horizontal;
    // Scroll-bar parts are laid out from (0, 0), as in a scroll bar widget of its own.
    option.rect = horizontal ? QRect(0, 0, 200, 18) : QRect(0, 0, 18, 200);
    option.palette = testPalette();
    option.orientation = orientation;
    option.state = state | (horizontal ? QStyle::State_Horizontal : QStyle::State_None);
    option.subControls = subControls;
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 50;
    option.singleStep = 1;
    return option;
}

// Spin box at (10, 10), 100 by 24, framed, with all sub-controls requested and both step
// directions enabled.
QStyleOptionSpinBox spinBoxOption(QAbstractSpinBox::ButtonSymbols symbols,
                                  Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QStyleOptionSpinBox option;
    option.rect = QRect(10, 10, 100, 24);
    option.palette = testPalette();
    option.state = QStyle::State_Enabled;
    option.direction = direction;
    option.buttonSymbols = symbols;
    option.subControls = QStyle::SC_All;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = true;
    return option;
}

// Combo box at (10, 10), 120 by 24, framed and not editable; the cache tests rely on this size,
// because the cached pixmap must match option.rect.size().
QStyleOptionComboBox comboBoxOption(QStyle::State state = QStyle::State_Enabled,
                                    Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QStyleOptionComboBox option;
    option.rect = QRect(10, 10, 120, 24);
    option.palette = testPalette();
    option.state = state;
    option.direction = direction;
    option.subControls = QStyle::SC_All;
    option.editable = false;
    option.frame = true;
    return option;
}

// Group box at (10, 10), 160 by 100, with the shared palette and the given state.
QStyleOptionGroupBox groupBoxOption(QStyle::State state = QStyle::State_Enabled)
{
    QStyleOptionGroupBox option;
    option.rect = QRect(10, 10, 160, 100);
    option.palette = testPalette();
    option.state = state;
    // The background does not depend on the sub-controls; leaving out the frame keeps the
    // sampled middle free of anything else.
    option.subControls = QStyle::SC_None;
    return option;
}

// Each value names one option setup that drawScene builds; values travel through the QTest data
// columns as int.
enum Scene {
    ScrollBarGrooveOnly,
    VerticalScrollBarGrooveOnly,
    EnabledScrollBar,
    DisabledScrollBar,
    ScrollBarAddLineOnly,
    GroupBoxInPlainWidget,
    GroupBoxInGroupBox,
    GroupBoxTwoDeep,
    DisabledGroupBox,
    GroupBoxWithoutWidget,
    SpinBoxWithoutButtons,
    SpinBoxUpPressed,
    SpinBoxLeftToRight,
    SpinBoxRightToLeft,
    PlainComboBox,
    RightToLeftComboBox,
    SunkenComboBox,
    EditableComboBoxWithoutArrow,
};

// How drawsNothing spoils a valid option: pass nullptr, a 0 by 0 rectangle, a width of -30, or a
// bare QStyleOptionComplex.
enum OptionFault { NullOption, EmptyRect, NegativeRect, WrongClass };

// Extreme inputs for staysInsideItsRectangle; each row pairs one with the control it applies to.
enum OddCase {
    MinimumAboveMaximum,
    WholeIntRange,
    ShorterThanButtons,
    SmallerThanButtons,
    RightToLeftButtons,
    TwoPixels,
    SmallerThanLabel
};

// Named points on an anchor rectangle; spotOf maps them and pixels then adds the row's offset.
enum Spot {
    Centre,
    TopLeft,
    TopRight,
    BottomLeft,
    LeftMiddle,
    RightMiddle,
    TopMiddle,
    BottomMiddle
};

// Uses QRect's inclusive right() and bottom(), so every spot lies inside the rectangle: for (10,
// 10, 100, 24), TopRight is (109, 10) and Centre is (59, 21). Values not listed, Centre included,
// fall to the default.
QPoint spotOf(const QRect &rect, int spot)
{
    const QPoint centre = rect.center();
    switch (spot) {
    case TopLeft:
        return rect.topLeft();
    case TopRight:
        return rect.topRight();
    case BottomLeft:
        return rect.bottomLeft();
    case LeftMiddle:
        return QPoint(rect.left(), centre.y());
    case RightMiddle:
        return QPoint(rect.right(), centre.y());
    case TopMiddle:
        return QPoint(centre.x(), rect.top());
    case BottomMiddle:
        return QPoint(centre.x(), rect.bottom());
    default:
        return centre;
    }
}

// The painted image plus the rectangle to sample from; the anchor starts as option.rect and stays
// so when the anchor is SC_None.
struct DrawnScene
{
    QImage image;
    QRect anchor;
};

} // namespace

class tst_complexControlDrawing : public QObject
{
    Q_OBJECT

private:
    // The style lives for the whole run; plainWidget owns the three group boxes through their
    // parent chain, so the raw pointers own nothing.
    std::unique_ptr<zqStyle> style;
    std::unique_ptr<QWidget> plainWidget;
    QGroupBox *outerGroupBox = nullptr;
    QGroupBox *middleGroupBox = nullptr;
    QGroupBox *innerGroupBox = nullptr;

    // Paints into a fresh image, then asks subControlRect for the anchor with the same option and
    // widget, so the sampled rectangle matches the layout that was painted.
    template<typename Option>
    DrawnScene drawAndLocate(QStyle::ComplexControl control, const Option &option,
                             QStyle::SubControl anchor, const QWidget *widget = nullptr)
    {
        DrawnScene drawn{ emptyImage(imageSize), option.rect };
        QPainter painter(&drawn.image);
        style->drawComplexControl(control, &option, &painter, widget);
        if (anchor != QStyle::SC_None)
            drawn.anchor = style->subControlRect(control, &option, anchor, widget);
        return drawn;
    }

    // An unknown scene falls through to a default DrawnScene whose null image has an empty rect(),
    // so pixels fails at its containment check instead of reading a pixel.
    DrawnScene drawScene(int scene, QStyle::SubControl anchor)
    {
        using S = QStyle;
        switch (scene) {
        case ScrollBarGrooveOnly:
            return drawAndLocate(S::CC_ScrollBar,
                                 scrollBarOption(S::State_Enabled, S::SC_ScrollBarGroove), anchor);
        case VerticalScrollBarGrooveOnly:
            return drawAndLocate(
                    S::CC_ScrollBar,
                    scrollBarOption(S::State_Enabled, S::SC_ScrollBarGroove, Qt::Vertical), anchor);
        case EnabledScrollBar:
            return drawAndLocate(S::CC_ScrollBar, scrollBarOption(S::State_Enabled, S::SC_All),
                                 anchor);
        case DisabledScrollBar:
            return drawAndLocate(S::CC_ScrollBar, scrollBarOption(S::State_None, S::SC_All),
                                 anchor);
        case ScrollBarAddLineOnly:
            return drawAndLocate(S::CC_ScrollBar,
                                 scrollBarOption(S::State_Enabled, S::SC_ScrollBarAddLine), anchor);
        case GroupBoxInPlainWidget:
            return drawAndLocate(S::CC_GroupBox, groupBoxOption(), anchor, outerGroupBox);
        case GroupBoxInGroupBox:
            return drawAndLocate(S::CC_GroupBox, groupBoxOption(), anchor, middleGroupBox);
        case GroupBoxTwoDeep:
            return drawAndLocate(S::CC_GroupBox, groupBoxOption(), anchor, innerGroupBox);
        case DisabledGroupBox:
            return drawAndLocate(S::CC_GroupBox, groupBoxOption(S::State_None), anchor,
                                 outerGroupBox);
        case GroupBoxWithoutWidget:
            return drawAndLocate(S::CC_GroupBox, groupBoxOption(), anchor);
        case SpinBoxWithoutButtons:
            return drawAndLocate(S::CC_SpinBox, spinBoxOption(QAbstractSpinBox::NoButtons), anchor);
        // State_Sunken together with activeSubControls set to SC_SpinBoxUp marks the up button as
        // the pressed one.
        case SpinBoxUpPressed: {
            QStyleOptionSpinBox option = spinBoxOption(QAbstractSpinBox::PlusMinus);
            option.state |= S::State_Sunken;
            option.activeSubControls = S::SC_SpinBoxUp;
            return drawAndLocate(S::CC_SpinBox, option, anchor);
        }
        case SpinBoxLeftToRight:
            return drawAndLocate(S::CC_SpinBox, spinBoxOption(QAbstractSpinBox::UpDownArrows),
                                 anchor);
        case SpinBoxRightToLeft:
            return drawAndLocate(S::CC_SpinBox,
                                 spinBoxOption(QAbstractSpinBox::UpDownArrows, Qt::RightToLeft),
                                 anchor);
        case PlainComboBox:
            return drawAndLocate(S::CC_ComboBox, comboBoxOption(), anchor);
        case RightToLeftComboBox:
            return drawAndLocate(S::CC_ComboBox, comboBoxOption(S::State_Enabled, Qt::RightToLeft),
                                 anchor);
        case SunkenComboBox:
            return drawAndLocate(S::CC_ComboBox, comboBoxOption(S::State_Enabled | S::State_On),
                                 anchor);
        // The arrow is left out of subControls, but subControlRect still returns its place, so
        // rows can sample where a separator would be.
        case EditableComboBoxWithoutArrow: {
            QStyleOptionComboBox option = comboBoxOption();
            option.editable = true;
            option.subControls = S::SC_ComboBoxEditField | S::SC_ComboBoxFrame;
            return drawAndLocate(S::CC_ComboBox, option, anchor);
        }
        }
        return DrawnScene();
    }

    // Draws without a widget; the transform is set before drawing, and the scaling test uses it to
    // check the caching path.
    static QImage drawComboBox(QStyle *style, const QStyleOptionComboBox &option,
                               const QTransform &transform = QTransform())
    {
        QImage image = emptyImage(imageSize);
        QPainter painter(&image);
        painter.setTransform(transform);
        style->drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
        return image;
    }

    // The key the tests expect the plain enabled combo box picture under: pixmapCacheKey of
    // "combobox" for this option and its size, with "-enabled" appended.
    static QString plainComboBoxKey(const QStyleOptionComboBox &option)
    {
        return pixmapCacheKey(QStringLiteral("combobox"), &option, option.rect.size()) +
               QStringLiteral("-enabled");
    }

    // Overwrites any entry under the key with a solid marker pixmap; a later draw that reads the
    // cache then shows the marker at the rectangle's centre.
    static void putMarkerUnder(const QString &key, QSize size)
    {
        QPixmapCache::insert(key, filledPixmap(size, marker));
    }

private slots:
    // Runs once. outerGroupBox sits in a plain widget, middleGroupBox one group box deep and
    // innerGroupBox two deep; the group box rows rely on this nesting.
    void initTestCase()
    {
        style = std::make_unique<zqStyle>();
        plainWidget = std::make_unique<QWidget>();
        outerGroupBox = new QGroupBox(plainWidget.get());
        middleGroupBox = new QGroupBox(outerGroupBox);
        innerGroupBox = new QGroupBox(middleGroupBox);
    }

    // Runs before each test function and each data row, so a picture cached by one row cannot
    // satisfy another.
    void init() { QPixmapCache::clear(); }

    // Each row names a scene, the sub-control whose rectangle anchors the sample, a spot and
    // offset on it, the expected colour and the tolerance passed to closeTo.
    void pixels_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("spot");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");

        using S = QStyle;
        // none is (0, 0), so the spot is sampled as is; inward moves a TopLeft spot one pixel past
        // the rectangle's edge.
        const QPoint none;
        const QPoint inward(1, 1);
        // The button colour darkened twice, by 110 and then by 102.
        const QColor separator = button.darker(110).darker(102);

        QTest::newRow("scroll bar groove inside")
                << int(ScrollBarGrooveOnly) << int(S::SC_ScrollBarGroove) << int(Centre) << none
                << tone2 << 1;
        QTest::newRow("scroll bar groove top edge")
                << int(ScrollBarGrooveOnly) << int(S::SC_ScrollBarGroove) << int(TopMiddle) << none
                << tone3 << 1;
        QTest::newRow("scroll bar groove bottom edge")
                << int(ScrollBarGrooveOnly) << int(S::SC_ScrollBarGroove) << int(BottomMiddle)
                << none << tone3 << 1;
        QTest::newRow("vertical scroll bar groove left edge")
                << int(VerticalScrollBarGrooveOnly) << int(S::SC_ScrollBarGroove) << int(LeftMiddle)
                << none << tone3 << 1;
        QTest::newRow("enabled sub-line button inside")
                << int(EnabledScrollBar) << int(S::SC_ScrollBarSubLine) << int(TopLeft) << inward
                << button << 0;
        QTest::newRow("enabled sub-line button edge")
                << int(EnabledScrollBar) << int(S::SC_ScrollBarSubLine) << int(LeftMiddle) << none
                << tone3 << 1;
        QTest::newRow("enabled add-line button inside")
                << int(EnabledScrollBar) << int(S::SC_ScrollBarAddLine) << int(TopLeft) << inward
                << button << 0;
        QTest::newRow("enabled add-line button edge")
                << int(EnabledScrollBar) << int(S::SC_ScrollBarAddLine) << int(RightMiddle) << none
                << tone3 << 1;
        QTest::newRow("enabled slider grip") << int(EnabledScrollBar) << int(S::SC_ScrollBarSlider)
                                             << int(Centre) << none << tone2.darker(110) << 1;
        // One pixel right of the slider's centre, next to the darker grip pixel of the previous
        // row.
        QTest::newRow("enabled slider grip light line")
                << int(EnabledScrollBar) << int(S::SC_ScrollBarSlider) << int(Centre)
                << QPoint(1, 0) << light << 0;
        // Two rows above the slider's bottom-left pixel; disabledSliderHasNoBevel samples the same
        // point.
        QTest::newRow("enabled slider left bevel")
                << int(EnabledScrollBar) << int(S::SC_ScrollBarSlider) << int(BottomLeft)
                << QPoint(0, -2) << button.lighter(108) << 1;
        QTest::newRow("disabled sub-line button inside stays window")
                << int(DisabledScrollBar) << int(S::SC_ScrollBarSubLine) << int(TopLeft) << inward
                << window << 0;
        QTest::newRow("disabled sub-line button edge")
                << int(DisabledScrollBar) << int(S::SC_ScrollBarSubLine) << int(LeftMiddle) << none
                << tone3 << 1;
        QTest::newRow("disabled slider grip")
                << int(DisabledScrollBar) << int(S::SC_ScrollBarSlider) << int(Centre) << none
                << tone2.darker(110) << 1;
        // With only SC_ScrollBarAddLine requested, the button's right edge stays the window
        // colour, unlike the tone3 edge in the full scroll bar above.
        QTest::newRow("add-line button without sub-line button")
                << int(ScrollBarAddLineOnly) << int(S::SC_ScrollBarAddLine) << int(RightMiddle)
                << none << window << 0;

        // Group box shades by nesting: lighter(115) with a plain parent or no widget, window one
        // group box deep, darker(110) two deep or when disabled.
        QTest::newRow("group box in a plain widget")
                << int(GroupBoxInPlainWidget) << int(S::SC_GroupBoxFrame) << int(Centre) << none
                << window.lighter(115) << 0;
        QTest::newRow("group box in a group box")
                << int(GroupBoxInGroupBox) << int(S::SC_GroupBoxFrame) << int(Centre) << none
                << window << 0;
        QTest::newRow("group box two group boxes deep")
                << int(GroupBoxTwoDeep) << int(S::SC_GroupBoxFrame) << int(Centre) << none
                << window.darker(110) << 0;
        QTest::newRow("disabled group box") << int(DisabledGroupBox) << int(S::SC_GroupBoxFrame)
                                            << int(Centre) << none << window.darker(110) << 0;
        QTest::newRow("group box without widget")
                << int(GroupBoxWithoutWidget) << int(S::SC_GroupBoxFrame) << int(Centre) << none
                << window.lighter(115) << 0;

        // With anchor SC_None the sample is relative to option.rect: RightMiddle (109, 21) minus 4
        // gives (105, 21), where buttons would otherwise be.
        QTest::newRow("spin box without buttons fills the buttons' place")
                << int(SpinBoxWithoutButtons) << int(S::SC_None) << int(RightMiddle)
                << QPoint(-4, 0) << base << 0;
        // TopLeft plus inward is (11, 11), just inside the frame edge, which must stay unpainted.
        QTest::newRow("spin box without buttons leaves its rim")
                << int(SpinBoxWithoutButtons) << int(S::SC_None) << int(TopLeft) << inward
                << transparent << 0;
        QTest::newRow("spin box edit panel")
                << int(SpinBoxLeftToRight) << int(S::SC_SpinBoxEditField) << int(Centre) << none
                << base << 0;
        // The pressed glyph is shifted by (1, 1): ink shows at centre plus inward, and the resting
        // centre sampled in the next row is empty.
        QTest::newRow("pressed plus moves right and down")
                << int(SpinBoxUpPressed) << int(S::SC_SpinBoxUp) << int(Centre) << inward
                << buttonText << 0;
        QTest::newRow("pressed plus leaves its resting centre")
                << int(SpinBoxUpPressed) << int(S::SC_SpinBoxUp) << int(Centre) << none
                << transparent << 0;
        QTest::newRow("minus of the released button stays")
                << int(SpinBoxUpPressed) << int(S::SC_SpinBoxDown) << int(Centre) << none
                << buttonText << 0;
        // Shadow at alpha 0.4 once.
        QTest::newRow("left-to-right inner corner of the buttons")
                << int(SpinBoxLeftToRight) << int(S::SC_SpinBoxUp) << int(TopLeft) << none
                << QColor(0, 0, 0, 102) << 2;
        // The right-to-left line runs on past the corner, so the corner gets alpha 0.4 twice.
        QTest::newRow("right-to-left inner corner of the buttons")
                << int(SpinBoxRightToLeft) << int(S::SC_SpinBoxUp) << int(TopRight) << none
                << QColor(0, 0, 0, 163) << 2;

        // One pixel left of the arrow rectangle; the right-to-left row mirrors this to one pixel
        // right of its right edge.
        QTest::newRow("combo box separator") << int(PlainComboBox) << int(S::SC_ComboBoxArrow)
                                             << int(LeftMiddle) << QPoint(-1, 0) << separator << 0;
        QTest::newRow("right-to-left combo box separator")
                << int(RightToLeftComboBox) << int(S::SC_ComboBoxArrow) << int(RightMiddle)
                << QPoint(1, 0) << separator << 0;
        // When pressed, the separator is tone1.lighter(110) instead of the darkened button colour.
        QTest::newRow("sunken combo box separator")
                << int(SunkenComboBox) << int(S::SC_ComboBoxArrow) << int(LeftMiddle)
                << QPoint(-1, 0) << tone1.lighter(110) << 0;
        QTest::newRow("editable combo box separator")
                << int(EditableComboBoxWithoutArrow) << int(S::SC_ComboBoxArrow) << int(LeftMiddle)
                << none << tone1.lighter(110) << 0;
        // The arrow's top row is sampled left of and above its centre; its tip is sampled one
        // pixel below the centre.
        QTest::newRow("combo box arrow top row")
                << int(PlainComboBox) << int(S::SC_ComboBoxArrow) << int(Centre) << QPoint(-3, -2)
                << windowText << 0;
        QTest::newRow("combo box arrow tip") << int(PlainComboBox) << int(S::SC_ComboBoxArrow)
                                             << int(Centre) << QPoint(0, 1) << windowText << 0;
        QTest::newRow("combo box edit field") << int(PlainComboBox) << int(S::SC_ComboBoxEditField)
                                              << int(Centre) << none << base << 0;
    }

    // The containment check comes first, so a bad anchor or offset fails with a message instead of
    // reading outside the image.
    void pixels()
    {
        QFETCH(int, scene);
        QFETCH(int, anchor);
        QFETCH(int, spot);
        QFETCH(QPoint, offset);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);

        const DrawnScene drawn = drawScene(scene, QStyle::SubControl(anchor));
        const QPoint point = spotOf(drawn.anchor, spot) + offset;
        QVERIFY2(drawn.image.rect().contains(point), "sample point outside the image");
        const QColor actual = drawn.image.pixelColor(point);
        QVERIFY2(closeTo(actual, colour, tolerance),
                 qPrintable(QStringLiteral("at (%1, %2): ").arg(point.x()).arg(point.y()) +
                            describe(actual) + " instead of " + describe(colour)));
    }

    // Both images are sampled at the disabled slider's rectangle, which requires the slider to be
    // laid out the same in both states. The looser tolerance of 2 makes the disabled pixel differ
    // clearly from the bevel.
    void disabledSliderHasNoBevel()
    {
        const QColor bevel = button.lighter(108);
        const QPoint offset(0, -2);
        const DrawnScene enabled = drawScene(EnabledScrollBar, QStyle::SC_ScrollBarSlider);
        const DrawnScene disabled = drawScene(DisabledScrollBar, QStyle::SC_ScrollBarSlider);
        const QPoint point = spotOf(disabled.anchor, BottomLeft) + offset;
        QVERIFY(closeTo(enabled.image.pixelColor(point), bevel, 1));
        QVERIFY(!closeTo(disabled.image.pixelColor(point), bevel, 2));
    }

    // The cached pixmap must be the option's 120 by 24 size, not the image size. After it is
    // swapped for the marker, a second draw shows magenta at the centre, so the style blits from
    // the cache instead of repainting.
    void comboBoxIsServedFromCacheAfterDraw()
    {
        const QStyleOptionComboBox option = comboBoxOption();
        drawComboBox(style.get(), option);
        const QString key = plainComboBoxKey(option);
        QPixmap cached;
        QVERIFY(QPixmapCache::find(key, &cached));
        QCOMPARE(cached.size(), option.rect.size());

        putMarkerUnder(key, option.rect.size());
        const QImage second = drawComboBox(style.get(), option);
        QCOMPARE(second.pixelColor(option.rect.center()), marker);
    }

    // A 1.5 scale leaves no entry under the plain key, yet the image is not empty, so the control
    // was painted directly.
    void comboBoxUnderScalingPainterIsNotCached()
    {
        const QStyleOptionComboBox option = comboBoxOption();
        const QImage scaled = drawComboBox(style.get(), option, QTransform::fromScale(1.5, 1.5));
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(plainComboBoxKey(option), &cached));
        QVERIFY(scaled != emptyImage(imageSize));
    }

    // Each row changes one of state, editable or direction from the plain combo box option.
    void comboBoxChangeDrawsNewPicture_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("direction");

        const int enabled = QStyle::State_Enabled;
        QTest::newRow("right to left") << enabled << false << int(Qt::RightToLeft);
        QTest::newRow("editable") << enabled << true << int(Qt::LeftToRight);
        QTest::newRow("pressed") << (enabled | QStyle::State_On) << false << int(Qt::LeftToRight);
        QTest::newRow("disabled") << int(QStyle::State_None) << false << int(Qt::LeftToRight);
    }

    // The marker sits under the plain option's key, so if the changed option used that key its
    // centre would be magenta. Clearing the cache and redrawing then shows that the first picture
    // matches a fresh paint.
    void comboBoxChangeDrawsNewPicture()
    {
        QFETCH(int, state);
        QFETCH(bool, editable);
        QFETCH(int, direction);

        const QStyleOptionComboBox plain = comboBoxOption();
        drawComboBox(style.get(), plain);
        putMarkerUnder(plainComboBoxKey(plain), plain.rect.size());

        QStyleOptionComboBox changed =
                comboBoxOption(QStyle::State(state), Qt::LayoutDirection(direction));
        changed.editable = editable;
        const QImage picture = drawComboBox(style.get(), changed);
        QVERIFY(picture.pixelColor(changed.rect.center()) != marker);

        QPixmapCache::clear();
        QCOMPARE(picture, drawComboBox(style.get(), changed));
    }

    // The property is set to false, yet the title must still be marked, which this checks at the
    // label's top-left pixel. The label rectangle is taken with the marked widget and used for
    // both drawings.
    void searchColourMarksTitleWhateverItsValue()
    {
        QGroupBox marked;
        marked.setProperty("_SEARCH_COLOR_", false);
        QStyleOptionGroupBox option = groupBoxOption();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.text = QStringLiteral("Update");
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option,
                                                  QStyle::SC_GroupBoxLabel, &marked);

        const QColor plain =
                drawAndLocate(QStyle::CC_GroupBox, option, QStyle::SC_None, plainWidget.get())
                        .image.pixelColor(title.topLeft());
        const QColor searched = drawAndLocate(QStyle::CC_GroupBox, option, QStyle::SC_None, &marked)
                                        .image.pixelColor(title.topLeft());
        QVERIFY(plain.green() <= plain.red() + 2);
        QVERIFY2(searched.green() > searched.red() + 30, qPrintable(describe(searched)));
    }

    // Flat frame with lineWidth 1; the only difference between the two drawings is the painter's
    // bold font, checked one row below the frame's top.
    void boldFontDrawsFrameTwoLinesWide()
    {
        QStyleOptionGroupBox option = groupBoxOption();
        option.subControls = QStyle::SC_GroupBoxFrame;
        option.features = QStyleOptionFrame::Flat;
        option.lineWidth = 1;
        const QRect frame =
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame);
        const QPoint secondLine(frame.center().x(), frame.top() + 1);

        QImage regular = emptyImage(imageSize);
        QImage bold = emptyImage(imageSize);
        for (QImage *image : { &regular, &bold }) {
            QPainter painter(image);
            QFont font = painter.font();
            font.setBold(image == &bold);
            painter.setFont(font);
            style->drawComplexControl(QStyle::CC_GroupBox, &option, &painter);
        }
        QVERIFY(regular.pixelColor(secondLine) != bold.pixelColor(secondLine));
    }

    // Every control gets the null, empty and negative rows; CC_Slider gets no wrong-class row.
    void drawsNothing_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("kind");

        const QList<QPair<QStyle::ComplexControl, const char *>> controls = {
            { QStyle::CC_SpinBox, "spin box" },     { QStyle::CC_ComboBox, "combo box" },
            { QStyle::CC_ScrollBar, "scroll bar" }, { QStyle::CC_GroupBox, "group box" },
            { QStyle::CC_Slider, "slider" },
        };
        for (const auto &control : controls) {
            const QByteArray name(control.second);
            QTest::newRow(name + " with null option") << int(control.first) << int(NullOption);
            QTest::newRow(name + " with empty rectangle") << int(control.first) << int(EmptyRect);
            QTest::newRow(name + " with negative size") << int(control.first) << int(NegativeRect);
            if (control.first != QStyle::CC_Slider)
                QTest::newRow(name + " with an option of another kind")
                        << int(control.first) << int(WrongClass);
        }
    }

    // The option is valid apart from the fault under test. Scroll bar and slider both take the
    // default QStyleOptionSlider; ending the painter before the comparison finishes all painting.
    void drawsNothing()
    {
        QFETCH(int, control);
        QFETCH(int, kind);

        // Shared, so that the option is deleted as the class it was made as.
        std::shared_ptr<QStyleOptionComplex> option;
        switch (control) {
        case QStyle::CC_SpinBox:
            option = std::make_unique<QStyleOptionSpinBox>(
                    spinBoxOption(QAbstractSpinBox::UpDownArrows));
            break;
        case QStyle::CC_ComboBox:
            option = std::make_unique<QStyleOptionComboBox>(comboBoxOption());
            break;
        case QStyle::CC_GroupBox:
            option = std::make_unique<QStyleOptionGroupBox>(groupBoxOption());
            break;
        default:
            option = std::make_unique<QStyleOptionSlider>(
                    scrollBarOption(QStyle::State_Enabled, QStyle::SC_All));
        }
        if (kind == EmptyRect) {
            option->rect = QRect(20, 20, 0, 0);
        } else if (kind == NegativeRect) {
            option->rect = QRect(20, 20, -30, 12);
        } else if (kind == WrongClass) {
            // Replaces the derived option with a bare base-class one, giving it a valid rectangle
            // and palette so that only its class is wrong.
            option = std::make_unique<QStyleOptionComplex>();
            option->rect = QRect(10, 10, 100, 24);
            option->palette = testPalette();
        }

        QImage image = emptyImage(imageSize);
        QPainter painter(&image);
        style->drawComplexControl(QStyle::ComplexControl(control),
                                  kind == NullOption ? nullptr : option.get(), &painter);
        painter.end();
        QCOMPARE(image, emptyImage(imageSize));
    }

    // Must neither crash nor leave a cache entry, so a draw with no painter does not fill the
    // cache.
    void nullPainterIsIgnored()
    {
        const QStyleOptionComboBox option = comboBoxOption();
        style->drawComplexControl(QStyle::CC_ComboBox, &option, nullptr);
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(plainComboBoxKey(option), &cached));
    }

    void staysInsideItsRectangle_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("which");

        QTest::newRow("scroll bar with minimum above maximum")
                << int(QStyle::CC_ScrollBar) << int(MinimumAboveMaximum);
        QTest::newRow("scroll bar over the whole int range")
                << int(QStyle::CC_ScrollBar) << int(WholeIntRange);
        QTest::newRow("scroll bar shorter than its buttons")
                << int(QStyle::CC_ScrollBar) << int(ShorterThanButtons);
        QTest::newRow("spin box smaller than its buttons")
                << int(QStyle::CC_SpinBox) << int(SmallerThanButtons);
        QTest::newRow("right-to-left spin box")
                << int(QStyle::CC_SpinBox) << int(RightToLeftButtons);
        QTest::newRow("combo box of two pixels") << int(QStyle::CC_ComboBox) << int(TwoPixels);
        QTest::newRow("group box smaller than its label")
                << int(QStyle::CC_GroupBox) << int(SmallerThanLabel);
    }

    // Non-scroll-bar rectangles are moved by (30, 30): the 5 by 4 spin box goes to (70, 70) and
    // the 2 by 2 combo box to (70, 70, 2, 2). The scroll bar stays at (0, 0), where its parts are
    // laid out; paintsOutside checks the image against the final option->rect.
    void staysInsideItsRectangle()
    {
        QFETCH(int, control);
        QFETCH(int, which);

        const QRect small(40, 40, 5, 4);
        // Shared, so that the option is deleted as the class it was made as.
        std::shared_ptr<QStyleOptionComplex> option;
        if (control == QStyle::CC_ScrollBar) {
            auto bar = std::make_unique<QStyleOptionSlider>(
                    scrollBarOption(QStyle::State_Enabled, QStyle::SC_All));
            // A slider position far beyond either bound, with the range reversed.
            if (which == MinimumAboveMaximum) {
                bar->minimum = 100;
                bar->maximum = -100;
                bar->sliderPosition = 1000000000;
            } else if (which == WholeIntRange) {
                // pageStep and sliderPosition at INT_MAX with the widest range make any span
                // arithmetic in the style overflow-prone.
                bar->minimum = INT_MIN;
                bar->maximum = INT_MAX;
                bar->pageStep = INT_MAX;
                bar->sliderPosition = INT_MAX;
            } else {
                bar->rect = QRect(QPoint(0, 0), small.size());
            }
            option = std::move(bar);
        } else if (control == QStyle::CC_SpinBox) {
            auto spin = std::make_unique<QStyleOptionSpinBox>(
                    spinBoxOption(QAbstractSpinBox::PlusMinus,
                                  which == RightToLeftButtons ? Qt::RightToLeft : Qt::LeftToRight));
            if (which == SmallerThanButtons)
                spin->rect = small;
            option = std::move(spin);
        } else if (control == QStyle::CC_ComboBox) {
            option = std::make_unique<QStyleOptionComboBox>(comboBoxOption());
            option->rect = QRect(40, 40, 2, 2);
        } else {
            auto box = std::make_unique<QStyleOptionGroupBox>(groupBoxOption());
            box->subControls = QStyle::SC_All;
            box->text = QStringLiteral("A long group box label");
            box->rect = small;
            option = std::move(box);
        }
        if (control != QStyle::CC_ScrollBar)
            option->rect.translate(30, 30);

        QImage image = emptyImage(imageSize);
        QPainter painter(&image);
        style->drawComplexControl(QStyle::ComplexControl(control), option.get(), &painter);
        painter.end();
        QVERIFY(!paintsOutside(image, option->rect));
    }

    // The base style lays some controls out from (0, 0) whatever the rectangle, so this only
    // asks that nothing crashes.
    void sweepOfEveryComplexControl()
    {
        // Every control is paired with every option class, most of them mismatched, and with
        // nullptr.
        const QList<QStyle::ComplexControl> controls = {
            QStyle::CC_SpinBox, QStyle::CC_ComboBox,   QStyle::CC_ScrollBar,
            QStyle::CC_Slider,  QStyle::CC_ToolButton, QStyle::CC_TitleBar,
            QStyle::CC_Dial,    QStyle::CC_GroupBox,   QStyle::CC_MdiControls,
        };
        QList<std::shared_ptr<QStyleOptionComplex>> options = {
            nullptr,
            std::make_shared<QStyleOptionComplex>(),
            std::make_shared<QStyleOptionSpinBox>(),
            std::make_shared<QStyleOptionComboBox>(),
            std::make_shared<QStyleOptionSlider>(),
            std::make_shared<QStyleOptionToolButton>(),
            std::make_shared<QStyleOptionTitleBar>(),
            std::make_shared<QStyleOptionGroupBox>(),
        };
        QImage image = emptyImage(imageSize);
        QPainter painter(&image);
        for (const QStyle::ComplexControl control : controls) {
            // Each option is drawn first with its default null rectangle and no widget, then with
            // a real rectangle and plainWidget. The rectangle is reset afterwards because the same
            // objects are reused for the next control.
            for (const auto &option : options) {
                style->drawComplexControl(control, option.get(), &painter);
                if (option) {
                    option->rect = QRect(5, 5, 80, 30);
                    style->drawComplexControl(control, option.get(), &painter, plainWidget.get());
                    option->rect = QRect();
                }
            }
        }
        painter.end();
    }
};

QTEST_MAIN(tst_complexControlDrawing)
#include "tst_complexControlDrawing.moc"
