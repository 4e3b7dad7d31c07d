/*
 * Checks, pixel by pixel, how zqStyle draws tab shapes and menu items with a dark palette. Each
 * data function supplies rows of option settings plus either a point with its expected colour or
 * an expected check-mark result. Each test builds the matching option with darkPalette(), renders
 * it through draw() into an image, and then checks one pixel with sameColour() or a region with
 * isUniform(). init() clears the pixmap cache before every test function. Other tests compare
 * triangular tabs with the base style's drawing, cover combo-box popup items, and check that an
 * option of the wrong type leaves the image empty.
 */
#include "style/zqStyle.h"
#include "support/styleCanvas.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QTabBar>
#include <QtTest>

// These enum types appear in QTest data columns and QFETCH, which need them registered as
// metatypes.
Q_DECLARE_METATYPE(QStyle::State)
Q_DECLARE_METATYPE(QStyleOptionTab::TabPosition)
Q_DECLARE_METATYPE(QStyleOptionTab::SelectedPosition)
Q_DECLARE_METATYPE(QStyleOptionMenuItem::MenuItemType)
Q_DECLARE_METATYPE(QStyleOptionMenuItem::CheckType)

namespace {

// The expected colours below are the same values that darkPalette() puts into its roles, so a
// pixel that shows a role's colour is compared with the constant of the same name.
const QColor window(0x44, 0x44, 0x44);
const QColor button(0x55, 0x55, 0x55);
const QColor shadow(0x00, 0x00, 0x00);
const QColor highlight(0x99, 0xae, 0xcc);
const QColor base(0x2a, 0x2a, 0x2a);
// Expected wherever the style must leave a pixel untouched. sameColour() then checks only alpha.
const QColor transparent(0, 0, 0, 0);

// blendColors(Button, Highlight, 58).
const QColor hoverLine(113, 122, 134);
// The Shadow brush at 0.4 alpha, alone and over the Button fill.
const QColor borderAlone(0, 0, 0, 102);
// Worked number: 0x55 is 85, and 85 × (1 − 0.4) = 51 on each channel over the opaque Button fill.
// Alone, the alpha is 0.4 × 255 = 102.
const QColor borderOnButton(51, 51, 51);
// blendColors(Window, Window darker 178, 50): the background of a menu without a widget.
const QColor separatorLine(53, 53, 53);

// Light, HighlightedText, Text and ButtonText have no constants, because no pixel test expects
// them.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Light, QColor(0xcc, 0xcc, 0xcc));
    palette.setColor(QPalette::Shadow, shadow);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, QColor(0xbb, 0xbb, 0xbb));
    palette.setColor(QPalette::ButtonText, QColor(0xbb, 0xbb, 0xbb));
    return palette;
}

// Translucent lines pass through premultiplied pixels and lose a little precision.
bool sameColour(const QColor &actual, const QColor &expected)
{
    // For a transparent expectation, the RGB channels of a fully transparent pixel carry no
    // meaning, so only alpha is compared.
    if (expected.alpha() == 0)
        return actual.alpha() == 0;
    // Opaque pixels allow a difference of 1. Any translucent pixel, on either side, allows 3, for
    // the rounding that the file's comment describes.
    return closeTo(actual, expected, expected.alpha() == 255 && actual.alpha() == 255 ? 1 : 3);
}

// Every pixel of area is compared with its top-left pixel. area must lie inside image, because
// QImage::pixel() is only read for points it contains.
bool isUniform(const QImage &image, const QRect &area)
{
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// Draws "MMMM" in white on an emptyImage() and reports whether the result differs from a fresh one
// of the same size. The comparison is false when no font produced any pixels.
bool fontsRender()
{
    QImage probe = emptyImage(QSize(60, 20));
    QPainter painter(&probe);
    painter.setPen(Qt::white);
    painter.drawText(probe.rect(), Qt::AlignCenter, QStringLiteral("MMMM"));
    painter.end();
    return probe != emptyImage(probe.size());
}

} // namespace

