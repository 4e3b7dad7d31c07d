// The colours of the dark look and the scheme queries with which the drawing code picks its dark
// variants.
#pragma once

#include <QPalette>

// Builds the dark palette, makes it the contents of the shared style palette and returns a copy.
QPalette buildStylePalette();
bool isDarkScheme();
bool isAlternateScheme();
// Set once, by the style's constructor.
void setSchemeSwitches(bool dark, bool alternate);
