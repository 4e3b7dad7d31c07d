/*
 * Renders single control elements through zqStyle into images and checks chosen pixels against
 * colours built from one dark palette. Each data-driven slot follows the same path: a _data slot
 * lists rows, the matching slot fetches one row, and the slot builds a style option with
 * styleOption and darkPalette. It renders through draw and compares the pixel with sameColour,
 * which allows for rounding in translucent colours. Some tests compare a whole image with
 * emptyImage or with the base style's output instead of reading one pixel. Every test starts from
 * a cleared QPixmapCache, because the header section test plants its own pixmap in that cache.
 */
#include "style/drawingHelpers.h"
#include "style/zqStyle.h"
#include "support/styleCanvas.h"

#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyleOption>
#include <QTableWidget>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>

// QTest data columns can only hold types known to the meta-type system, so these two option types
// are registered here for the header and state columns.
Q_DECLARE_METATYPE(QStyleOptionHeader::SectionPosition)
Q_DECLARE_METATYPE(QStyle::State)

namespace {

// The palette colours are shared by darkPalette and the expected values in the data rows, so
// changing one changes both sides of each comparison.
const QColor window(0x44, 0x44, 0x44);
const QColor button(0x55, 0x55, 0x55);
const QColor light(0xcc, 0xcc, 0xcc);
const QColor shadow(0x00, 0x00, 0x00);
const QColor highlight(0x99, 0xae, 0xcc);
const QColor base(0x2a, 0x2a, 0x2a);
const QColor transparent(0, 0, 0, 0);

// blendColors(Window darker 120, button shade lighter 130, 60) for the colours above.
const QColor separator(64, 64, 64);
// Half-transparent green is what the tests expect under a widget that carries the _SEARCH_COLOR_
// property.
const QColor searchGreen(0, 128, 0, 128);
// The expected fill of a progress bar inside a table cell: the highlight colour at alpha 75, which
// is why sameColour compares it with a tolerance.
const QColor tableFill(0x99, 0xae, 0xcc, 75);

// Every role a drawing path might read is set to a distinct value, so a pixel's colour shows which
// role produced it; the three text roles share one grey.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Shadow, shadow);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, QColor(0xbb, 0xbb, 0xbb));
    palette.setColor(QPalette::WindowText, QColor(0xbb, 0xbb, 0xbb));
    palette.setColor(QPalette::ButtonText, QColor(0xbb, 0xbb, 0xbb));
    return palette;
}

// Translucent fills pass through premultiplied pixels and lose a little precision.
bool sameColour(const QColor &actual, const QColor &expected)
{
    // A fully transparent expectation checks alpha alone, because the colour channels of a pixel
    // with zero alpha carry no meaning.
    if (expected.alpha() == 0)
        return actual.alpha() == 0;
    // Opaque colours must match exactly; translucent ones may differ by up to 3 per channel, for
    // example the tableFill alpha of 75.
    return closeTo(actual, expected, expected.alpha() == 255 ? 0 : 3);
}

// A square icon of one flat colour, so any pixel the icon covers reads as that colour and can be
// told apart from what the style paints.
QIcon solidIcon(const QColor &colour, int side)
{
    return QIcon(filledPixmap(QSize(side, side), colour));
}

// The subclass reports its own class name through Q_OBJECT, which lets a test check that a table
// subclass is not treated like a plain QTableWidget.
class DerivedTable : public QTableWidget
{
    Q_OBJECT
};

} // namespace

// One zqStyle instance serves every test, so pixmaps it caches would carry over between tests if
// init did not clear the cache.
class tst_controlDrawing : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void filledElements_data();
    void filledElements();
    void sizeGripStaysInsideItsRectangle();
    void headerSection_data();
    void headerSection();
    void headerSectionIsServedFromTheCache();
    void searchMarker_data();
    void searchMarker();
    void iconStandsInForIndicator_data();
    void iconStandsInForIndicator();
    void tableCellProgress_data();
    void tableCellProgress();
    void tableCellGrooveDrawsNothing();
    void progressOutsidePlainTableIsTheBaseStyles_data();
    void progressOutsidePlainTableIsTheBaseStyles();
    void dockWidgetTitleFrame_data();
    void dockWidgetTitleFrame();
    void editableComboBoxShowsOnlyItsIcon();
    void emptyRectangleDrawsNothing_data();
    void emptyRectangleDrawsNothing();
    void sweepDoesNotCrash();

