// Objects of static storage that the whole program shares, all built before main runs.
#pragma once

#include "CFixedString.h"

#include <QPalette>
#include <QString>

// The program joins and tests paths with Windows separators on every platform. An internal
// constant: each source file that uses it holds its own copy.
static const QString pathSeparator = QStringLiteral("\\");

// The style's palette, replaced each time the style builds its palette. Default-constructed at
// start-up, since no application palette exists before main.
extern QPalette stylePalette;

// The class name that the style's control drawing compares a widget's ancestors with.
extern const CFixedString25 tableClassName;
