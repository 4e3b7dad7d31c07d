/*
 * Tests how zqStyle draws primitive elements by rendering them into images and checking chosen
 * pixels, whole blank images, dot patterns or the calls the style makes in turn. makeOption builds
 * the QStyleOption subclass that a data row names, with a rect at the origin and the dark test
 * palette. drawn renders it through the fixture's single style. The expected colours are the
 * palette values, or the blends worked out in the comments beside the constants. init empties
 * QPixmapCache before every test function and every data row, so a pixmap cached by an earlier row
 * cannot be reused. The sweep tests also pass tiny, empty and null inputs, and they check for
 * stray pixels or for any painting at all.
 */
#include "style/zqStyle.h"
#include "support/styleCanvas.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QSpinBox>
#include <QStyleOption>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Expected colour for pixels the style must leave unpainted; these rows match only when the read
// pixel has zero alpha.
const QColor transparent(0, 0, 0, 0);
const QColor black(0, 0, 0);
const QColor baseGrey(42, 42, 42);
const QColor windowGrey(68, 68, 68);
const QColor darkGrey(102, 102, 102);
// Window #444444 lighter 178.
const QColor borderGrey(121, 121, 121);
// Half the Window grey and half the border grey.
const QColor cornerGrey(94, 94, 94);
// Half the Window grey and half the Text grey.
const QColor textMixGrey(127, 127, 127);
// Button #555555 lighter 200, then lighter 130.
const QColor checkBoxFill(221, 221, 221);
// Button #555555 at 70 % of its value, lighter 110.
const QColor checkBoxOutline(65, 65, 65);
// Button #555555 darker 110.
const QColor pressedRadio(77, 77, 77);

// Sets only six roles and leaves the rest at QPalette defaults. The derived constants above depend
// on these exact values, so changing a role here changes the expected pixels.
QPalette darkTestPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, windowGrey);
    palette.setColor(QPalette::Button, QColor(85, 85, 85));
    palette.setColor(QPalette::Text, QColor(187, 187, 187));
    palette.setColor(QPalette::Base, baseGrey);
    palette.setColor(QPalette::Dark, darkGrey);
    palette.setColor(QPalette::Highlight, QColor(153, 174, 204));
    return palette;
}

// Selects the QStyleOption subclass that makeOption builds. Data rows carry it as a plain int.
enum OptionKind {
    PlainOption,
    FrameOption,
    FlatFrameOption,
    ButtonOption,
    HeaderUpOption,
    HeaderDownOption,
    HeaderUnsortedOption
};

// QStyleOption has no virtual destructor; a shared pointer made for the derived option still
// destroys it as what it is.
std::shared_ptr<QStyleOption> makeOption(int kind, int state, int lineWidth, QSize size)
{
    std::shared_ptr<QStyleOption> option;
    // An unknown kind falls to the default branch and gives a plain QStyleOption. lineWidth is
    // used only by the two frame kinds and is ignored for all others.
    switch (kind) {
    case FrameOption:
    case FlatFrameOption: {
        auto frame = std::make_shared<QStyleOptionFrame>();
        frame->lineWidth = lineWidth;
        if (kind == FlatFrameOption)
            frame->features = QStyleOptionFrame::Flat;
        option = std::move(frame);
        break;
    }
    case ButtonOption:
        option = std::make_shared<QStyleOptionButton>();
        break;
    case HeaderUpOption:
    case HeaderDownOption:
    case HeaderUnsortedOption: {
        auto header = std::make_shared<QStyleOptionHeader>();
        // HeaderUnsortedOption gives a header with no sort indicator; drawsNothing expects that
        // case to leave the image empty.
        header->sortIndicator = kind == HeaderUpOption     ? QStyleOptionHeader::SortUp
                                : kind == HeaderDownOption ? QStyleOptionHeader::SortDown
                                                           : QStyleOptionHeader::None;
        option = std::move(header);
        break;
    }
    default:
        option = std::make_shared<QStyleOption>();
        break;
    }
    option->state = QStyle::State(state);
    // The rect starts at the origin so that drawn's image coordinates match the option's.
    // sweepStaysInsideItsRectangle moves it afterwards.
    option->rect = QRect(QPoint(0, 0), size);
    option->palette = darkTestPalette();
    // Forced to left-to-right; rightToLeftItemLineGoesLeft changes it after construction.
    option->direction = Qt::LeftToRight;
    return option;
}