private:
    // Tests render onto a 100 by 24 canvas unless they pass another size, and a null widget unless
    // they need one for parent or property lookups.
    QImage draw(QStyle::ControlElement element, const QStyleOption &option,
                const QWidget *widget = nullptr, QSize size = QSize(100, 24));

    // Default-constructed for the whole test object; progressOutsidePlainTableIsTheBaseStyles also
    // reaches its baseStyle.
    zqStyle style;
};

// Runs before each test function, so cached pixmaps, including the red one planted by
// headerSectionIsServedFromTheCache, cannot affect the next test.
void tst_controlDrawing::init()
{
    QPixmapCache::clear();
}

QImage tst_controlDrawing::draw(QStyle::ControlElement element, const QStyleOption &option,
                                const QWidget *widget, QSize size)
{
    // Passes the member style along with the arguments to drawnControl, so all tests render
    // through the same style object.
    return drawnControl(style, element, option, widget, size);
}

void tst_controlDrawing::filledElements_data()
{
    QTest::addColumn<QStyle::ControlElement>("element");
    QTest::addColumn<QStyle::State>("state");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    // State_Enabled is left out of disabledHovered on purpose: a state with only State_MouseOver
    // stands for a disabled control under the mouse.
    const QStyle::State enabled = QStyle::State_Enabled;
    const QStyle::State hovered = QStyle::State_Enabled | QStyle::State_MouseOver;
    const QStyle::State disabledHovered = QStyle::State_MouseOver;
    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    QTest::newRow("splitter at rest")
            << QStyle::CE_Splitter << enabled << ltr << QPoint(8, 8) << shadow;
    QTest::newRow("hovered splitter")
            << QStyle::CE_Splitter << hovered << ltr << QPoint(8, 8) << QColor(0xcc, 0xcc, 0xcc);
    QTest::newRow("hovered disabled splitter")
            << QStyle::CE_Splitter << disabledHovered << ltr << QPoint(8, 8) << shadow;
    // Point (98, 20) lies near the lower right of the 100 by 24 rectangle, where an enabled
    // hovered check box or radio button is expected to have a fill of the window colour lightened
    // by 4 percent.
    QTest::newRow("check box under the mouse")
            << QStyle::CE_CheckBox << hovered << ltr << QPoint(98, 20) << window.lighter(104);
    QTest::newRow("radio button under the mouse")
            << QStyle::CE_RadioButton << hovered << ltr << QPoint(98, 20) << window.lighter(104);
    // Hover without State_Enabled and State_Enabled without hover must both leave that pixel
    // transparent.
    QTest::newRow("disabled check box under the mouse")
            << QStyle::CE_CheckBox << disabledHovered << ltr << QPoint(98, 20) << transparent;
    QTest::newRow("check box at rest")
            << QStyle::CE_CheckBox << enabled << ltr << QPoint(98, 20) << transparent;
    // The grip's light line runs one pixel before its button-shade line on every step.
    QTest::newRow("size grip shade line")
            << QStyle::CE_SizeGrip << enabled << ltr << QPoint(8, 8) << QColor(71, 71, 71);
    QTest::newRow("size grip light line")
            << QStyle::CE_SizeGrip << enabled << ltr << QPoint(7, 8) << light;
    // Point (5, 5) falls in the gap between two grip lines, so the grip is drawn as lines and not
    // as a filled area.
    QTest::newRow("size grip between its lines")
            << QStyle::CE_SizeGrip << enabled << ltr << QPoint(5, 5) << transparent;
    // With right-to-left layout the light line moves from (7, 8) to (8, 7) while the shade line
    // stays at (8, 8), so the pattern is mirrored.
    QTest::newRow("right-to-left size grip shade line")
            << QStyle::CE_SizeGrip << enabled << Qt::RightToLeft << QPoint(8, 8)
            << QColor(71, 71, 71);
    QTest::newRow("right-to-left size grip light line")
            << QStyle::CE_SizeGrip << enabled << Qt::RightToLeft << QPoint(8, 7) << light;
}

