/*
 * Checks how zqStyle paints push button and tool button panels and how it caches them in
 * QPixmapCache. panelOption builds an option of the right type with the shared dark palette, and
 * drawn paints it at 20x10 through drawnPrimitive. The pixel rows sample colours at chosen points
 * within a tolerance. Several tests plant a marker-filled pixmap under the key the style would
 * look up, then check whether the marker shows. That reveals when the cached picture is drawn and
 * when it is bypassed or rejected.
 */
#include "style/drawingHelpers.h"
#include "style/zqStyle.h"
#include "support/styleCanvas.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QtTest>

#include <memory>

namespace {

// Expected wherever the panel leaves pixels unpainted, such as its rightmost column.
const QColor transparent(0, 0, 0, 0);
// Pure red never occurs in the grey panels, so seeing it proves that a planted cache entry was
// drawn.
const QColor marker(255, 0, 0);
// Window #444444 lighter 125.
const QColor pressedFill(85, 85, 85);
// Size of every panel that drawn paints, and of the cache entries keyed with it.
const QSize panelSize(20, 10);

// One palette object for all options, so that equal options share the palette's cache key.
const QPalette &darkTestPalette()
{
    static const QPalette palette = [] {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(68, 68, 68));
        dark.setColor(QPalette::Button, QColor(85, 85, 85));
        dark.setColor(QPalette::Highlight, QColor(153, 174, 204));
        return dark;
    }();
    return palette;
}

enum PanelKind { PushButton, DefaultPushButton, AutoDefaultPushButton, ToolButton };

// QStyleOption has no virtual destructor; a shared pointer made for the derived option still
// destroys it as what it is.
std::shared_ptr<QStyleOption> panelOption(int kind, int state, const QRect &rect)
{
    std::shared_ptr<QStyleOption> option;
    if (kind == ToolButton) {
        option = std::make_shared<QStyleOptionToolButton>();
    } else {
        auto button = std::make_shared<QStyleOptionButton>();
        if (kind == DefaultPushButton)
            button->features = QStyleOptionButton::DefaultButton;
        else if (kind == AutoDefaultPushButton)
            button->features = QStyleOptionButton::AutoDefaultButton;
        option = std::move(button);
    }
    option->state = QStyle::State(state);
    option->rect = rect;
    option->palette = darkTestPalette();
    return option;
}

QStyle::PrimitiveElement elementOf(int kind)
{
    return kind == ToolButton ? QStyle::PE_PanelButtonTool : QStyle::PE_PanelButtonCommand;
}

// Matches the prefixes the cache tests expect: one for tool buttons, and pushbutton- followed by 0
// for a plain push button or 1 for either default feature. So default and auto-default buttons
// share one entry.
QString keyPrefixOf(int kind)
{
    switch (kind) {
    case ToolButton:
        return QStringLiteral("toolbutton-");
    case PushButton:
        return QStringLiteral("pushbutton-0");
    default:
        return QStringLiteral("pushbutton-1");
    }
}

} // namespace

class tst_buttonPanel : public QObject
{
    Q_OBJECT

private:
    // One style instance serves every test function.
    zqStyle style;

    // The element follows the kind: a tool button option goes to PE_PanelButtonTool and any push
    // button option to PE_PanelButtonCommand.
    QImage drawn(int kind, int state)
    {
        const auto option = panelOption(kind, state, QRect(QPoint(0, 0), panelSize));
        return drawnPrimitive(style, elementOf(kind), *option, panelSize);
    }

private slots:
    // Runs before each test function and each data row, so a picture cached by one row cannot be
    // reused by the next and change its colours.
    void init() { QPixmapCache::clear(); }

    void pixels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");

        // The states are added as ints below, which equals OR-ing them because each flag is a
        // separate bit.
        const int enabled = QStyle::State_Enabled;
        const int sunken = QStyle::State_Sunken;
        const int on = QStyle::State_On;
        const int mouseOver = QStyle::State_MouseOver;
        // The raised panel runs from the base grey (Window lighter 115, 78) lighter 114 at the
        // top to darker 110 at the bottom; the points sample it about half-way down.
        const QColor raisedMiddle(79, 79, 79);

