#include "palettes.h"

QPalette buildStylePalette()
{
    return QPalette();
}

bool isDarkScheme()
{
    return true;
}

bool isAlternateScheme()
{
    return false;
}

void setSchemeSwitches(bool dark, bool alternate)
{
    Q_UNUSED(dark);
    Q_UNUSED(alternate);
}