void tst_controlDrawing::filledElements()
{
    QFETCH(QStyle::ControlElement, element);
    QFETCH(QStyle::State, state);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    // Size grips get a 16 by 16 rectangle so the expected line positions stay fixed; every other
    // element uses the full 100 by 24 canvas.
    const QRect rect = element == QStyle::CE_SizeGrip ? QRect(0, 0, 16, 16) : QRect(0, 0, 100, 24);
    auto option = styleOption<QStyleOptionButton>(rect, state, darkPalette());
    option.direction = direction;
    const QImage image = draw(element, option);
    QVERIFY2(sameColour(image.pixelColor(point), colour),
             qPrintable(image.pixelColor(point).name(QColor::HexArgb)));
}

// A 16 by 24 rectangle placed at (20, 20) on a 60 by 60 canvas leaves a margin on all sides, where
// paintsOutside looks for any pixel drawn outside option.rect.
void tst_controlDrawing::sizeGripStaysInsideItsRectangle()
{
    auto option =
            styleOption<QStyleOption>(QRect(20, 20, 16, 24), QStyle::State_Enabled, darkPalette());
    const QImage image = draw(QStyle::CE_SizeGrip, option, nullptr, QSize(60, 60));
    QVERIFY(!paintsOutside(image, option.rect));
}

void tst_controlDrawing::headerSection_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QStyleOptionHeader::SectionPosition>("position");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    // The horizontal section is 40 wide, so column 39 is its last column; row 2 being transparent
    // shows the separator stops short of the top edge.
    QTest::newRow("horizontal section line at the right edge")
            << Qt::Horizontal << QStyleOptionHeader::Middle << QPoint(39, 10) << separator;
    QTest::newRow("horizontal section line stops short of the top")
            << Qt::Horizontal << QStyleOptionHeader::Middle << QPoint(39, 2) << transparent;
    QTest::newRow("last horizontal section keeps its line")
            << Qt::Horizontal << QStyleOptionHeader::End << QPoint(39, 10) << separator;
    // The middle of the section stays transparent, so the section paints only its separator and no
    // background.
    QTest::newRow("horizontal section has no background")
            << Qt::Horizontal << QStyleOptionHeader::Middle << QPoint(20, 10) << transparent;
    QTest::newRow("vertical section line at the bottom")
            << Qt::Vertical << QStyleOptionHeader::Middle << QPoint(20, 18) << separator;
    // A vertical section at the End position drops its bottom line, while a horizontal End section
    // keeps its right-edge line.
    QTest::newRow("last vertical section has no line")
            << Qt::Vertical << QStyleOptionHeader::End << QPoint(20, 18) << transparent;
}

void tst_controlDrawing::headerSection()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QStyleOptionHeader::SectionPosition, position);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    auto option = styleOption<QStyleOptionHeader>(QRect(0, 0, 40, 20), QStyle::State_Enabled,
                                                  darkPalette());
    option.orientation = orientation;
    option.position = position;
    const QImage image = draw(QStyle::CE_HeaderSection, option);
    QVERIFY2(sameColour(image.pixelColor(point), colour),
             qPrintable(image.pixelColor(point).name(QColor::HexArgb)));
}