class tst_tabAndMenuDrawing : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void tabShape_data();
    void tabShape();
    void triangularTabIsTheBaseStyles();
    void menuItem_data();
    void menuItem();
    void underscoreItemShowsNoCheck_data();
    void underscoreItemShowsNoCheck();
    void comboBoxPopupItemHasNoCheckColumn();
    void comboBoxPopupTextStartsFivePixelsIn();
    void wrongOptionDrawsNothing_data();
    void wrongOptionDrawsNothing();

private:
    // The default 64 × 64 is larger than the 60 × 24 tab rectangles, so pixels just past a tab's
    // right or bottom edge can also be checked.
    QImage draw(QStyle::ControlElement element, const QStyleOption &option,
                const QWidget *widget = nullptr, QSize size = QSize(64, 64));

    // One style object serves every test function and row of this test object.
    zqStyle style;
};

void tst_tabAndMenuDrawing::init()
{
    // Clearing the cache before each test function stops a pixmap cached while drawing one row
    // from being reused by a later one.
    QPixmapCache::clear();
}

QImage tst_tabAndMenuDrawing::draw(QStyle::ControlElement element, const QStyleOption &option,
                                   const QWidget *widget, QSize size)
{
    return drawnControl(style, element, option, widget, size);
}

void tst_tabAndMenuDrawing::tabShape_data()
{
    QTest::addColumn<QTabBar::Shape>("shape");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QStyle::State>("state");
    QTest::addColumn<QStyleOptionTab::TabPosition>("position");
    QTest::addColumn<QStyleOptionTab::SelectedPosition>("selectedPosition");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    // disabledHovered has State_MouseOver without State_Enabled, so it tests the hover effects
    // that apply to a disabled tab.
    const QStyle::State enabled = QStyle::State_Enabled;
    const QStyle::State hovered = QStyle::State_Enabled | QStyle::State_MouseOver;
    const QStyle::State selected = QStyle::State_Enabled | QStyle::State_Selected;
    const QStyle::State disabledHovered = QStyle::State_MouseOver;
    const auto north = QTabBar::RoundedNorth;
    const auto ltr = Qt::LeftToRight;
    const auto middle = QStyleOptionTab::Middle;
    const auto notAdjacent = QStyleOptionTab::NotAdjacent;

    // The north tabs below are 60 x 24 at the origin.
    QTest::newRow("unselected tab has no top line")
            << north << ltr << enabled << middle << notAdjacent << QPoint(30, 3) << transparent;
    // The fill begins at y = 4, directly below the row y = 3 that the previous row expects to be
    // empty.
    QTest::newRow("unselected tab fill starts below the top line")
            << north << ltr << enabled << middle << notAdjacent << QPoint(30, 4) << button;
    QTest::newRow("unselected tab inside its end has no right line")
            << north << ltr << enabled << middle << notAdjacent << QPoint(59, 10) << button;
    // Inside the tab at x = 0, the left line is the Shadow colour at 0.4 alpha over Button, giving
    // 51 on each channel.
    QTest::newRow("unselected tab has a left line")
            << north << ltr << enabled << middle << notAdjacent << QPoint(0, 10) << borderOnButton;
    QTest::newRow("no left line after a selected tab")
            << north << ltr << enabled << middle << QStyleOptionTab::PreviousIsSelected
            << QPoint(0, 10) << button;
    // For the End position, the line sits at x = 58 and column 59 stays transparent, so the last
    // tab is drawn one pixel narrower than its rectangle.
    QTest::newRow("last tab has its right line one pixel inside")
            << north << ltr << enabled << QStyleOptionTab::End << notAdjacent << QPoint(58, 10)
            << borderOnButton;
    QTest::newRow("last tab leaves its last column")
            << north << ltr << enabled << QStyleOptionTab::End << notAdjacent << QPoint(59, 10)
            << transparent;
    // On hover, y = 4 becomes transparent and y = 5 carries the hover line, so the top of the tab
    // moves down one row.
    QTest::newRow("hovered tab fill starts one pixel lower")
            << north << ltr << hovered << middle << notAdjacent << QPoint(30, 4) << transparent;
    QTest::newRow("hovered tab line")
            << north << ltr << hovered << middle << notAdjacent << QPoint(30, 5) << hoverLine;
    // x = 60 is outside the 60-pixel rectangle (columns 0–59), but the expected line is still
    // there.
    QTest::newRow("hovered tab line reaches one pixel past the right end")
            << north << ltr << hovered << middle << notAdjacent << QPoint(60, 5) << hoverLine;
    QTest::newRow("disabled hovered tab has no fill")
            << north << ltr << disabledHovered << middle << notAdjacent << QPoint(30, 10)
            << transparent;
    QTest::newRow("disabled hovered tab has no hover line")
            << north << ltr << disabledHovered << middle << notAdjacent << QPoint(30, 5)
            << transparent;
    // A selected tab is checked against the translucent border colour alone (alpha 102) and a
    // Window fill, not Button.
    QTest::newRow("selected tab top line")
            << north << ltr << selected << middle << notAdjacent << QPoint(30, 0) << borderAlone;
    QTest::newRow("selected tab window fill")
            << north << ltr << selected << middle << notAdjacent << QPoint(30, 10) << window;
    // y = 24 is the first row below the 24-pixel rectangle, and the expected window fill is still
    // present there.
    QTest::newRow("selected tab fill reaches toward the page")
            << north << ltr << selected << middle << notAdjacent << QPoint(30, 24) << window;
    QTest::newRow("selected tab right line")
            << north << ltr << selected << middle << notAdjacent << QPoint(59, 10) << borderAlone;
    // Right to left, the line expected at x = 0 in the left-to-right rows moves to x = 59, and x =
    // 0 shows the fill instead.
    QTest::newRow("right-to-left tab has its left line on the right")
            << north << Qt::RightToLeft << enabled << middle << notAdjacent << QPoint(59, 10)
            << borderOnButton;
    QTest::newRow("right-to-left tab fill reaches the left edge")
            << north << Qt::RightToLeft << enabled << middle << notAdjacent << QPoint(0, 10)
            << button;
    // The west tab is 24 x 60 at the origin: its top line would be the column x = 3.
    QTest::newRow("west tab has no top line") << QTabBar::RoundedWest << ltr << enabled << middle
                                              << notAdjacent << QPoint(3, 30) << transparent;
    QTest::newRow("west tab fill") << QTabBar::RoundedWest << ltr << enabled << middle
                                   << notAdjacent << QPoint(10, 30) << button;
    // For south and east, the row or column checked is the one nearest the page side: y = 20 in a
    // 24-high tab and x = 20 in a 24-wide one. Both are expected to be empty.
    QTest::newRow("south tab has no top line") << QTabBar::RoundedSouth << ltr << enabled << middle
                                               << notAdjacent << QPoint(30, 20) << transparent;
    QTest::newRow("east tab has no top line") << QTabBar::RoundedEast << ltr << enabled << middle
                                              << notAdjacent << QPoint(20, 30) << transparent;
}