// Remembers what the style hands to its own control drawing.
class recordingStyle : public zqStyle
{
public:
    // Stores the element, state and option type instead of painting, so the dock handle test can
    // see what drawPrimitive passes on to control drawing.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        Q_UNUSED(painter);
        Q_UNUSED(widget);
        recordedElement = element;
        recordedState = option->state;
        recordedType = option->type;
    }

    // The value -1 means drawControl was never reached. The fields are mutable because the
    // override is const.
    mutable int recordedElement = -1;
    mutable QStyle::State recordedState;
    mutable int recordedType = -1;
};

// The primitives that both sweep tests run through with every option kind, state and size.
const QStyle::PrimitiveElement ownElements[] = {
    QStyle::PE_Frame,
    QStyle::PE_FrameGroupBox,
    QStyle::PE_PanelButtonCommand,
    QStyle::PE_PanelButtonTool,
    QStyle::PE_PanelLineEdit,
    QStyle::PE_IndicatorBranch,
    QStyle::PE_IndicatorCheckBox,
    QStyle::PE_IndicatorHeaderArrow,
    QStyle::PE_IndicatorRadioButton,
};

} // namespace

// All test functions share one zqStyle instance. init clears the pixmap cache between them.
class tst_primitiveDrawing : public QObject
{
    Q_OBJECT

private:
    zqStyle style;

    // The image size is taken from option.rect, so a pixel read at (x, y) refers to the same point
    // in the option's rect only while that rect starts at (0, 0).
    QImage drawn(QStyle::PrimitiveElement element, const QStyleOption &option,
                 const QWidget *widget = nullptr)
    {
        return drawnPrimitive(style, element, option, option.rect.size(), widget);
    }

    // Counts pixels with nonzero alpha between fromX and toX, both ends included; for example, 0
    // to 9 inspects ten pixels.
    int paintedInRow(const QImage &image, int row, int fromX, int toX)
    {
        int painted = 0;
        for (int x = fromX; x <= toX; ++x)
            painted += image.pixelColor(x, row).alpha() > 0 ? 1 : 0;
        return painted;
    }

private slots:
    void init() { QPixmapCache::clear(); }

    // Each row names one pixel of one rendered primitive and its expected colour. Rows whose
    // expected colour is a rounded blend use tolerance 1, and the rest ask for 0.
    void pixels_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");

        const int lineEdit = QStyle::PE_PanelLineEdit;
        const int checkBox = QStyle::PE_IndicatorCheckBox;
        const int groupBox = QStyle::PE_FrameGroupBox;
        const int arrow = QStyle::PE_IndicatorHeaderArrow;
        const int radio = QStyle::PE_IndicatorRadioButton;
        const int enabled = QStyle::State_Enabled;
        const int on = QStyle::State_On;
        const QSize edit(20, 10);
        const QSize box(13, 13);

        // A 20x10 line edit with lineWidth 1 paints its edges with Base but leaves all four corner
        // pixels unpainted.
        QTest::newRow("line edit interior") << lineEdit << int(FrameOption) << enabled << 1 << edit
                                            << QPoint(10, 5) << baseGrey << 0;
        QTest::newRow("line edit left edge") << lineEdit << int(FrameOption) << enabled << 1 << edit
                                             << QPoint(0, 5) << baseGrey << 0;
        QTest::newRow("line edit top edge") << lineEdit << int(FrameOption) << enabled << 1 << edit
                                            << QPoint(10, 0) << baseGrey << 0;
        QTest::newRow("line edit top left corner untouched")
                << lineEdit << int(FrameOption) << enabled << 1 << edit << QPoint(0, 0)
                << transparent << 0;
        QTest::newRow("line edit top right corner untouched")
                << lineEdit << int(FrameOption) << enabled << 1 << edit << QPoint(19, 0)
                << transparent << 0;
        QTest::newRow("line edit bottom left corner untouched")
                << lineEdit << int(FrameOption) << enabled << 1 << edit << QPoint(0, 9)
                << transparent << 0;
        QTest::newRow("line edit bottom right corner untouched")
                << lineEdit << int(FrameOption) << enabled << 1 << edit << QPoint(19, 9)
                << transparent << 0;
        // With lineWidth 3, pixel (1, 5) is still Base, so a wider frame adds no border band
        // inside the field.
        QTest::newRow("line edit with wide frame has no frame")
                << lineEdit << int(FrameOption) << enabled << 3 << edit << QPoint(1, 5) << baseGrey
                << 0;