// Proves the second draw takes its pixels from QPixmapCache: after the first draw stores a pixmap
// under the computed key, a red pixmap is planted under that key and must show up in the next
// render.
void tst_controlDrawing::headerSectionIsServedFromTheCache()
{
    auto option = styleOption<QStyleOptionHeader>(QRect(0, 0, 40, 20), QStyle::State_Enabled,
                                                  darkPalette());
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::Middle;
    // The key must match the one the style builds for a horizontal middle section: the header
    // name, option fields and size from pixmapCacheKey, followed by the literal suffix "-1-1" that
    // the style appends.
    const QString key =
            pixmapCacheKey(QStringLiteral("headersection"), &option, option.rect.size()) +
            QStringLiteral("-1-1");

    draw(QStyle::CE_HeaderSection, option);
    QPixmap cached;
    QVERIFY(QPixmapCache::find(key, &cached));

    // The planted pixmap has the section's own size, so it covers the sampled point (20, 10).
    QPixmapCache::insert(key, filledPixmap(option.rect.size(), Qt::red));
    const QImage image = draw(QStyle::CE_HeaderSection, option);
    QCOMPARE(image.pixelColor(20, 10), QColor(Qt::red));
}

void tst_controlDrawing::searchMarker_data()
{
    QTest::addColumn<QStyle::ControlElement>("element");
    QTest::addColumn<QString>("widgetKind");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QColor>("colour");

    // The property is set to false in this row, yet green is still expected: only the presence of
    // _SEARCH_COLOR_ on the widget counts, not its value.
    QTest::newRow("marked check box label, even when the marker is false")
            << QStyle::CE_CheckBoxLabel << "check box" << true << searchGreen;
    QTest::newRow("unmarked check box label")
            << QStyle::CE_CheckBoxLabel << "check box" << false << transparent;
    // Radio button labels are expected to ignore the marker even when the property is present.
    QTest::newRow("marked radio button label")
            << QStyle::CE_RadioButtonLabel << "radio button" << true << transparent;
    QTest::newRow("marked frame") << QStyle::CE_ShapedFrame << "frame" << true << searchGreen;
    QTest::newRow("unmarked frame") << QStyle::CE_ShapedFrame << "frame" << false << transparent;
}

void tst_controlDrawing::searchMarker()
{
    QFETCH(QStyle::ControlElement, element);
    QFETCH(QString, widgetKind);
    QFETCH(bool, marked);
    QFETCH(QColor, colour);

    // The widget kind must match the element, since the style looks the marker up on the widget
    // passed to drawControl, and the widget's class may decide which labels show it.
    std::unique_ptr<QWidget> widget;
    if (widgetKind == QLatin1String("check box"))
        widget = std::make_unique<QCheckBox>();
    else if (widgetKind == QLatin1String("radio button"))
        widget = std::make_unique<QRadioButton>();
    else
        widget = std::make_unique<QFrame>();
    // Unmarked rows never call setProperty, so the property does not exist at all on those
    // widgets.
    if (marked)
        widget->setProperty("_SEARCH_COLOR_", false);

    QStyleOptionButton buttonOption;
    QStyleOptionFrame frameOption;
    // The shaped frame needs a QStyleOptionFrame and the labels need a QStyleOptionButton; both
    // stay alive on the stack while only the common QStyleOption fields are set through the
    // reference.
    QStyleOption &option = element == QStyle::CE_ShapedFrame
                                   ? static_cast<QStyleOption &>(frameOption)
                                   : static_cast<QStyleOption &>(buttonOption);
    option.rect = QRect(0, 0, 40, 20);
    option.state = QStyle::State_Enabled;
    option.palette = darkPalette();
    const QImage image = draw(element, option, widget.get());
    QVERIFY2(sameColour(image.pixelColor(20, 10), colour),
             qPrintable(image.pixelColor(20, 10).name(QColor::HexArgb)));
}

void tst_controlDrawing::iconStandsInForIndicator_data()
{
    QTest::addColumn<QStyle::ControlElement>("element");
    QTest::addColumn<QStyle::State>("state");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    const QStyle::State undecided = QStyle::State_Enabled | QStyle::State_NoChange;
    // Window and Button lighter 200 lighter 130, half and half.
    const QColor badge(144, 144, 144);
    QTest::newRow("icon in place of the indicator")
            << QStyle::CE_CheckBox << QStyle::State(QStyle::State_Enabled) << QPoint(1, 5)
            << QColor(Qt::red);
    QTest::newRow("undecided check box badge")
            << QStyle::CE_CheckBox << undecided << QPoint(1, 5) << badge;
    // Column 0 stays red while column 1 shows the badge, so the badge is inset by one pixel and
    // the icon's edge is left visible.
    QTest::newRow("badge leaves the icon's edge")
            << QStyle::CE_CheckBox << undecided << QPoint(0, 5) << QColor(Qt::red);
    QTest::newRow("undecided radio button has no badge")
            << QStyle::CE_RadioButton << undecided << QPoint(1, 5) << QColor(Qt::red);
}