void tst_tabAndMenuDrawing::tabShape()
{
    QFETCH(QTabBar::Shape, shape);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QStyle::State, state);
    QFETCH(QStyleOptionTab::TabPosition, position);
    QFETCH(QStyleOptionTab::SelectedPosition, selectedPosition);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    // West and east tabs swap width and height, so every shape's rectangle covers the same 60 × 24
    // area.
    const bool vertical = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast;
    const QRect rect = vertical ? QRect(0, 0, 24, 60) : QRect(0, 0, 60, 24);
    auto option = styleOption<QStyleOptionTab>(rect, state, darkPalette());
    option.shape = shape;
    option.direction = direction;
    option.position = position;
    option.selectedPosition = selectedPosition;
    const QImage image = draw(QStyle::CE_TabBarTabShape, option);
    // On failure, the message shows the actual pixel as #AARRGGBB.
    QVERIFY2(sameColour(image.pixelColor(point), colour),
             qPrintable(image.pixelColor(point).name(QColor::HexArgb)));
}

// Triangular shapes are expected to match the base style's rendering exactly.
void tst_tabAndMenuDrawing::triangularTabIsTheBaseStyles()
{
    auto option = styleOption<QStyleOptionTab>(
            QRect(0, 0, 60, 24), QStyle::State_Enabled | QStyle::State_Selected, darkPalette());
    option.shape = QTabBar::TriangularNorth;
    const QImage ours = draw(QStyle::CE_TabBarTabShape, option);
    // The same option, size and null widget are used, so any difference comes from the drawing
    // alone.
    const QImage theirs = drawnControl(*style.baseStyle(), QStyle::CE_TabBarTabShape, option,
                                       nullptr, ours.size());
    // Without this check, two blank images would also compare equal and the test would pass
    // trivially.
    QVERIFY(theirs != emptyImage(ours.size()));
    QCOMPARE(ours, theirs);
}

