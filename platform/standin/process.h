// Process look-ups: module file name, current folder, environment, sleeping, ticks.
#pragma once

#include "types.h"

// The program path in Windows form (the host path /usr/bin/x gives \usr\bin\x). Only the null
// module (the running program) is answered.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// The current folder in Windows form, without a trailing '\' (except at a root).
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);

// The full form of a path, by text alone (see ZqStandin::fullWindowsPath). Returns its length, or
// the size the buffer needs (zero included) when it is too small; filePart, when given, points at
// the last name in buffer, or is null when the path ends with a separator.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR *filePart);

// The value of an environment variable, names compared without regard to case as on Windows.
// *buffer is allocated with malloc (release it with free); null and 0 when the variable is unset.
errno_t _wdupenv_s(WCHAR **buffer, size_t *numberOfElements, const WCHAR *varname);

// Sets a variable, or removes it when value is empty, as the run-time library does. Whatever
// spelling of the name exists already is replaced: Windows keeps one variable per caseless name.
errno_t _putenv_s(const char *name, const char *value);

// Stand-in only: while the host variable ZQSETUP_SLEEP_REPORT names a file, the program appends
// to it at exit one line with the milliseconds it spent in Sleep, so that a benchmark can take the
// deliberate pauses out of its times. Nothing is written by a program that never slept.
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Compares without regard to case as the run-time library does in the "C" locale: a to z only.
int _stricmp(const char *a, const char *b);