void tst_controlDrawing::iconStandsInForIndicator()
{
    QFETCH(QStyle::ControlElement, element);
    QFETCH(QStyle::State, state);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    // With an icon set, the rows expect the red icon where the check indicator would be, sampled
    // at x = 1 and x = 0.
    auto option = styleOption<QStyleOptionButton>(QRect(0, 0, 100, 20), state, darkPalette());
    option.icon = solidIcon(Qt::red, 16);
    option.iconSize = QSize(16, 16);
    const QImage image = draw(element, option);
    QVERIFY2(sameColour(image.pixelColor(point), colour),
             qPrintable(image.pixelColor(point).name(QColor::HexArgb)));
}

void tst_controlDrawing::tableCellProgress_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("progress");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("filled");

    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    const Qt::LayoutDirection rtl = Qt::RightToLeft;
    // With minimum INT_MIN, maximum INT_MAX and progress 0, the bar should be about half full: x =
    // 40 is filled and x = 60 is not. This needs a computation whose range does not overflow int.
    QTest::newRow("middle of the widest range is half filled")
            << INT_MIN << INT_MAX << 0 << ltr << false << 40 << true;
    QTest::newRow("middle of the widest range stops halfway")
            << INT_MIN << INT_MAX << 0 << ltr << false << 60 << false;
    QTest::newRow("at the minimum") << 0 << 100 << 0 << ltr << false << 0 << false;
    QTest::newRow("below the minimum") << 10 << 20 << 5 << ltr << false << 0 << false;
    QTest::newRow("at the maximum, first pixel") << 0 << 100 << 100 << ltr << false << 0 << true;
    QTest::newRow("at the maximum, last pixel") << 0 << 100 << 100 << ltr << false << 99 << true;
    QTest::newRow("beyond the maximum") << 0 << 100 << 150 << ltr << false << 99 << true;
    // Minimum and maximum both 0 mean an indeterminate bar, which is expected to fill the whole
    // width from x = 0 to x = 99.
    QTest::newRow("indeterminate, first pixel") << 0 << 0 << 0 << ltr << false << 0 << true;
    QTest::newRow("indeterminate, last pixel") << 0 << 0 << 0 << ltr << false << 99 << true;
    // At 50 of 100 the fill covers half the width. Right-to-left layout and inverted appearance
    // each move it to the right half (x = 70 filled, x = 30 empty), and the two together bring it
    // back to the left.
    QTest::newRow("right to left fills from the right")
            << 0 << 100 << 50 << rtl << false << 70 << true;
    QTest::newRow("right to left leaves the left") << 0 << 100 << 50 << rtl << false << 30 << false;
    QTest::newRow("inverted fills from the right") << 0 << 100 << 50 << ltr << true << 70 << true;
    QTest::newRow("inverted right to left fills from the left")
            << 0 << 100 << 50 << rtl << true << 30 << true;
}