void tst_tabAndMenuDrawing::menuItem_data()
{
    QTest::addColumn<QStyleOptionMenuItem::MenuItemType>("type");
    QTest::addColumn<QStyle::State>("state");
    QTest::addColumn<bool>("comboBoxPopup");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    const auto normal = QStyleOptionMenuItem::Normal;
    const auto separator = QStyleOptionMenuItem::Separator;
    const QStyle::State enabled = QStyle::State_Enabled;
    const QStyle::State selected = QStyle::State_Enabled | QStyle::State_Selected;

    // The items below are 100 x 20 at the origin; the centre row of a separator is y = 9.
    QTest::newRow("item background")
            << normal << enabled << false << QPoint(50, 10) << window.lighter(103);
    QTest::newRow("selected item background")
            << normal << selected << false << QPoint(50, 10) << highlight.lighter(103);
    QTest::newRow("selected item top line")
            << normal << selected << false << QPoint(50, 0) << highlight.lighter(110);
    QTest::newRow("selected item bottom line")
            << normal << selected << false << QPoint(50, 19) << highlight.darker(115);
    // A combo-box popup item with no selection is expected to show Base rather than the lightened
    // Window colour of a menu.
    QTest::newRow("combo box popup item background")
            << normal << enabled << true << QPoint(50, 10) << base;
    QTest::newRow("selected combo box popup item")
            << normal << selected << true << QPoint(50, 10) << highlight.lighter(103);
    QTest::newRow("separator background")
            << separator << enabled << false << QPoint(50, 5) << window.lighter(103);
    QTest::newRow("separator line")
            << separator << enabled << false << QPoint(50, 9) << separatorLine;
    // In the 100-wide item, the line is expected in columns 5 through 94 inclusive. Columns 0–4
    // and 95–99 keep the background, which leaves 5 pixels at each end.
    QTest::newRow("separator line starts 5 pixels in")
            << separator << enabled << false << QPoint(5, 9) << separatorLine;
    QTest::newRow("separator line leaves the left end")
            << separator << enabled << false << QPoint(4, 9) << window.lighter(103);
    QTest::newRow("separator line ends 5 pixels in")
            << separator << enabled << false << QPoint(94, 9) << separatorLine;
    QTest::newRow("separator line leaves the right end")
            << separator << enabled << false << QPoint(95, 9) << window.lighter(103);
}

void tst_tabAndMenuDrawing::menuItem()
{
    QFETCH(QStyleOptionMenuItem::MenuItemType, type);
    QFETCH(QStyle::State, state);
    QFETCH(bool, comboBoxPopup);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    QObject popupItem;
    // The property is set on a plain QObject and reaches the style only through styleObject. This
    // marks the option as a combo-box popup item without creating a QComboBox.
    popupItem.setProperty("_q_isComboBoxPopupItem", true);
    auto option = styleOption<QStyleOptionMenuItem>(QRect(0, 0, 100, 20), state, darkPalette());
    option.menuItemType = type;
    // Rows that are not popups get nullptr, so the marker object is never seen there.
    option.styleObject = comboBoxPopup ? &popupItem : nullptr;
    const QImage image = draw(QStyle::CE_MenuItem, option, nullptr, QSize(100, 20));
    QVERIFY2(sameColour(image.pixelColor(point), colour),
             qPrintable(image.pixelColor(point).name(QColor::HexArgb)));
}