        // Check box rows use a 13x13 box, with the outline at the rim, pixel (12, 12) included,
        // and the fill at the centre (6, 6).
        QTest::newRow("check box outline") << checkBox << int(ButtonOption) << enabled << 0 << box
                                           << QPoint(0, 6) << checkBoxOutline << 1;
        QTest::newRow("check box outline bottom right")
                << checkBox << int(ButtonOption) << enabled << 0 << box << QPoint(12, 12)
                << checkBoxOutline << 1;
        QTest::newRow("check box fill") << checkBox << int(ButtonOption) << enabled << 0 << box
                                        << QPoint(6, 6) << checkBoxFill << 1;
        // Pixel (3, 5) lies on the check mark: it stays fill colour when unchecked and turns black
        // for State_On or State_Sunken.
        QTest::newRow("unchecked box has no mark") << checkBox << int(ButtonOption) << enabled << 0
                                                   << box << QPoint(3, 5) << checkBoxFill << 1;
        QTest::newRow("checked box shows mark") << checkBox << int(ButtonOption) << enabled + on
                                                << 0 << box << QPoint(3, 5) << black << 0;
        QTest::newRow("pressed box shows mark")
                << checkBox << int(ButtonOption) << enabled + int(QStyle::State_Sunken) << 0 << box
                << QPoint(3, 5) << black << 0;
        QTest::newRow("partial mark")
                << checkBox << int(ButtonOption) << enabled + int(QStyle::State_NoChange) << 0
                << box << QPoint(4, 9) << QColor(0x3a, 0x3e, 0x40) << 0;
        // With both State_On and State_NoChange, the check mark pixel (4, 6) stays fill, so the
        // partial stroke is drawn instead of the mark.
        QTest::newRow("partial mark wins over on")
                << checkBox << int(ButtonOption) << enabled + on + int(QStyle::State_NoChange) << 0
                << box << QPoint(4, 6) << checkBoxFill << 1;
        QTest::newRow("check mark lacks the partial stroke")
                << checkBox << int(ButtonOption) << enabled + on << 0 << box << QPoint(4, 9)
                << checkBoxFill << 1;
        // With State_Enabled absent, the box interior takes the Window grey rather than
        // checkBoxFill.
        QTest::newRow("disabled check box filled with window")
                << checkBox << int(ButtonOption) << on << 0 << box << QPoint(6, 1) << windowGrey
                << 0;
        // In a 14x14 rect the mark sits one pixel further in: (4, 6) is black while (3, 5), black
        // at 13x13, stays fill.
        QTest::newRow("check mark at own size one pixel in")
                << checkBox << int(ButtonOption) << enabled + on << 0 << QSize(14, 14)
                << QPoint(4, 6) << black << 0;
        QTest::newRow("check mark moved off its exact-size place")
                << checkBox << int(ButtonOption) << enabled + on << 0 << QSize(14, 14)
                << QPoint(3, 5) << checkBoxFill << 1;

        // A flat group box draws a line along the top row across the full 30 pixels, 0 to 29.
        // lineWidth 1 gives one row, 2 gives two, and 3 still gives two, so row 2 stays empty.
        QTest::newRow("flat group box line") << groupBox << int(FlatFrameOption) << enabled << 1
                                             << QSize(30, 10) << QPoint(5, 0) << borderGrey << 0;
        QTest::newRow("flat group box line right end")
                << groupBox << int(FlatFrameOption) << enabled << 1 << QSize(30, 10)
                << QPoint(29, 0) << borderGrey << 0;
        QTest::newRow("flat group box thin line is one line")
                << groupBox << int(FlatFrameOption) << enabled << 1 << QSize(30, 10) << QPoint(5, 1)
                << transparent << 0;
        QTest::newRow("flat group box wide line second row")
                << groupBox << int(FlatFrameOption) << enabled << 2 << QSize(30, 10) << QPoint(5, 1)
                << borderGrey << 0;
        QTest::newRow("flat group box wider line stays two rows")
                << groupBox << int(FlatFrameOption) << enabled << 3 << QSize(30, 10) << QPoint(5, 2)
                << transparent << 0;