void tst_controlDrawing::tableCellProgress()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, progress);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, inverted);
    QFETCH(int, x);
    QFETCH(bool, filled);

    // The progress bar is parented to the table's viewport, the layout of a bar shown in a table
    // cell. The table owns and deletes it, so the raw new does not leak.
    QTableWidget table;
    QProgressBar *bar = new QProgressBar(table.viewport());
    auto option = styleOption<QStyleOptionProgressBar>(QRect(10, 5, 100, 10), QStyle::State_Enabled,
                                                       darkPalette());
    option.minimum = minimum;
    option.maximum = maximum;
    option.progress = progress;
    option.direction = direction;
    option.invertedAppearance = inverted;
    const QImage image = draw(QStyle::CE_ProgressBarContents, option, bar, QSize(120, 20));
    // Row 10 lies inside the rectangle's rows 5 to 14, and x is measured from the rectangle's left
    // edge at 10.
    const QColor pixel = image.pixelColor(option.rect.left() + x, 10);
    QVERIFY2(sameColour(pixel, filled ? tableFill : transparent),
             qPrintable(pixel.name(QColor::HexArgb)));
    // Besides the sampled pixel, nothing may be painted outside the cell rectangle, including for
    // the extreme ranges.
    QVERIFY(!paintsOutside(image, option.rect));
}

// Inside a table cell only the contents are drawn; the groove must leave the whole image blank.
void tst_controlDrawing::tableCellGrooveDrawsNothing()
{
    QTableWidget table;
    QProgressBar *bar = new QProgressBar(table.viewport());
    auto option = styleOption<QStyleOptionProgressBar>(QRect(0, 0, 100, 20), QStyle::State_Enabled,
                                                       darkPalette());
    option.maximum = 100;
    const QImage image = draw(QStyle::CE_ProgressBarGroove, option, bar);
    QCOMPARE(image, emptyImage(image.size()));
}

void tst_controlDrawing::progressOutsidePlainTableIsTheBaseStyles_data()
{
    QTest::addColumn<QString>("container");

    QTest::newRow("no parent") << "none";
    QTest::newRow("plain widget") << "widget";
    QTest::newRow("class derived from the table") << "derived table";
}

// Checks that the table-cell drawing is used only when the bar sits in a plain QTableWidget: with
// no parent, a plain widget, or a table subclass, the groove must match the base style pixel for
// pixel.
void tst_controlDrawing::progressOutsidePlainTableIsTheBaseStyles()
{
    QFETCH(QString, container);

    // For "none" the holder stays null, which makes both inner and the bar top-level widgets.
    std::unique_ptr<QWidget> holder;
    if (container == QLatin1String("widget"))
        holder = std::make_unique<QWidget>();
    else if (container == QLatin1String("derived table"))
        holder = std::make_unique<DerivedTable>();
    // Declared after holder and before the bar, so the stack unwinds bar, then inner, then holder.
    // Each child is destroyed before its parent, and no parent deletes a child the stack still
    // owns.
    QWidget inner(holder.get());
    QProgressBar bar(holder ? &inner : nullptr);

    auto option = styleOption<QStyleOptionProgressBar>(QRect(0, 0, 100, 20), QStyle::State_Enabled,
                                                       darkPalette());
    option.maximum = 100;
    option.progress = 50;

    const QImage ours = draw(QStyle::CE_ProgressBarGroove, option, &bar);
    // The base style renders with the same option, widget and canvas size, so the two images can
    // be compared directly.
    const QImage theirs = drawnControl(*style.baseStyle(), QStyle::CE_ProgressBarGroove, option,
                                       &bar, ours.size());
    // A blank reference image would let the comparison pass even if neither style drew anything,
    // so this check comes first.
    QVERIFY(theirs != emptyImage(ours.size()));
    QCOMPARE(ours, theirs);
}

void tst_controlDrawing::dockWidgetTitleFrame_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    // Both orientations expect the separator one column in from the left edge, at x = 1
    // horizontally and x = 3 vertically, with the columns just before it transparent.
    QTest::newRow("horizontal title frame") << false << QPoint(1, 12) << separator;
    QTest::newRow("horizontal title frame leaves the edge")
            << false << QPoint(0, 12) << transparent;
    QTest::newRow("vertical title frame") << true << QPoint(3, 12) << separator;
    QTest::newRow("vertical title frame leaves the edge") << true << QPoint(2, 12) << transparent;
}

