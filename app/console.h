// The console of a program that has a window: attached on demand, plain text only.
#pragma once

#include "platform/win32.h"

#include <QString>

bool attachParentConsole();
// Whether a standard stream is redirected, so that it keeps its handle: see keepsItsStream.
bool stdHandleIsFile(DWORD which);
// A handle into a file or a pipe (output piped to another program, captured by a shell or read by
// a scheduler) keeps its stream; a console or another character device, or no handle at all, is
// reopened on the parent's console.
bool keepsItsStream(HANDLE handle);

// Latin-1 bytes to standard output, never used as a format string.
void writeToStdout(const QString &text);