void tst_tabAndMenuDrawing::underscoreItemShowsNoCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStyleOptionMenuItem::CheckType>("checkType");
    QTest::addColumn<bool>("showsCheck");

    QTest::newRow("checked item") << "Item" << QStyleOptionMenuItem::NonExclusive << true;
    QTest::newRow("checked exclusive item") << "Item" << QStyleOptionMenuItem::Exclusive << true;
    // Four leading underscores are expected to hide the check mark for both check types. The
    // three-underscore row shows that three are not enough.
    QTest::newRow("checked item marked by underscores")
            << "____Item" << QStyleOptionMenuItem::NonExclusive << false;
    QTest::newRow("checked exclusive item marked by underscores")
            << "____Item" << QStyleOptionMenuItem::Exclusive << false;
    QTest::newRow("three underscores do not mark")
            << "___Item" << QStyleOptionMenuItem::NonExclusive << true;
}

void tst_tabAndMenuDrawing::underscoreItemShowsNoCheck()
{
    QFETCH(QString, text);
    QFETCH(QStyleOptionMenuItem::CheckType, checkType);
    QFETCH(bool, showsCheck);

    auto option = styleOption<QStyleOptionMenuItem>(QRect(0, 0, 160, 20), QStyle::State_Enabled,
                                                    darkPalette());
    option.text = text;
    option.checkType = checkType;
    // Every row is checked, so a uniform check area can only mean the mark was suppressed, not
    // that the item was unchecked.
    option.checked = true;
    // maxIconWidth is 20 pixels, wider than the 13-pixel square checked at x = 7 to 19, y = 3 to
    // 15.
    option.maxIconWidth = 20;
    const QImage image = draw(QStyle::CE_MenuItem, option, nullptr, QSize(160, 20));
    // The check square lies 7 pixels from the left, left of where the text begins.
    QCOMPARE(!isUniform(image, QRect(7, 3, 13, 13)), showsCheck);
}

void tst_tabAndMenuDrawing::comboBoxPopupItemHasNoCheckColumn()
{
    // In this test a real QComboBox is passed as the widget, instead of the styleObject property
    // used in menuItem().
    QComboBox comboBox;
    auto option = styleOption<QStyleOptionMenuItem>(QRect(0, 0, 100, 20), QStyle::State_Enabled,
                                                    darkPalette());
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.checked = true;
    const QImage image = draw(QStyle::CE_MenuItem, option, &comboBox, QSize(100, 20));
    // Although the item is checked, the whole item is expected to be one Base colour, so no check
    // column or mark is drawn.
    QVERIFY(isUniform(image, QRect(0, 0, 100, 20)));
    QCOMPARE(image.pixelColor(50, 10), base);
}

void tst_tabAndMenuDrawing::comboBoxPopupTextStartsFivePixelsIn()
{
    // Without any rendered glyphs, the non-uniform check below would fail for reasons unrelated to
    // the style.
    if (!fontsRender())
        QSKIP("No font renders text on this platform (the offscreen platform under Wine).");
    QComboBox comboBox;
    auto option = styleOption<QStyleOptionMenuItem>(QRect(0, 0, 100, 20), QStyle::State_Enabled,
                                                    darkPalette());
    option.text = QStringLiteral("MMMM");
    const QImage image = draw(QStyle::CE_MenuItem, option, &comboBox, QSize(100, 20));
    // Columns 0–4 must stay plain. Somewhere in the first 20 columns, text must appear.
    QVERIFY(isUniform(image, QRect(0, 0, 5, 20)));
    QVERIFY(!isUniform(image, QRect(0, 0, 20, 20)));
}

void tst_tabAndMenuDrawing::wrongOptionDrawsNothing_data()
{
    QTest::addColumn<QStyle::ControlElement>("element");

    QTest::newRow("tab shape") << QStyle::CE_TabBarTabShape;
    QTest::newRow("menu item") << QStyle::CE_MenuItem;
}

void tst_tabAndMenuDrawing::wrongOptionDrawsNothing()
{
    QFETCH(QStyle::ControlElement, element);

    // A QStyleOptionButton is passed where each element expects its own option type, and every row
    // expects the image to be identical to an empty one.
    auto option = styleOption<QStyleOptionButton>(
            QRect(0, 0, 60, 24), QStyle::State_Enabled | QStyle::State_Selected, darkPalette());
    const QImage image = draw(element, option);
    QCOMPARE(image, emptyImage(image.size()));
}

QTEST_MAIN(tst_tabAndMenuDrawing)
#include "tst_tabAndMenuDrawing.moc"