void tst_controlDrawing::dockWidgetTitleFrame()
{
    QFETCH(bool, vertical);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    auto option = styleOption<QStyleOptionDockWidget>(QRect(0, 0, 100, 24), QStyle::State_Enabled,
                                                      darkPalette());
    option.verticalTitleBar = vertical;
    const QImage image = draw(QStyle::CE_DockWidgetTitle, option);
    QVERIFY2(sameColour(image.pixelColor(point), colour),
             qPrintable(image.pixelColor(point).name(QColor::HexArgb)));
}

// With an editable combo box, only the icon is drawn: the area beside the icon is filled with the
// base colour and the place where text would go stays transparent, even with wide current text.
void tst_controlDrawing::editableComboBoxShowsOnlyItsIcon()
{
    auto option = styleOption<QStyleOptionComboBox>(QRect(0, 0, 120, 24), QStyle::State_Enabled,
                                                    darkPalette());
    option.editable = true;
    option.currentIcon = solidIcon(Qt::red, 16);
    option.iconSize = QSize(16, 16);
    option.currentText = QStringLiteral("WWWWWWWW");
    const QImage image = draw(QStyle::CE_ComboBoxLabel, option, nullptr, QSize(120, 24));

    // The expected icon area starts 2 pixels inside the edit field's left edge and 2 inside its
    // top and bottom; the right edge is unchanged.
    const QRect edit =
            style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField)
                    .adjusted(2, 2, 0, -2);
    // Three pixels past the 16-pixel icon is expected to carry the base fill.
    const QPoint besideIcon(edit.left() + option.iconSize.width() + 3, edit.center().y());
    QCOMPARE(image.pixelColor(besideIcon), base);
    // Twenty pixels past the icon is where the text "WWWWWWWW" would appear if it were drawn;
    // alpha 0 there shows no text was rendered.
    const QPoint textPlace(edit.left() + option.iconSize.width() + 20, edit.center().y());
    QCOMPARE(image.pixelColor(textPlace).alpha(), 0);
}

void tst_controlDrawing::emptyRectangleDrawsNothing_data()
{
    QTest::addColumn<QStyle::ControlElement>("element");

    QTest::newRow("check box") << QStyle::CE_CheckBox;
    QTest::newRow("radio button") << QStyle::CE_RadioButton;
    QTest::newRow("check box label") << QStyle::CE_CheckBoxLabel;
    QTest::newRow("tab shape") << QStyle::CE_TabBarTabShape;
    QTest::newRow("menu item") << QStyle::CE_MenuItem;
    QTest::newRow("header section") << QStyle::CE_HeaderSection;
    QTest::newRow("size grip") << QStyle::CE_SizeGrip;
    QTest::newRow("splitter") << QStyle::CE_Splitter;
    QTest::newRow("dock widget title") << QStyle::CE_DockWidgetTitle;
    QTest::newRow("shaped frame") << QStyle::CE_ShapedFrame;
}

// A zero-width rectangle is combined with hover, selection and a search-marked frame, so every
// state-driven branch is reached, yet the image must stay blank.
void tst_controlDrawing::emptyRectangleDrawsNothing()
{
    QFETCH(QStyle::ControlElement, element);

    QStyleOptionTab tab;
    QStyleOptionMenuItem menuItem;
    QStyleOptionHeader header;
    QStyleOptionDockWidget dock;
    QStyleOptionFrame frame;
    QStyleOptionButton button;
    // Elements without their own option type fall back to the button option; each element's
    // matching subclass is picked so the style's casts find the type they expect.
    QStyleOption *option = &button;
    if (element == QStyle::CE_TabBarTabShape)
        option = &tab;
    else if (element == QStyle::CE_MenuItem)
        option = &menuItem;
    else if (element == QStyle::CE_HeaderSection)
        option = &header;
    else if (element == QStyle::CE_DockWidgetTitle)
        option = &dock;
    else if (element == QStyle::CE_ShapedFrame)
        option = &frame;
    // Width 0 at (5, 5) keeps the rectangle on the canvas but makes it empty.
    option->rect = QRect(5, 5, 0, 10);
    option->state = QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Selected;
    option->palette = darkPalette();
    // The frame carries the marker for every element, so a green search fill could appear if the
    // empty check came after marker handling.
    QFrame marked;
    marked.setProperty("_SEARCH_COLOR_", true);
    const QImage image = draw(element, *option, &marked);
    QCOMPARE(image, emptyImage(image.size()));
}