        // A sunken panel is expected to be one flat pressedFill, with no top, left or hover lines.
        // The tolerance is zero because nothing is blended.
        QTest::newRow("sunken panel is a flat fill")
                << int(PushButton) << enabled + sunken << QPoint(10, 5) << pressedFill << 0;
        QTest::newRow("sunken panel has no top line")
                << int(PushButton) << enabled + sunken << QPoint(10, 0) << pressedFill << 0;
        QTest::newRow("sunken panel has no left line")
                << int(PushButton) << enabled + sunken << QPoint(0, 5) << pressedFill << 0;
        QTest::newRow("sunken panel under the mouse has no hover lines")
                << int(PushButton) << enabled + sunken + mouseOver << QPoint(10, 1) << pressedFill
                << 0;
        // Column 19, the last of 20, stays unpainted for sunken and raised panels alike.
        QTest::newRow("sunken panel leaves its right column")
                << int(PushButton) << enabled + sunken << QPoint(19, 5) << transparent << 0;
        // A push button that is on is painted pressed, while a tool button that is on is painted
        // raised like a plain panel.
        QTest::newRow("push button that is on is drawn pressed")
                << int(PushButton) << enabled + on << QPoint(10, 5) << pressedFill << 0;
        QTest::newRow("pressed tool button")
                << int(ToolButton) << enabled + sunken << QPoint(10, 5) << pressedFill << 0;
        QTest::newRow("tool button that is on is drawn raised")
                << int(ToolButton) << enabled + on << QPoint(10, 5) << raisedMiddle << 2;
        QTest::newRow("raised panel middle")
                << int(PushButton) << enabled << QPoint(10, 5) << raisedMiddle << 2;
        QTest::newRow("raised panel leaves its right column")
                << int(PushButton) << enabled << QPoint(19, 5) << transparent << 0;
        // The border lines are sampled on the left column, one column in from the right (column 19
        // stays transparent) and on the bottom row.
        QTest::newRow("raised panel left line")
                << int(PushButton) << enabled << QPoint(0, 5) << QColor(80, 80, 80) << 2;
        QTest::newRow("raised panel right line one column in")
                << int(PushButton) << enabled << QPoint(18, 5) << QColor(74, 74, 74) << 2;
        QTest::newRow("raised panel bottom line darker than the panel")
                << int(PushButton) << enabled << QPoint(10, 9) << QColor(64, 64, 64) << 2;
        // Under the mouse the middle tint leans towards Highlight and row 1 carries a highlight
        // line. Without State_Enabled that line is absent and row 1 is plain panel grey.
        QTest::newRow("raised panel under the mouse blends highlight")
                << int(PushButton) << enabled + mouseOver << QPoint(10, 5) << QColor(79, 80, 82)
                << 2;
        QTest::newRow("raised panel under the mouse has a highlight line")
                << int(PushButton) << enabled + mouseOver << QPoint(10, 1) << QColor(132, 147, 169)
                << 3;
        QTest::newRow("disabled panel under the mouse has no highlight line")
                << int(PushButton) << mouseOver << QPoint(10, 1) << QColor(86, 86, 86) << 2;
    }

    void pixels()
    {
        QFETCH(int, kind);
        QFETCH(int, state);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);

        const QColor actual = drawn(kind, state).pixelColor(point);
        QVERIFY2(closeTo(actual, colour, tolerance),
                 qPrintable(describe(actual) + " instead of " + describe(colour)));
    }

    void drawsNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");

        // Neither State_Enabled nor State_On is set, so the auto-raise tool button must paint
        // nothing, even under the mouse.
        QTest::newRow("auto-raise tool button disabled and off")
                << int(ToolButton) << int(QStyle::State_AutoRaise | QStyle::State_MouseOver);
    }

    void drawsNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, state);

        QCOMPARE(drawn(kind, state), emptyImage(panelSize));
    }

    void autoRaiseToolButtonShowsPanelWhenEnabledOrOn_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("enabled") << int(QStyle::State_AutoRaise | QStyle::State_Enabled);
        QTest::newRow("on") << int(QStyle::State_AutoRaise | QStyle::State_On);
        // State 0 is not enabled, yet a tool button that does not auto-raise still gets a panel.
        QTest::newRow("not auto-raising") << 0;
    }

    void autoRaiseToolButtonShowsPanelWhenEnabledOrOn()
    {
        QFETCH(int, state);
        // Full alpha at the middle shows that a panel was painted there.
        QVERIFY(drawn(ToolButton, state).pixelColor(10, 5).alpha() == 255);
    }

    void pushButtonPanelNeedsButtonOption()
    {
        // A plain QStyleOption instead of QStyleOptionButton must make PE_PanelButtonCommand draw
        // nothing, even when enabled.
        QStyleOption option;
        option.rect = QRect(QPoint(0, 0), panelSize);
        option.state = QStyle::State_Enabled;
        option.palette = darkTestPalette();
        QCOMPARE(drawnPrimitive(style, QStyle::PE_PanelButtonCommand, option, panelSize),
                 emptyImage(panelSize));
    }

    void drawnPanelIsCachedWithTransparentRightColumn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("push button") << int(PushButton);
        QTest::newRow("default push button") << int(DefaultPushButton);
        QTest::newRow("tool button") << int(ToolButton);
    }

    void drawnPanelIsCachedWithTransparentRightColumn()
    {
        QFETCH(int, kind);

        // The rect sits at (3, 4) in a 30x20 image. The cache entry is keyed by panel size alone,
        // so its pixel (10, 5) must equal image pixel (13, 9).
        const auto option = panelOption(kind, QStyle::State_Enabled, QRect(3, 4, 20, 10));
        const QImage image = drawnPrimitive(style, elementOf(kind), *option, QSize(30, 20));

        QPixmap cached;
        // The key is rebuilt here from the same prefix, option and size, so find succeeds only if
        // drawing stored the panel under that key.
        QVERIFY(QPixmapCache::find(pixmapCacheKey(keyPrefixOf(kind), option.get(), panelSize),
                                   &cached));
        QCOMPARE(cached.size(), panelSize);
        QCOMPARE(cached.toImage().pixelColor(19, 5).alpha(), 0);
        QCOMPARE(cached.toImage().pixelColor(10, 5), image.pixelColor(13, 9));
    }

    void cachedPanelIsDrawnFromTheCache_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::newRow("plain painter") << QTransform();
        QTest::newRow("translating painter") << QTransform::fromTranslate(2, 3);
    }

    void cachedPanelIsDrawnFromTheCache()
    {
        QFETCH(QTransform, transform);

        // A marker picture is planted before drawing. Column 19 is normally transparent, so the
        // marker there proves the picture came from the cache.
        const auto option = panelOption(PushButton, QStyle::State_Enabled, QRect(3, 4, 20, 10));
        QPixmapCache::insert(pixmapCacheKey(keyPrefixOf(PushButton), option.get(), panelSize),
                             filledPixmap(panelSize, marker));
        const QImage image = drawnPrimitive(style, QStyle::PE_PanelButtonCommand, *option,
                                            QSize(30, 20), nullptr, transform);
        // Rect origin (3, 4) plus column 19 and row 5 gives (22, 9); with the (2, 3) translation
        // it becomes (24, 12).
        const QPoint rightColumn = transform.map(QPoint(3 + 19, 4 + 5));
        QCOMPARE(image.pixelColor(rightColumn), marker);
    }

    void scalingPainterBypassesTheCache()
    {
        const auto option = panelOption(PushButton, QStyle::State_Enabled, QRect(0, 0, 20, 10));
        const QString key = pixmapCacheKey(keyPrefixOf(PushButton), option.get(), panelSize);
        QImage image = emptyImage(QSize(40, 20));
        QPainter painter(&image);
        // Under a scale of 2 nothing may be stored in the cache, and a marker planted afterwards
        // under the same key must not be drawn.
        painter.scale(2, 2);
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, option.get(), &painter);
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(key, &cached));
        // Image pixel (20, 10) is logical (10, 5), the raised middle.
        QVERIFY(closeTo(image.pixelColor(20, 10), QColor(79, 79, 79), 2));

        QPixmapCache::insert(key, filledPixmap(panelSize, marker));
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, option.get(), &painter);
        painter.end();
        QVERIFY(image.pixelColor(20, 10) != marker);
    }

    void defaultAndPlainButtonsDoNotSharePictures()
    {
        const QRect rect(QPoint(0, 0), panelSize);
        const auto defaultButton = panelOption(DefaultPushButton, QStyle::State_Enabled, rect);
        // The marker sits under the default button's pushbutton-1 key. A plain push button must
        // not pick it up, while an auto-default button uses the same key and must.
        QPixmapCache::insert(
                pixmapCacheKey(keyPrefixOf(DefaultPushButton), defaultButton.get(), panelSize),
                filledPixmap(panelSize, marker));
        QVERIFY(drawn(PushButton, QStyle::State_Enabled).pixelColor(10, 5) != marker);
        QCOMPARE(drawn(AutoDefaultPushButton, QStyle::State_Enabled).pixelColor(10, 5), marker);
    }

    void cachedPictureOfAnotherSizeIsNotUsed()
    {
        // A 30x30 marker is planted under the key for a 20x10 panel. The panel covers (4, 4) to
        // (23, 13), so (30, 30) must stay transparent and (10, 8) must not show the marker.
        const auto option = panelOption(PushButton, QStyle::State_Enabled, QRect(4, 4, 20, 10));
        QPixmapCache::insert(pixmapCacheKey(keyPrefixOf(PushButton), option.get(), panelSize),
                             filledPixmap(QSize(30, 30), marker));
        const QImage image =
                drawnPrimitive(style, QStyle::PE_PanelButtonCommand, *option, QSize(40, 40));
        QCOMPARE(image.pixelColor(30, 30), transparent);
        QVERIFY(image.pixelColor(10, 8) != marker);
    }

    void pressedPanelLeavesBrushOriginMoved()
    {
        // The test expects the brush origin to end at (6, 7), one more than the rect's top-left
        // (5, 6) in each direction, after a pressed panel is drawn under a scale of 2.
        const auto option = panelOption(PushButton, QStyle::State_Enabled | QStyle::State_Sunken,
                                        QRect(5, 6, 20, 10));
        QImage image = emptyImage(QSize(60, 40));
        QPainter painter(&image);
        painter.scale(2, 2);
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, option.get(), &painter);
        QCOMPARE(painter.brushOrigin(), QPoint(6, 7));
    }

    void panelKeepsThePainterPen()
    {
        // A hovered panel drawn under scaling must hand the caller's pen back as it was set.
        const auto option = panelOption(PushButton, QStyle::State_Enabled | QStyle::State_MouseOver,
                                        QRect(QPoint(0, 0), panelSize));
        QImage image = emptyImage(QSize(40, 20));
        QPainter painter(&image);
        painter.scale(2, 2);
        const QPen pen(Qt::green, 3);
        painter.setPen(pen);
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, option.get(), &painter);
        QCOMPARE(painter.pen(), pen);
    }

    void thinPanelsStayInsideTheirRectangle_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scaled");
        // Each size is tried plain and under a 1.5 scale. A side of 0 to 3 pixels gives the border
        // lines little or no room.
        for (const QSize &size :
             { QSize(1, 1), QSize(1, 6), QSize(6, 1), QSize(2, 2), QSize(3, 3), QSize(0, 4) }) {
            for (bool scaled : { false, true }) {
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3")
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(scaled ? "scaled" : "plain")))
                        << size << scaled;
            }
        }
    }

    void thinPanelsStayInsideTheirRectangle()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scaled);

        // Hovered and pressed panels are both checked, since the pixel rows show they draw
        // different lines and fills.
        const int states[] = { QStyle::State_Enabled | QStyle::State_MouseOver,
                               QStyle::State_Enabled | QStyle::State_Sunken };
        for (int state : states) {
            const auto option = panelOption(PushButton, state, QRect(QPoint(8, 8), size));
            QImage image = emptyImage(QSize(40, 40));
            QPainter painter(&image);
            if (scaled)
                painter.scale(1.5, 1.5);
            style.drawPrimitive(QStyle::PE_PanelButtonCommand, option.get(), &painter);
            // Under a scaling painter a one-pixel pen reaches half a pixel beyond its line.
            const QRectF logical = scaled ? QRectF(option->rect).adjusted(-0.5, -0.5, 0.5, 0.5)
                                          : QRectF(option->rect);
            // The rect is mapped through the painter's transform and rounded outward. For example,
            // QRect(8, 8, 3, 3) widened by half a pixel and scaled by 1.5 covers 11.25 to 17.25,
            // so columns 11 to 17 are allowed.
            const QRect allowed = painter.transform().mapRect(logical).toAlignedRect();
            painter.end();
            // The first stray pixel's coordinates become the failure message.
            if (const auto stray = firstPixelOutside(image, allowed))
                QFAIL(qPrintable(QStringLiteral("(%1, %2)").arg(stray->x()).arg(stray->y())));
        }
    }

    void publicPanelEntryPicksTheButtonKind()
    {
        const auto push = panelOption(PushButton, QStyle::State_Enabled | QStyle::State_On,
                                      QRect(QPoint(0, 0), panelSize));
        const auto tool = panelOption(ToolButton, QStyle::State_Enabled | QStyle::State_On,
                                      QRect(QPoint(0, 0), panelSize));
        QImage pushImage = emptyImage(panelSize);
        QImage toolImage = emptyImage(panelSize);
        QPainter pushPainter(&pushImage);
        QPainter toolPainter(&toolImage);
        // drawButtonPanel chooses the panel from the option type: the push button that is on comes
        // out pressed, and the tool button that is on does not.
        style.drawButtonPanel(push.get(), &pushPainter, nullptr);
        style.drawButtonPanel(tool.get(), &toolPainter, nullptr);
        // A null option is also passed; the test only requires that the call returns.
        style.drawButtonPanel(nullptr, &toolPainter, nullptr);
        QCOMPARE(pushImage.pixelColor(10, 5), pressedFill);
        QVERIFY(toolImage.pixelColor(10, 5) != pressedFill);
    }
};

// QTEST_MAIN creates the application object that the pixmaps used by the cache tests need.
QTEST_MAIN(tst_buttonPanel)
#include "tst_buttonPanel.moc"
