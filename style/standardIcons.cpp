/*
 * Supplies this style's own standard icons from two XPM images that QPixmap parses. One image
 * serves title-bar and dock-widget close buttons, and the other serves the title-bar restore and
 * file-dialog start buttons. Any other request takes the base style's pixmap for the same enum
 * value and wraps it the same way.
 */
#include "zqStyle.h"

#include <QPixmap>

namespace {

// Kept one row to a line, so that the images can be read in the source.
// clang-format off
const char *const titleBarCloseXpm[] = {
    "13 11 2 1",
    "# c #222222",
    ". c #888888",
    ".............",
    "..##......##.",
    "...##....##..",
    "....##..##...",
    ".....####....",
    "......##.....",
    ".....####....",
    "....##..##...",
    "...##....##..",
    "..##......##.",
    ".............",
};

const char *const titleBarRestoreXpm[] = {
    "13 11 4 1",
    "# c #222222",
    "- c #444444",
    "+ c #BBBBBB",
    ". c #888888",
    ".............",
    ".....-------.",
    ".....-------.",
    ".....-.....-.",
    ".#######...-.",
    ".#######...-.",
    ".#+++++#----.",
    ".#+++++#.....",
    ".#+++++#.....",
    ".#######.....",
    ".............",
};
// clang-format on

QIcon iconOfOnePixmap(const QPixmap &pixmap)
{
    QIcon icon;
    // Only the Normal, Off slot gets a pixmap; QIcon derives the other modes and states from it
    // when they are asked for.
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

QIcon zqStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                            const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
        return iconOfOnePixmap(QPixmap(titleBarCloseXpm));
    case SP_TitleBarNormalButton:
    case SP_FileDialogStart:
        return iconOfOnePixmap(QPixmap(titleBarRestoreXpm));
    default:
        return iconOfOnePixmap(baseStyle()->standardPixmap(standardIcon, option, widget));
    }
}