        // In a 21x20 rect the up arrow covers (10, 8) and leaves (10, 14) clear, and the down
        // arrow does the reverse.
        QTest::newRow("header up arrow tip") << arrow << int(HeaderUpOption) << enabled << 0
                                             << QSize(21, 20) << QPoint(10, 8) << black << 0;
        QTest::newRow("header up arrow leaves bottom")
                << arrow << int(HeaderUpOption) << enabled << 0 << QSize(21, 20) << QPoint(10, 14)
                << transparent << 0;
        QTest::newRow("header down arrow tip") << arrow << int(HeaderDownOption) << enabled << 0
                                               << QSize(21, 20) << QPoint(10, 14) << black << 0;
        QTest::newRow("header down arrow leaves top")
                << arrow << int(HeaderDownOption) << enabled << 0 << QSize(21, 20) << QPoint(10, 8)
                << transparent << 0;

        // Radio rows at 13x13 check the centre for the off, on and pressed states, a corner that
        // must stay clear, and the top rim pixel (6, 0), which keeps its colour when pressed.
        QTest::newRow("radio button off") << radio << int(PlainOption) << enabled << 0 << box
                                          << QPoint(6, 6) << QColor(0xfc, 0xfe, 0xfb) << 0;
        QTest::newRow("radio button corner transparent")
                << radio << int(PlainOption) << enabled << 0 << box << QPoint(0, 0) << transparent
                << 0;
        QTest::newRow("radio button on shows dot")
                << radio << int(PlainOption) << enabled + on << 0 << box << QPoint(6, 6)
                << QColor(0x60, 0x68, 0x6e) << 0;
        QTest::newRow("radio button pressed")
                << radio << int(PlainOption) << enabled + int(QStyle::State_Sunken) << 0 << box
                << QPoint(6, 6) << pressedRadio << 1;
        QTest::newRow("radio button pressed keeps base rim")
                << radio << int(PlainOption) << enabled + int(QStyle::State_Sunken) << 0 << box
                << QPoint(6, 0) << QColor(0xab, 0xa0, 0x94) << 0;
    }

    void pixels()
    {
        QFETCH(int, element);
        QFETCH(int, kind);
        QFETCH(int, state);
        QFETCH(int, lineWidth);
        QFETCH(QSize, size);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);

        const auto option = makeOption(kind, state, lineWidth, size);
        // The option comes through a shared_ptr to the base type, so the subclass that makeOption
        // built still reaches the style.
        const QColor actual = drawn(QStyle::PrimitiveElement(element), *option).pixelColor(point);
        QVERIFY2(closeTo(actual, colour, tolerance),
                 qPrintable(describe(actual) + " instead of " + describe(colour)));
    }

    // Rows where the element must paint nothing: frames and non-flat group boxes even when sunken
    // and focused, a header with no sort indicator, a branch with no Item, Sibling or Children
    // state, and elements given a plain QStyleOption instead of the subclass they read.
    void drawsNothing_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("lineWidth");

        const int sunkenFocus =
                QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_HasFocus;
        QTest::newRow("frame") << int(QStyle::PE_Frame) << int(FrameOption) << sunkenFocus << 2;
        QTest::newRow("frame with plain option")
                << int(QStyle::PE_Frame) << int(PlainOption) << sunkenFocus << 0;
        QTest::newRow("group box that is not flat")
                << int(QStyle::PE_FrameGroupBox) << int(FrameOption) << sunkenFocus << 2;
        QTest::newRow("group box with plain option")
                << int(QStyle::PE_FrameGroupBox) << int(PlainOption) << sunkenFocus << 0;
        QTest::newRow("header without sort indicator")
                << int(QStyle::PE_IndicatorHeaderArrow) << int(HeaderUnsortedOption)
                << int(QStyle::State_Enabled) << 0;
        QTest::newRow("header arrow with plain option")
                << int(QStyle::PE_IndicatorHeaderArrow) << int(PlainOption)
                << int(QStyle::State_Enabled) << 0;
        QTest::newRow("check box with plain option")
                << int(QStyle::PE_IndicatorCheckBox) << int(PlainOption)
                << int(QStyle::State_Enabled | QStyle::State_On) << 0;
        QTest::newRow("line edit with plain option")
                << int(QStyle::PE_PanelLineEdit) << int(PlainOption) << int(QStyle::State_Enabled)
                << 0;
        QTest::newRow("branch without lines") << int(QStyle::PE_IndicatorBranch) << int(PlainOption)
                                              << int(QStyle::State_Enabled) << 0;
    }

    void drawsNothing()
    {
        QFETCH(int, element);
        QFETCH(int, kind);
        QFETCH(int, state);
        QFETCH(int, lineWidth);

        const auto option = makeOption(kind, state, lineWidth, QSize(24, 16));
        // The whole 24x16 rendering must equal an empty image, so a single painted pixel anywhere
        // fails the row.
        QCOMPARE(drawn(QStyle::PrimitiveElement(element), *option), emptyImage(QSize(24, 16)));
    }

    void lineEditInsideSpinBoxDrawsNothing()
    {
        QSpinBox spinBox;
        // QVERIFY stops the test if the spin box has no QLineEdit child.
        const QWidget *editField = spinBox.findChild<QLineEdit *>();
        QVERIFY(editField);
        const auto option = makeOption(FrameOption, QStyle::State_Enabled, 1, QSize(20, 10));
        // With the spin box's own edit field as widget, the line edit panel is left fully
        // unpainted.
        QCOMPARE(drawn(QStyle::PE_PanelLineEdit, *option, editField), emptyImage(QSize(20, 10)));

        // An ordinary child widget with a parent still gets the Base fill, so having a parent
        // alone does not suppress the panel.
        QWidget parent;
        QWidget plainChild(&parent);
        QCOMPARE(drawn(QStyle::PE_PanelLineEdit, *option, &plainChild).pixelColor(10, 5), baseGrey);
    }

    // Item plus Sibling in a 21x21 rect: the left half of row 10 is empty, the horizontal line
    // from x = 10 alternates painted and clear pixels in darkGrey, and column 10 alternates over
    // its full height.
    void branchLinesAreDotted()
    {
        const auto option = makeOption(PlainOption, QStyle::State_Item | QStyle::State_Sibling, 0,
                                       QSize(21, 21));
        const QImage image = drawn(QStyle::PE_IndicatorBranch, *option);
        QCOMPARE(paintedInRow(image, 10, 0, 9), 0);
        // Each x is compared with x + 1, so stopping below 20 still covers the last column, 20.
        for (int x = 10; x < 20; ++x) {
            const bool painted = image.pixelColor(x, 10).alpha() > 0;
            QVERIFY2(painted != (image.pixelColor(x + 1, 10).alpha() > 0),
                     qPrintable(QStringLiteral("column %1").arg(x)));
            if (painted)
                QCOMPARE(image.pixelColor(x, 10), darkGrey);
        }
        for (int y = 0; y < 20; ++y) {
            QVERIFY2((image.pixelColor(10, y).alpha() > 0) !=
                             (image.pixelColor(10, y + 1).alpha() > 0),
                     qPrintable(QStringLiteral("row %1").arg(y)));
        }
    }

    void rightToLeftItemLineGoesLeft()
    {
        // State_Item without State_Sibling, drawn right to left.
        auto option = makeOption(PlainOption, QStyle::State_Item, 0, QSize(21, 21));
        option->direction = Qt::RightToLeft;
        const QImage image = drawn(QStyle::PE_IndicatorBranch, *option);
        // The item line must sit entirely in columns 0 to 9. Its 5 painted pixels out of 10 match
        // the one-on, one-off dot pattern.
        QCOMPARE(paintedInRow(image, 10, 10, 20), 0);
        QCOMPARE(paintedInRow(image, 10, 0, 9), 5);
    }

    // State_Children draws an expander box whose corners fall at (6, 6) and (14, 14). Corners take
    // cornerGrey and edges borderGrey. The closed sign has horizontal and vertical strokes; the
    // open sign keeps only the horizontal one.
    void expander_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("patternedBase");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");

        const int children = QStyle::State_Children;
        const int open = QStyle::State_Children | QStyle::State_Open;
        QTest::newRow("box edge") << children << false << QPoint(8, 6) << borderGrey;
        QTest::newRow("box corner") << children << false << QPoint(6, 6) << cornerGrey;
        QTest::newRow("box bottom right corner")
                << children << false << QPoint(14, 14) << cornerGrey;
        QTest::newRow("box left unfilled on plain base")
                << children << false << QPoint(8, 8) << transparent;
        QTest::newRow("box filled on patterned base")
                << children << true << QPoint(8, 8) << baseGrey;
        QTest::newRow("closed sign horizontal")
                << children << false << QPoint(8, 10) << textMixGrey;
        QTest::newRow("closed sign vertical") << children << false << QPoint(10, 12) << textMixGrey;
        QTest::newRow("open sign has no vertical")
                << open << false << QPoint(10, 12) << transparent;
        QTest::newRow("open sign horizontal") << open << false << QPoint(12, 10) << textMixGrey;
    }

    void expander()
    {
        QFETCH(int, state);
        QFETCH(bool, patternedBase);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);

        auto option = makeOption(PlainOption, state, 0, QSize(21, 21));
        // A gradient whose two stops share one colour makes Base a non-solid brush while every
        // pixel still reads baseGrey. With that brush the box interior is filled, and with the
        // solid palette brush it is left unpainted.
        if (patternedBase) {
            QLinearGradient evenBase(0, 0, 0, 21);
            evenBase.setColorAt(0, baseGrey);
            evenBase.setColorAt(1, baseGrey);
            option->palette.setBrush(QPalette::Base, evenBase);
        }
        const QColor actual = drawn(QStyle::PE_IndicatorBranch, *option).pixelColor(point);
        QVERIFY2(closeTo(actual, colour, 1),
                 qPrintable(describe(actual) + " instead of " + describe(colour)));
    }

    void expanderCornersBlendWithWidgetBackground()
    {
        // With Base as the widget's background role, corners blend border with Base rather than
        // Window: (42 + 121) / 2 = 81.5, accepted within tolerance 1.
        QWidget view;
        view.setBackgroundRole(QPalette::Base);
        const auto option = makeOption(PlainOption, QStyle::State_Children, 0, QSize(21, 21));
        // Half the Base grey and half the border grey.
        QVERIFY(closeTo(drawn(QStyle::PE_IndicatorBranch, *option, &view).pixelColor(6, 6),
                        QColor(81, 81, 81), 1));
    }

    // The dock widget resize handle passes on its state with State_Horizontal inverted and
    // State_Enabled kept.
    void dockResizeHandleDrawsSplitterTurned_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("splitterState");

        const int horizontal = QStyle::State_Horizontal;
        const int enabled = QStyle::State_Enabled;
        QTest::newRow("horizontal handle") << enabled + horizontal << enabled;
        QTest::newRow("vertical handle") << enabled << enabled + horizontal;
    }

    void dockResizeHandleDrawsSplitterTurned()
    {
        QFETCH(int, state);
        QFETCH(int, splitterState);

        // recordingStyle paints nothing in drawControl, so the image stays blank. Only the
        // recorded call is checked.
        recordingStyle recorder;
        QStyleOptionFrame option;
        option.state = QStyle::State(state);
        option.rect = QRect(0, 0, 10, 40);
        QImage image = emptyImage(QSize(10, 40));
        QPainter painter(&image);
        recorder.drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, &option, &painter);
        QCOMPARE(recorder.recordedElement, int(QStyle::CE_Splitter));
        QCOMPARE(int(recorder.recordedState), splitterState);
        // The option recorded at CE_Splitter is of type SO_Default, although a QStyleOptionFrame
        // was given to drawPrimitive.
        QCOMPARE(recorder.recordedType, int(QStyleOption::SO_Default));
    }

    // Elements zqStyle must render exactly as its base style does with the same option.
    void othersLookAsInBaseStyle_data()
    {
        QTest::addColumn<int>("element");
        QTest::newRow("arrow down") << int(QStyle::PE_IndicatorArrowDown);
        QTest::newRow("focus rectangle") << int(QStyle::PE_FrameFocusRect);
        QTest::newRow("item view check") << int(QStyle::PE_IndicatorItemViewItemCheck);
        QTest::newRow("tool bar handle") << int(QStyle::PE_IndicatorToolBarHandle);
    }

    void othersLookAsInBaseStyle()
    {
        QFETCH(int, element);

        QStyleOption option;
        option.rect = QRect(0, 0, 16, 16);
        option.state = QStyle::State_Enabled | QStyle::State_On;
        option.palette = darkTestPalette();
        const QImage ours = drawn(QStyle::PrimitiveElement(element), option);
        // Renders through the base style with the same option and size, so the comparison is pixel
        // for pixel.
        const QImage base = drawnPrimitive(*style.baseStyle(), QStyle::PrimitiveElement(element),
                                           option, QSize(16, 16));
        QCOMPARE(ours, base);
    }

    // Tiny and empty rectangles sit inside a larger image so that a stray pixel shows.
    void sweepStaysInsideItsRectangle()
    {
        const int kinds[] = { PlainOption,  FrameOption,    FlatFrameOption,
                              ButtonOption, HeaderUpOption, HeaderDownOption };
        // State sets range from none at all to combinations no real widget sends, such as Open
        // together with NoChange.
        const int states[] = {
            0,
            QStyle::State_Enabled,
            QStyle::State_Enabled | QStyle::State_On | QStyle::State_Sunken |
                    QStyle::State_MouseOver | QStyle::State_HasFocus,
            QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Children,
            QStyle::State_Children | QStyle::State_Open | QStyle::State_NoChange,
            QStyle::State_AutoRaise,
        };
        // The sizes include zero, a one-dimensional zero, single pixels, the 13x13 box size and a
        // negative width.
        const QSize sizes[] = { QSize(0, 0), QSize(0, 5), QSize(1, 1),   QSize(2, 2),
                                QSize(3, 3), QSize(5, 4), QSize(13, 13), QSize(-3, 4) };
        for (QStyle::PrimitiveElement element : ownElements) {
            for (int kind : kinds) {
                for (int state : states) {
                    for (const QSize &size : sizes) {
                        auto option = makeOption(kind, state, 2, size);
                        // Placed at (12, 12) in a 40x40 image, which leaves a margin on every side
                        // where any stray pixel can be caught.
                        option->rect.moveTopLeft(QPoint(12, 12));
                        const QImage image = drawnPrimitive(style, element, *option, QSize(40, 40));
                        // On failure, the message names the element, kind, state and size, and the
                        // first pixel outside the rect.
                        if (const auto stray = firstPixelOutside(image, option->rect))
                            QFAIL(qPrintable(QStringLiteral("element %1 kind %2 state %3 "
                                                            "size %4x%5 paints (%6, %7)")
                                                     .arg(element)
                                                     .arg(kind)
                                                     .arg(state)
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(stray->x())
                                                     .arg(stray->y())));
                    }
                }
            }
        }
    }

    // Every primitive is called with null and default options. The first image is never compared,
    // so that part fails only if a call does not return. For ownElements, default options of five
    // types, with and without a painter, must leave ownImage blank.
    void sweepWithNullAndDefaultOptions()
    {
        const QWidget widget;
        QImage image = emptyImage(QSize(16, 16));
        QPainter painter(&image);
        // Walks every integer from 0 up to PE_IndicatorTabTearRight, cast to PrimitiveElement.
        for (int element = 0; element <= int(QStyle::PE_IndicatorTabTearRight); ++element) {
            const auto primitive = QStyle::PrimitiveElement(element);
            style.drawPrimitive(primitive, nullptr, &painter);
            style.drawPrimitive(primitive, nullptr, &painter, &widget);
            const QStyleOption plain;
            style.drawPrimitive(primitive, &plain, &painter);
        }
        painter.end();

        QImage ownImage = emptyImage(QSize(16, 16));
        QPainter ownPainter(&ownImage);
        const QStyleOption plain;
        const QStyleOptionFrame frame;
        const QStyleOptionButton button;
        const QStyleOptionHeader header;
        const QStyleOptionToolButton toolButton;
        // Default-constructed options have an empty rect and no state, so ownImage must stay
        // unpainted after all of these calls.
        for (QStyle::PrimitiveElement element : ownElements) {
            for (const QStyleOption *option : { &plain, static_cast<const QStyleOption *>(&frame),
                                                static_cast<const QStyleOption *>(&button),
                                                static_cast<const QStyleOption *>(&header),
                                                static_cast<const QStyleOption *>(&toolButton) }) {
                style.drawPrimitive(element, option, &ownPainter, &widget);
                // A null painter is passed as well.
                style.drawPrimitive(element, option, nullptr);
            }
        }
        ownPainter.end();
        QCOMPARE(ownImage, emptyImage(QSize(16, 16)));
    }
};

// QTEST_MAIN builds the QApplication and runs the private slots in declaration order, each data
// row as its own run.
QTEST_MAIN(tst_primitiveDrawing)
#include "tst_primitiveDrawing.moc"