// Runs every listed element against null, cell-bar and table widgets with many option types and
// rectangle sizes. Only a crash fails the first part; the second part requires a null option to
// paint nothing.
void tst_controlDrawing::sweepDoesNotCrash()
{
    const QStyle::ControlElement elements[] = {
        QStyle::CE_PushButtonLabel,  QStyle::CE_CheckBox,          QStyle::CE_RadioButton,
        QStyle::CE_CheckBoxLabel,    QStyle::CE_RadioButtonLabel,  QStyle::CE_TabBarTabShape,
        QStyle::CE_MenuItem,         QStyle::CE_ProgressBarGroove, QStyle::CE_ProgressBarContents,
        QStyle::CE_ProgressBarLabel, QStyle::CE_HeaderSection,     QStyle::CE_SizeGrip,
        QStyle::CE_Splitter,         QStyle::CE_DockWidgetTitle,   QStyle::CE_ComboBoxLabel,
        QStyle::CE_ShapedFrame,      QStyle::CE_PushButtonBevel,   QStyle::CE_ScrollBarSlider
    };
    QTableWidget table;
    QProgressBar *cellBar = new QProgressBar(table.viewport());
    const QWidget *widgets[] = { nullptr, cellBar, &table };

    QStyleOption plain;
    QStyleOptionButton button;
    QStyleOptionTab tab;
    QStyleOptionMenuItem menuItem;
    QStyleOptionProgressBar progress;
    // The widest possible range with progress at the maximum pushes any progress arithmetic to its
    // limits.
    progress.minimum = INT_MIN;
    progress.maximum = INT_MAX;
    progress.progress = INT_MAX;
    QStyleOptionHeader header;
    QStyleOptionDockWidget dock;
    QStyleOptionComboBox combo;
    combo.editable = true;
    combo.currentIcon = solidIcon(Qt::red, 16);
    QStyleOptionFrame frame;
    QStyleOption *options[] = { &plain,  &button, &tab,   &menuItem, &progress,
                                &header, &dock,   &combo, &frame };

    // One shared canvas of 60 by 30 matches the largest rectangle used below; what ends up on it
    // is not checked.
    QImage image = emptyImage(QSize(60, 30));
    QPainter painter(&image);
    for (QStyle::ControlElement element : elements) {
        for (const QWidget *widget : widgets) {
            // A null option with a real painter, then a plain option with a null painter: the
            // style must tolerate either argument missing.
            style.drawControl(element, nullptr, &painter, widget);
            // The plain QStyleOption is passed even for elements that expect a subclass, so the
            // style's casts must handle the wrong option type.
            style.drawControl(element, &plain, nullptr, widget);
            for (QStyleOption *option : options) {
                // Each option is tried with an empty, a full-canvas and a 1 by 1 rectangle, and
                // the last value set stays on the option for the next element.
                option->rect = QRect();
                style.drawControl(element, option, &painter, widget);
                option->rect = QRect(0, 0, 60, 30);
                style.drawControl(element, option, &painter, widget);
                option->rect = QRect(0, 0, 1, 1);
                style.drawControl(element, option, &painter, widget);
            }
        }
    }
    painter.end();

    // A fresh canvas and painter separate the null-option check from the sweep above, whose
    // drawing would otherwise hide any stray pixels.
    QImage untouched = emptyImage(QSize(60, 30));
    QPainter nullPainter(&untouched);
    for (QStyle::ControlElement element : elements)
        style.drawControl(element, nullptr, &nullPainter, nullptr);
    nullPainter.end();
    // Any element drawing something with a null option would make this image differ from the blank
    // one.
    QCOMPARE(untouched, emptyImage(untouched.size()));
}

QTEST_MAIN(tst_controlDrawing)
#include "tst_controlDrawing.moc"
