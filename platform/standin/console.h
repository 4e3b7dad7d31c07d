// The console a program with a window can attach to.
#pragma once

#include "types.h"

// Succeeds for ATTACH_PARENT_PROCESS when standard output or standard error is a terminal
// (the parent's console); otherwise fails with ERROR_INVALID_HANDLE.
BOOL AttachConsole(DWORD processId);

// Handles for the three standard streams; null when the stream is closed.
HANDLE GetStdHandle(DWORD stdHandle);

// Takes the standard streams' handles and those of CreateFileW. Succeeds only for a handle on a
// regular file, a folder or a disk device, as on Windows: a console, a pipe or a character device
// fails. The volume serial number is the host's device number, the file index its inode number,
// so that two paths to one file or folder give the same pair.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// The run-time library's stream reopening; "CONOUT$" (and "CONIN$", "CON") is the attached
// console, the terminal, and "NUL" the null device; other names go through the path mapping.
// A failed open closes the old stream as on Windows, except when the name does not map at all:
// then ENOENT comes back and the old stream is left as it was.
errno_t freopen_s(FILE **stream, const char *fileName, const char *mode, FILE *oldStream);
