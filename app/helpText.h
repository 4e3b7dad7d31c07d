#pragma once

#include <QString>

// The text that "--help" prints; the last line only when a console was attached.
QString helpText(bool attachedToConsole);
