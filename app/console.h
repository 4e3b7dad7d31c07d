// The console of a program that has a window: attached on demand, plain text only.
#pragma once

#include "platform/win32.h"

#include <QString>

bool attachParentConsole();
bool stdHandleIsFile(DWORD which);

// Latin-1 bytes to standard output, never used as a format string.
void writeToStdout(const QString &text);
