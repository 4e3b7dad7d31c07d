/*
 * Checks the palette built by buildStylePalette and the one zqStyle reports as standard. A table
 * of expected colours per role is expanded into one test row per role and colour group. The other
 * slots check the roles left at Qt's defaults, the shared stylePalette that building overwrites,
 * repeatability, the difference between Active and Inactive, and the dark scheme flag after
 * polishing.
 */
#include "shared/constants.h"
#include "style/palettes.h"
#include "style/zqStyle.h"

#include <QtTest>

namespace {

// The three colour groups that the loops below check.
const QPalette::ColorGroup groups[] = { QPalette::Active, QPalette::Inactive, QPalette::Disabled };

} // namespace

class tst_palettes : public QObject
{
    Q_OBJECT

private slots:
    void cell_data()
    {
        QTest::addColumn<QPalette::ColorGroup>("group");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::addColumn<QRgb>("colour");
        const struct
        {
            const char *name;
            QPalette::ColorRole role;
            QRgb active, inactive, disabled;
        } rows[] = {
            { "WindowText", QPalette::WindowText, 0xBBBBBB, 0xBBBBBB, 0x222222 },
            { "Button", QPalette::Button, 0x555555, 0x555555, 0x333333 },
            { "Light", QPalette::Light, 0xCCCCCC, 0xCCCCCC, 0x666666 },
            { "Midlight", QPalette::Midlight, 0x82807A, 0x82807A, 0x82807A },
            { "Dark", QPalette::Dark, 0x666666, 0x666666, 0x2C2C2C },
            { "Mid", QPalette::Mid, 0x212121, 0x212121, 0x212121 },
            { "Text", QPalette::Text, 0xBBBBBB, 0xBBBBBB, 0x666666 },
            { "BrightText", QPalette::BrightText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF },
            { "ButtonText", QPalette::ButtonText, 0xBBBBBB, 0xBBBBBB, 0x444444 },
            { "Base", QPalette::Base, 0x2A2A2A, 0x2A2A2A, 0x333333 },
            { "Window", QPalette::Window, 0x444444, 0x444444, 0x444444 },
            { "Shadow", QPalette::Shadow, 0x000000, 0x666666, 0x666666 },
            { "Highlight", QPalette::Highlight, 0x99AECC, 0x99AECC, 0x5675CC },
            { "HighlightedText", QPalette::HighlightedText, 0x333333, 0x333333, 0xAAAAAA },
            { "Link", QPalette::Link, 0x0000EE, 0x0000EE, 0x0000EE },
            { "LinkVisited", QPalette::LinkVisited, 0x52188B, 0x52188B, 0x52188B },
        };
        // Each table entry becomes three rows named after the role and the group, such as "Button
        // disabled".
        for (const auto &row : rows) {
            QTest::addRow("%s active", row.name) << QPalette::Active << row.role << row.active;
            QTest::addRow("%s inactive", row.name)
                    << QPalette::Inactive << row.role << row.inactive;
            QTest::addRow("%s disabled", row.name)
                    << QPalette::Disabled << row.role << row.disabled;
        }
        // Base lightened by 130.
        const QRgb activeAlternate = 0x373737;
        QTest::newRow("AlternateBase active")
                << QPalette::Active << QPalette::AlternateBase << activeAlternate;
        QTest::newRow("AlternateBase inactive")
                << QPalette::Inactive << QPalette::AlternateBase << activeAlternate;
        // The disabled value matches the disabled Base, 0x333333, lightened in the same way.
        QTest::newRow("AlternateBase disabled")
                << QPalette::Disabled << QPalette::AlternateBase << QRgb(0x424242);
    }

    void cell()
    {
        QFETCH(QPalette::ColorGroup, group);
        QFETCH(QPalette::ColorRole, role);
        QFETCH(QRgb, colour);
        const QBrush brush = buildStylePalette().brush(group, role);
        // Every checked cell must be a solid, fully opaque brush; the table holds colours without
        // alpha, so the comparison adds 0xFF000000.
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color().rgba(), colour | 0xFF000000);
    }

    void unsetRolesKeepTheDefaults_data()
    {
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::newRow("ToolTipBase") << QPalette::ToolTipBase;
        QTest::newRow("ToolTipText") << QPalette::ToolTipText;
    }

    // ToolTipBase and ToolTipText must equal a default-constructed QPalette in all three groups,
    // so building sets no colour for them.
    void unsetRolesKeepTheDefaults()
    {
        QFETCH(QPalette::ColorRole, role);
        const QPalette built = buildStylePalette();
        const QPalette plain;
        for (QPalette::ColorGroup group : groups)
            QCOMPARE(built.brush(group, role), plain.brush(group, role));
    }

    void buildReplacesTheSharedPalette()
    {
        // The shared palette is first set to plain red, so the comparison proves that building
        // overwrote it with the returned palette.
        stylePalette = QPalette(Qt::red);
        const QPalette built = buildStylePalette();
        QCOMPARE(stylePalette, built);
    }

    // Two calls on the same style must agree on every role in every group.
    void standardPaletteIsTheSameEveryTime()
    {
        zqStyle style;
        const QPalette first = style.standardPalette();
        const QPalette second = style.standardPalette();
        for (QPalette::ColorGroup group : groups) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colorRole = QPalette::ColorRole(role);
                QCOMPARE(first.brush(group, colorRole), second.brush(group, colorRole));
            }
        }
    }

    // Shadow is the only role whose Active and Inactive brushes differ, black against 0x666666 in
    // the table.
    void activeAndInactiveDifferOnlyInShadow()
    {
        const QPalette palette = buildStylePalette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = QPalette::ColorRole(role);
            const bool equal = palette.brush(QPalette::Active, colorRole) ==
                               palette.brush(QPalette::Inactive, colorRole);
            QCOMPARE(equal, colorRole != QPalette::Shadow);
        }
    }

    void schemeIsDarkOnceTheStyleExists()
    {
        // After the switches are set, constructing the style and polishing a palette must leave
        // the dark scheme on and the alternate one off, even though the application palette is
        // replaced by plain green first.
        setSchemeSwitches(false, true);
        zqStyle style;
        QPalette palette = style.standardPalette();
        QGuiApplication::setPalette(QPalette(Qt::green));
        style.polish(palette);
        QVERIFY(isDarkScheme());
        QVERIFY(!isAlternateScheme());
    }
};

QTEST_MAIN(tst_palettes)
#include "tst_palettes.moc"
