/*
 * Builds the dark palette from a table of role colours, and keeps the two scheme switches that the
 * drawing code queries. buildStylePalette writes each table row into all three colour groups as
 * solid brushes. It then derives AlternateBase and stores the result in stylePalette.
 */
#include "palettes.h"

#include "shared/constants.h"

namespace {

// Defaults until setSchemeSwitches is called: dark on, alternate off.
bool darkScheme = true;
bool alternateScheme = false;

// One palette role, with its colour in the active, inactive and disabled groups.
struct RoleColours
{
    QPalette::ColorRole role;
    QRgb active;
    QRgb inactive;
    QRgb disabled;
};

// Roles absent from this table keep whatever a default-constructed QPalette holds.
const RoleColours darkColours[] = {
    { QPalette::WindowText, 0xBBBBBB, 0xBBBBBB, 0x222222 },
    { QPalette::Button, 0x555555, 0x555555, 0x333333 },
    { QPalette::Light, 0xCCCCCC, 0xCCCCCC, 0x666666 },
    { QPalette::Midlight, 0x82807A, 0x82807A, 0x82807A },
    { QPalette::Dark, 0x666666, 0x666666, 0x2C2C2C },
    { QPalette::Mid, 0x212121, 0x212121, 0x212121 },
    { QPalette::Text, 0xBBBBBB, 0xBBBBBB, 0x666666 },
    { QPalette::BrightText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF },
    { QPalette::ButtonText, 0xBBBBBB, 0xBBBBBB, 0x444444 },
    { QPalette::Base, 0x2A2A2A, 0x2A2A2A, 0x333333 },
    { QPalette::Window, 0x444444, 0x444444, 0x444444 },
    { QPalette::Shadow, 0x000000, 0x666666, 0x666666 },
    { QPalette::Highlight, 0x99AECC, 0x99AECC, 0x5675CC },
    { QPalette::HighlightedText, 0x333333, 0x333333, 0xAAAAAA },
    { QPalette::Link, 0x0000EE, 0x0000EE, 0x0000EE },
    { QPalette::LinkVisited, 0x52188B, 0x52188B, 0x52188B },
};

void setSolid(QPalette *palette, QPalette::ColorGroup group, QPalette::ColorRole role, QRgb rgb)
{
    palette->setBrush(group, role, QBrush(QColor(rgb), Qt::SolidPattern));
}

} // namespace

QPalette buildStylePalette()
{
    QPalette palette;
    for (const RoleColours &colours : darkColours) {
        setSolid(&palette, QPalette::Active, colours.role, colours.active);
        setSolid(&palette, QPalette::Inactive, colours.role, colours.inactive);
        setSolid(&palette, QPalette::Disabled, colours.role, colours.disabled);
    }
    // AlternateBase is set after the table loop because it reads each group's Base, lightened by
    // 130%.
    for (QPalette::ColorGroup group :
         { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setBrush(group, QPalette::AlternateBase,
                         QBrush(palette.color(group, QPalette::Base).lighter(130)));
    }
    stylePalette = palette;
    return palette;
}

bool isDarkScheme()
{
    return darkScheme;
}

bool isAlternateScheme()
{
    return alternateScheme;
}

void setSchemeSwitches(bool dark, bool alternate)
{
    darkScheme = dark;
    alternateScheme = alternate;
}
